#include "convert/storage/keyed_file/index_file.h"

#include <array>
#include <vector>

#include "common/byte_fields.h"
#include "convert/storage/keyed_file/data_file.h"
#include "convert/storage/keyed_file/engine_errors.h"
#include "convert/storage/keyed_file/engine_result.h"
#include "convert/storage/keyed_file/journal.h"

namespace kirva::keyed {

KeyLengthFromPageSize KeyLengthOfPageSize(int32_t pageSize) {
  // ((P - 6) / 62) - 9 must come out whole.
  int64_t body = static_cast<int64_t>(pageSize) - kPageHeaderBytes;
  // A size of 1184 leaves 1178, which is 19 per entry and a key length of 10. A size of 1190 does
  // not divide evenly and gives 10120; a size of 6 divides but gives -9, hence 10121.
  if (body < 0 || body % kMaxEntries != 0) return {0, kKfPageSizeNoKeyLength};
  int64_t length = body / kMaxEntries - kEntryOverhead;
  if (length < kMinKeyLength || length > kMaxKeyLength) return {0, kKfPageSizeKeyLengthRange};
  return {static_cast<int>(length), 0};
}

void EncodeIndexHeader(const Descriptor& index, std::span<uint8_t> out) {
  ByteWriter writer(out);
  writer.I32(index.freeHead);
  writer.I32(index.freeCount);
  writer.I32(index.allocated);
  writer.I32(index.slotSize);
  writer.I32(index.root);
  writer.U8(index.duplicates ? 1 : 0);
  writer.U8(index.reservedByte);
  writer.I32(index.keyCount);
}

// The fields must be read in the order EncodeIndexHeader writes them. On an error the descriptor
// has already been overwritten.
uint16_t DecodeIndexHeader(std::span<const uint8_t> in, Descriptor& index) {
  ByteReader reader(in);
  index.freeHead = reader.I32();
  index.freeCount = reader.I32();
  index.allocated = reader.I32();
  index.slotSize = reader.I32();
  index.root = reader.I32();
  index.duplicates = reader.U8() != 0;
  index.reservedByte = reader.U8();
  index.keyCount = reader.I32();
  if (!reader.ok()) return kKfShortRead;
  KeyLengthFromPageSize length = KeyLengthOfPageSize(index.slotSize);
  index.keyLength = length.keyLength;
  return length.error;
}

// Page sizes 1184 and 626 give columns 0 and 1184 and a row size of 1810, so page 3 of index 2
// starts at 3 * 1810 + 1184 = 6614.
void LayOutRows(KfFile& file) {
  int64_t column = 0;
  for (int k = 1; k <= file.indexCount; ++k) {
    file.Index(k).column = column;
    column += file.Index(k).slotSize;
  }
  file.rowSize = column;
}

bool WriteIndexHeader(KfFile& file, int index) {
  std::array<uint8_t, kIndexHeaderBytes> bytes{};
  EncodeIndexHeader(file.Index(index), bytes);
  if (!file.index.WriteAt(file.Index(index).column, bytes)) return false;
  // Cleared only after the write succeeded, so a failed header stays marked.
  file.Index(index).headerDirty = false;
  return true;
}

namespace {

// While the data file holds its writes (and no journal is kept) a freed page's link waits in
// memory: most freed pages are taken again soon, and then the link is never needed on the disk.
constexpr size_t kMostUnwrittenLinks = 256;

KfFile::UnwrittenLink* UnwrittenLinkOf(KfFile& file, int index, int32_t page) {
  for (KfFile::UnwrittenLink& link : file.unwrittenLinks)
    if (link.page == page && link.index == index) return &link;
  return nullptr;
}

// Writes the links of the pages still on their free chains. Those freed since the links were
// last written lie on top of each chain, above every page whose link is on the disk; a page taken
// again is no longer there, and its link is dropped.
bool WriteUnwrittenLinks(KfFile& file) {
  std::vector<KfFile::UnwrittenLink>& held = file.unwrittenLinks;
  while (!held.empty()) {
    int index = held.front().index;
    for (int32_t page = file.Index(index).freeHead;;) {
      KfFile::UnwrittenLink* link = UnwrittenLinkOf(file, index, page);
      if (link == nullptr) break;
      int32_t next = link->link;
      if (!WriteLink(file.index, file.PageOffset(index, page), next)) return false;
      held.erase(held.begin() + (link - held.data()));
      page = next;
    }
    std::erase_if(held, [&](const KfFile::UnwrittenLink& link) { return link.index == index; });
  }
  return true;
}

}  // namespace

bool WriteDirtyIndexHeaders(KfFile& file) {
  if (!WriteUnwrittenLinks(file)) return false;
  for (int k = 1; k <= file.indexCount; ++k)
    if (file.Index(k).headerDirty && !WriteIndexHeader(file, k)) return false;
  return true;
}

bool TakePage(KfFile& file, int index, int32_t& page) {
  Descriptor& d = file.Index(index);
  if (d.freeHead != kNoSlot) {
    int32_t next = 0;
    if (const KfFile::UnwrittenLink* link = UnwrittenLinkOf(file, index, d.freeHead)) {
      next = link->link;
      if (d.freeHead < 1 || d.freeHead > d.allocated ||
          (next != kNoSlot && (next < 1 || next > d.allocated)))
        return Fail(kKfBrokenChain);
    } else if (!CheckChainHead(file.index, file.PageOffset(index, d.freeHead), d.freeHead,
                               d.allocated, next)) {
      return false;
    }
    page = d.freeHead;
    if (file.journalMode && !JournalHeader(file, index, next)) return false;
    d.freeHead = next;
    d.freeCount -= 1;
    d.reused = true;
  } else {
    if (d.allocated == INT32_MAX) return Fail(kKfBrokenChain);
    if (file.journalMode && !JournalHeader(file, index, kJournalNoSlotTaken)) return false;
    page = d.allocated + 1;
    if (page > file.rows) {
      // While the data file holds its writes the index file is read and written by plain calls:
      // rows are added many at a time, the file cut back to those in use when written back.
      int64_t end = (static_cast<int64_t>(file.rows) + 1) * file.rowSize;
      int64_t ahead = file.data.Holding() ? (kHeldIndexGrowthRows - 1) * file.rowSize : 0;
      if (!file.index.ZeroExtend(end, end + file.rowSize, ahead)) return false;
      file.rows += 1;
    }
    d.allocated = page;
    d.reused = false;
  }
  d.headerDirty = true;
  return true;
}

bool GivePageBack(KfFile& file, int index, int32_t page) {
  Descriptor& d = file.Index(index);
  if (file.journalMode && !JournalHeader(file, index, kJournalNoSlotTaken)) return false;
  if (file.data.Holding() && !file.journalMode) {
    if (KfFile::UnwrittenLink* link = UnwrittenLinkOf(file, index, page)) {
      link->link = d.freeHead;
    } else {
      file.unwrittenLinks.push_back({index, page, d.freeHead});
    }
  } else if (!WriteLink(file.index, file.PageOffset(index, page), d.freeHead)) {
    return false;
  }
  d.freeHead = page;
  d.freeCount += 1;
  d.headerDirty = true;
  return file.unwrittenLinks.size() < kMostUnwrittenLinks || WriteUnwrittenLinks(file);
}

bool IndexPageStore::ReadPage(KfFile& file, int index, int32_t page, std::span<uint8_t> buffer) {
  const Descriptor& d = file.Index(index);
  // Page 0 is the header row, and a page above the index's own count is refused even if its row
  // exists.
  if (page < 1 || page > d.allocated) return Fail(kKfShortRead);
  if (buffer.size() < static_cast<size_t>(d.slotSize)) return Fail(kKfShortRead);
  std::span<uint8_t> slot = buffer.first(static_cast<size_t>(d.slotSize));
  if (!file.index.ReadAt(file.PageOffset(index, page), slot)) return false;
  // A page that does not hold together is as unusable as one that could not be read.
  if (!CheckPage(slot, PageLimits{d.keyLength, d.allocated})) return Fail(kKfShortRead);
  return true;
}

bool IndexPageStore::WritePage(KfFile& file, int index, int32_t page, ConstPackedPage in,
                               bool journalled) {
  // The journal must be committed before the old page is overwritten, or a failed change could not
  // be undone.
  if (journalled && !CommitJournal(file)) return false;
  // Only the used bytes are written; the rest of the slot keeps what it held.
  return file.index.WriteAt(file.PageOffset(index, page),
                            std::span<const uint8_t>(in.data(), static_cast<size_t>(in.UsedBytes())));
}

}  // namespace kirva::keyed
