/*
 * Turns the data file's header, record slots and deleted-slot links into bytes at file offsets and
 * back. Header writes take their values from descriptor 0, so that must be current before
 * WriteDataHeader runs. Slots and links go through WriteAt, which may hold them in memory, while
 * the header and in-use byte use WriteNowAt and reach the file during the call.
 */
#include "convert/storage/keyed_file/data_file.h"

#include <algorithm>
#include <array>

#include "common/byte_fields.h"
#include "convert/storage/keyed_file/engine_errors.h"
#include "convert/storage/keyed_file/engine_result.h"

namespace kirva::keyed {

void EncodeDataHeader(const DataHeader& header, std::span<uint8_t> out) {
  ByteWriter writer(out);
  writer.I32(header.freeHead);
  writer.I32(header.freeCount);
  writer.I32(header.allocated);
  writer.I32(header.recordLength);
  writer.I32(header.indexCountField);
  writer.U8(header.inUse);
}

// Reads in the order EncodeDataHeader writes: five longs and a byte, 21 bytes. On false, the
// fields may already be overwritten.
bool DecodeDataHeader(std::span<const uint8_t> in, DataHeader& header) {
  ByteReader reader(in);
  header.freeHead = reader.I32();
  header.freeCount = reader.I32();
  header.allocated = reader.I32();
  header.recordLength = reader.I32();
  header.indexCountField = reader.I32();
  header.inUse = reader.U8();
  return reader.ok();
}

DataHeader DataHeaderOf(const KfFile& file, bool inUse) {
  const Descriptor& data = file.descriptors[0];
  DataHeader header;
  header.freeHead = data.freeHead;
  header.freeCount = data.freeCount;
  header.allocated = data.allocated;
  header.recordLength = data.slotSize;
  header.indexCountField = file.indexCount;
  header.inUse = inUse ? 1 : 0;
  return header;
}

bool ReadDataHeader(DosFile& data, DataHeader& header) {
  std::array<uint8_t, kDataHeaderBytes> bytes{};
  if (!data.ReadAt(0, bytes)) return false;
  return DecodeDataHeader(bytes, header) || Fail(kKfShortRead);
}

bool WriteDataHeader(KfFile& file, bool inUse) {
  std::array<uint8_t, kDataHeaderBytes> bytes{};
  EncodeDataHeader(DataHeaderOf(file, inUse), bytes);
  if (!file.data.WriteNowAt(0, bytes)) return false;
  // Cleared only after the write succeeded, so a failed one leaves the header marked as still to
  // be written.
  file.Data().headerDirty = false;
  return true;
}

bool MarkModified(KfFile& file) {
  if (file.modified) return true;
  if (!file.journalMode) {
    const std::array<uint8_t, 1> one{1};
    if (!file.data.WriteNowAt(kDataInUse, one)) return false;
  }
  // Set last: if the byte could not be written, the next change tries again.
  file.modified = true;
  return true;
}

std::vector<uint8_t> DeletedSlotFill(int32_t recordLength) {
  // Never shorter than the link: a record length of 2 still gives 4 bytes.
  std::vector<uint8_t> slot(static_cast<size_t>(std::max(recordLength, kSlotLinkBytes)), 0);
  WriteI32(slot, 0, kNoSlot);
  return slot;
}

int64_t SlotOffset(const KfFile& file, int32_t record) {
  // Widened before multiplying, as the product can pass 32 bits. With 100-byte slots record 3
  // starts at 300; slot 0 is the header's.
  return static_cast<int64_t>(record) * file.descriptors[0].slotSize;
}

bool ReadSlot(KfFile& file, int32_t record, std::span<uint8_t> bytes) {
  return file.data.ReadAt(SlotOffset(file, record), bytes);
}

bool WriteSlot(KfFile& file, int32_t record, std::span<const uint8_t> bytes) {
  return file.data.WriteAt(SlotOffset(file, record), bytes);
}

bool ReadLink(DosFile& dos, int64_t offset, int32_t& link) {
  std::array<uint8_t, kSlotLinkBytes> bytes{};
  if (!dos.ReadAt(offset, bytes)) return false;
  link = ReadI32(bytes, 0).value_or(0);
  return true;
}

bool WriteLink(DosFile& dos, int64_t offset, int32_t link) {
  std::array<uint8_t, kSlotLinkBytes> bytes{};
  WriteI32(bytes, 0, link);
  return dos.WriteAt(offset, bytes);
}

bool CheckChainHead(DosFile& dos, int64_t headOffset, int32_t head, int32_t allocated,
                    int32_t& next) {
  // An empty chain (-1) fails here too, so callers test for it first.
  if (head < 1 || head > allocated) return Fail(kKfBrokenChain);
  if (!ReadLink(dos, headOffset, next)) return false;
  // With 10 allocated, links 0 and 11 are refused; -1 ends the chain.
  if (next != kNoSlot && (next < 1 || next > allocated)) return Fail(kKfBrokenChain);
  return true;
}

}  // namespace kirva::keyed
