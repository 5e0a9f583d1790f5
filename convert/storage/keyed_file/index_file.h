// The index file of a keyed record file: rows of S bytes holding one page of every index; row 0
// holds the 26-byte index headers. Page p of index k lives at p * S + B(k). The file always
// consists of whole rows: a page number beyond the rows present first appends one zero row
// (while the data file holds its writes, room for more, cut off again when written back).
// Pages read from disk are checked (page number, entry count, key lengths, children) before use.
#pragma once

#include <cstdint>
#include <span>

#include "convert/storage/keyed_file/file_block.h"
#include "convert/storage/keyed_file/index_page.h"
#include "convert/storage/keyed_file/page_cache.h"

namespace kirva::keyed {

// The header fields of descriptor `index` (26 bytes) and back. Decoding takes L from the page size
// and returns the open error when the page size gives none (10120) or one outside 1..32 (10121).
void EncodeIndexHeader(const Descriptor& index, std::span<uint8_t> out);
uint16_t DecodeIndexHeader(std::span<const uint8_t> in, Descriptor& index);

// Sets every column B(k) and the row size S from the descriptors' page sizes.
void LayOutRows(KfFile& file);

bool WriteIndexHeader(KfFile& file, int index);
// Writes every index header marked dirty.
bool WriteDirtyIndexHeaders(KfFile& file);

// A page number for index k: the free-page chain's head (checked, 10170 when broken) or the next
// page number, growing the file by a zero row when the rows run out.
bool TakePage(KfFile& file, int index, int32_t& page);
// Puts a page on the index's free-page chain: its first four bytes get the old head.
bool GivePageBack(KfFile& file, int index, int32_t page);

// Reads and writes pages of the file's indexes for the page cache.
class IndexPageStore : public PageStore {
 public:
  bool ReadPage(KfFile& file, int index, int32_t page, std::span<uint8_t> buffer) override;
  bool WritePage(KfFile& file, int index, int32_t page, ConstPackedPage in,
                 bool journalled) override;
};

}  // namespace kirva::keyed
