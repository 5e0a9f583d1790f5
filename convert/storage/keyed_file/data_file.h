// The data file of a keyed record file: the 21-byte header in slot 0, record slots of R bytes,
// and the chain of deleted records reused last-in first-out. A slot is taken from the chain only
// after its head and its link were checked against 1..allocated (else 10170, nothing taken).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "convert/storage/keyed_file/file_block.h"

namespace kirva::keyed {

struct DataHeader {
  int32_t freeHead = kNoSlot;
  int32_t freeCount = 0;
  int32_t allocated = 0;
  int32_t recordLength = 0;
  int32_t indexCountField = 0;  // as stored; the reader uses its low byte
  uint8_t inUse = 0;
  int IndexCount() const { return indexCountField & 0xFF; }
};

void EncodeDataHeader(const DataHeader& header, std::span<uint8_t> out);  // 21 bytes
bool DecodeDataHeader(std::span<const uint8_t> in, DataHeader& header);

// The header fields as the descriptor holds them.
DataHeader DataHeaderOf(const KfFile& file, bool inUse);

bool ReadDataHeader(DosFile& data, DataHeader& header);
// Writes the header from the data descriptor with the given in-use byte.
bool WriteDataHeader(KfFile& file, bool inUse);
// The first change after an open or a flush: the in-use byte 1 goes to disk first (not in journal
// mode, where the journal protects the file).
bool MarkModified(KfFile& file);

// One slot of the space a data file grows by ahead of its records: marked deleted (link -1, the
// rest zeros), so that a slot no record has reached never reads as one.
std::vector<uint8_t> DeletedSlotFill(int32_t recordLength);

int64_t SlotOffset(const KfFile& file, int32_t record);
bool ReadSlot(KfFile& file, int32_t record, std::span<uint8_t> bytes);
bool WriteSlot(KfFile& file, int32_t record, std::span<const uint8_t> bytes);

// The link stored in the first four bytes of a slot at `offset`.
bool ReadLink(DosFile& dos, int64_t offset, int32_t& link);
bool WriteLink(DosFile& dos, int64_t offset, int32_t link);

// Checks that the chain head can be taken: head in 1..allocated, its link -1 or in 1..allocated.
// Returns the link through `next`; 10170 when broken.
bool CheckChainHead(DosFile& dos, int64_t headOffset, int32_t head, int32_t allocated,
                    int32_t& next);

}  // namespace kirva::keyed
