/*
 * Checks the data and index files of a keyed file and describes each inconsistency it meets as
 * text in a KeyedFileStructure, carrying on where the rest can still be read. The data header
 * comes first: it gives the record length, the deleted chain and the number of indexes, and
 * without a usable one the index file is not opened. The index headers are then decoded in order,
 * because page offsets depend on the layout they give. For each index the free chain and the tree
 * are walked separately, each collecting page numbers in a NumberSet, and the two sets are
 * compared at the end.
 */
#include "convert/storage/keyed_file/structure_checker.h"

#include <algorithm>
#include <optional>
#include <array>
#include <span>

#include "common/byte_fields.h"
#include "convert/storage/keyed_file/data_file.h"
#include "convert/storage/keyed_file/dos_file.h"
#include "convert/storage/keyed_file/engine_result.h"
#include "convert/storage/keyed_file/index_file.h"
#include "convert/storage/keyed_file/index_page.h"
#include "convert/storage/keyed_file/keyed_file_format.h"
#include "convert/storage/keyed_file/keyed_file_names.h"

namespace kirva {

using namespace keyed;

namespace {

// A file read piece by piece as the checks go, so that the memory of a check does not grow with
// the file: reads past its end or that fail give nothing.
class FileBytes {
 public:
  bool Open(const std::string& name) {
    if (!file_.Open(name, true) || !file_.Size(size_)) return false;
    file_.CacheReads(kBlockBytes, kBlocks);
    return true;
  }
  int64_t size() const { return size_; }
  bool Read(int64_t offset, std::span<uint8_t> bytes) {
    // A read ending exactly at the end of the file passes: with 100 bytes, 4 bytes at 96 are read
    // and 4 at 97 are refused.
    if (offset < 0 || offset + static_cast<int64_t>(bytes.size()) > size_) return false;
    return file_.ReadAt(offset, bytes);
  }
  std::optional<int32_t> LongAt(int64_t offset) {
    std::array<uint8_t, 4> bytes{};
    if (!Read(offset, bytes)) return std::nullopt;
    return ReadI32(bytes, 0);
  }

 private:
  static constexpr size_t kBlockBytes = 65536;
  static constexpr int kBlocks = 8;
  DosFile file_;
  int64_t size_ = 0;
};

// Slot or page numbers 1..count met so far, one bit each.
class NumberSet {
 public:
  // One bit more than `count` lets a number be its own index, with bit 0 unused. A negative count
  // from a damaged header becomes 0, a set that refuses every number.
  explicit NumberSet(int32_t count) : bits_(static_cast<size_t>(std::max<int32_t>(count, 0)) + 1, false) {}
  // False when `n` was there already (or lies outside 1..count).
  bool Insert(int32_t n) {
    if (n < 1 || static_cast<size_t>(n) >= bits_.size() || bits_[static_cast<size_t>(n)]) return false;
    bits_[static_cast<size_t>(n)] = true;
    ++size_;
    return true;
  }
  bool Contains(int32_t n) const { return n >= 1 && static_cast<size_t>(n) < bits_.size() && bits_[static_cast<size_t>(n)]; }
  int32_t size() const { return size_; }

 private:
  std::vector<bool> bits_;
  int32_t size_ = 0;
};

std::string Where(int index, int32_t page) {
  return "index " + std::to_string(index) + " page " + std::to_string(page) + ": ";
}

// Walks a chain of slots whose links sit in their first four bytes.
template <typename LinkAt>
void WalkChain(int32_t head, int32_t count, int32_t allocated, LinkAt linkAt,
               const std::string& what, NumberSet& members,
               std::vector<std::string>& problems) {
  // Each pass either stops or adds a new number to `members`, so even a damaged chain ends after
  // at most `allocated` slots. With links 3, 5, 3 the second 3 is refused and reported as a loop.
  int32_t n = head;
  while (n != kNoSlot) {
    if (n < 1 || n > allocated) {
      problems.push_back(what + " chain leaves 1.." + std::to_string(allocated) + " at " +
                         std::to_string(n));
      return;
    }
    // The range was checked just above and both callers size `members` by `allocated`, so a
    // refusal here can only mean a repeated slot.
    if (!members.Insert(n)) {
      problems.push_back(what + " chain loops at " + std::to_string(n));
      return;
    }
    std::optional<int32_t> link = linkAt(n);
    if (!link) {
      problems.push_back(what + " chain slot " + std::to_string(n) + " lies outside the file");
      return;
    }
    n = *link;
  }
  // Reached only when the chain ended properly; a broken chain has already been reported and its
  // count would say nothing new.
  if (members.size() != count)
    problems.push_back(what + " chain holds " + std::to_string(members.size()) +
                       " slots, its header says " + std::to_string(count));
}

// Walks one index's tree depth first from its root. `seen`, `leafDepth` and `entries` build up
// over the whole recursion, so each index needs a fresh checker; CheckIndexes reads `seen` and
// `entries` afterwards.
struct TreeChecker {
  FileBytes& bytes;
  const KfFile& layout;
  int index;
  std::vector<std::string>& problems;
  NumberSet seen;
  // -1 until the first leaf is met; that leaf's depth, counted from 1 at the root, is then
  // required of the others.
  int leafDepth = -1;
  int32_t entries = 0;

  const Descriptor& D() const { return layout.descriptors[static_cast<size_t>(index)]; }

  // The page as it lies in the file, read into `slot` and checked as the engine checks a page it
  // reads.
  std::optional<ConstPackedPage> Load(int32_t page, std::vector<uint8_t>& slot) {
    int64_t offset = layout.PageOffset(index, page);
    slot.resize(static_cast<size_t>(D().slotSize));
    if (!bytes.Read(offset, slot)) {
      problems.push_back(Where(index, page) + "lies outside the file");
      return std::nullopt;
    }
    if (!CheckPage(slot, PageLimits{D().keyLength, D().allocated})) {
      problems.push_back(Where(index, page) + "does not hold together (count, key length or child)");
      return std::nullopt;
    }
    // The page is built on the memory of `slot`, so the caller must keep that vector alive and
    // unchanged while using it.
    return ConstPackedPage(slot.data(), D().keyLength);
  }

  // Bounds are exclusive: every entry lies strictly between `low` and `high` when given.
  void Visit(int32_t page, int depth, const IndexEntry* low, const IndexEntry* high) {
    // Bounds the recursion before the page is recorded, so a page refused here is also reported as
    // lost unless it is met elsewhere.
    if (depth > kMaxDepth) {
      problems.push_back(Where(index, page) + "lies deeper than " + std::to_string(kMaxDepth));
      return;
    }
    // Recorded before loading, so a child link back to an ancestor ends here, and an unreadable
    // page still counts as reached rather than lost. Insert fails for two reasons; Contains tells
    // a repeat from a number out of range.
    if (!seen.Insert(page)) {
      problems.push_back(Where(index, page) + (seen.Contains(page) ? "is reached twice" : "lies outside its pages"));
      return;
    }
    // Each level has its own buffer, because the parent still reads its child numbers after a
    // child's visit returns.
    std::vector<uint8_t> slot;
    std::optional<ConstPackedPage> p = Load(page, slot);
    if (!p) return;
    int count = p->Count();
    bool root = depth == 1;
    if (!root && count < kMinEntries)
      problems.push_back(Where(index, page) + "holds " + std::to_string(count) + " entries");
    entries += count;
    // Strictly less: two entries that compare equal are reported as out of order.
    auto before = [&](const IndexEntry& a, const IndexEntry& b) {
      return CompareEntry(a.Key(), a.record, b, D().duplicates) < 0;
    };
    // Unpacked copies, since the children's bounds are pointers into this vector; it must not be
    // resized while they are visited.
    std::vector<IndexEntry> e(static_cast<size_t>(count) + 1);  // e[i]: entry i
    for (int i = 1; i <= count; ++i) e[static_cast<size_t>(i)] = p->Unpacked(i);
    for (int i = 1; i <= count; ++i) {
      const IndexEntry& entry = e[static_cast<size_t>(i)];
      if (i > 1 && !before(e[static_cast<size_t>(i - 1)], entry))
        problems.push_back(Where(index, page) + "entry " + std::to_string(i) + " out of order");
      if ((low && !before(*low, entry)) || (high && !before(entry, *high)))
        problems.push_back(Where(index, page) + "entry " + std::to_string(i) +
                           " outside its parent's range");
    }
    if (p->IsLeaf()) {
      if (leafDepth < 0) leafDepth = depth;
      if (leafDepth != depth) problems.push_back(Where(index, page) + "leaf at another depth");
      return;
    }
    // A page of n entries has n + 1 children. With 2 entries, child 0 lies between `low` and entry
    // 1, child 1 between entries 1 and 2, and child 2 between entry 2 and `high`; at the root the
    // outer bounds are null, meaning unlimited.
    for (int c = 0; c <= count; ++c) {
      const IndexEntry* childLow = c == 0 ? low : &e[static_cast<size_t>(c)];
      const IndexEntry* childHigh = c == count ? high : &e[static_cast<size_t>(c + 1)];
      Visit(p->Child(c), depth + 1, childLow, childHigh);
    }
  }
};

// Expects `layout` with its index count set and descriptors for 0..indexCount, and fills them from
// the file. An early return leaves `out.entries` and `out.duplicates` without values.
void CheckIndexes(const std::string& indexName, KfFile& layout, KeyedFileStructure& out) {
  FileBytes bytes;
  if (!bytes.Open(indexName)) {
    out.problems.push_back("index file " + indexName + " cannot be read");
    return;
  }
  // The headers lie side by side, each as wide as its index's page: with pages of 512 and 1024
  // bytes the third header starts at 1536. A header that cannot be decoded therefore ends the
  // check, as the next one cannot be located.
  int64_t column = 0;
  std::array<uint8_t, kIndexHeaderBytes> header{};
  for (int k = 1; k <= layout.indexCount; ++k) {
    if (!bytes.Read(column, header)) {
      out.problems.push_back("index file shorter than its headers");
      return;
    }
    Descriptor& d = layout.descriptors[static_cast<size_t>(k)];
    if (DecodeIndexHeader(header, d) != 0) {
      out.problems.push_back("index " + std::to_string(k) + " page size " +
                             std::to_string(d.slotSize) + " gives no key length");
      return;
    }
    column += d.slotSize;
  }
  LayOutRows(layout);
  int64_t size = bytes.size();
  if (size % layout.rowSize != 0)
    out.problems.push_back("index file is not whole rows of " + std::to_string(layout.rowSize));
  int32_t needed = 0;
  for (int k = 1; k <= layout.indexCount; ++k)
    needed = std::max(needed, layout.descriptors[static_cast<size_t>(k)].allocated);
  // The first row holds the headers, hence the -1: a file of 10 rows has 9 page rows, which
  // matches indexes using 4 and 9 pages.
  if (size / layout.rowSize - 1 != needed)
    out.problems.push_back("index file has " + std::to_string(size / layout.rowSize - 1) +
                           " page rows, the indexes use " + std::to_string(needed));

  for (int k = 1; k <= layout.indexCount; ++k) {
    const Descriptor& d = layout.descriptors[static_cast<size_t>(k)];
    NumberSet free(d.allocated);
    WalkChain(
        d.freeHead, d.freeCount, d.allocated,
        [&](int32_t page) { return bytes.LongAt(layout.PageOffset(k, page)); },
        "index " + std::to_string(k) + " free-page", free, out.problems);
    TreeChecker tree{bytes, layout, k, out.problems, NumberSet(d.allocated), -1, 0};
    // Root 0 is an empty index: nothing is visited, and the header's key count must then be 0.
    if (d.root < 0 || d.root > d.allocated) {
      out.problems.push_back("index " + std::to_string(k) + " root outside its pages");
    } else if (d.root != 0) {
      tree.Visit(d.root, 1, nullptr, nullptr);
    }
    out.entries.push_back(tree.entries);
    out.duplicates.push_back(d.duplicates);
    if (tree.entries != d.keyCount)
      out.problems.push_back("index " + std::to_string(k) + " holds " +
                             std::to_string(tree.entries) + " entries, its header says " +
                             std::to_string(d.keyCount));
    // Each allocated page must be in exactly one of the two sets. After a broken chain or an
    // unreadable page, the pages beyond it show up here as lost too.
    for (int32_t page = 1; page <= d.allocated; ++page) {
      bool inTree = tree.seen.Contains(page), isFree = free.Contains(page);
      if (inTree && isFree)
        out.problems.push_back(Where(k, page) + "is in the tree and on the free chain");
      if (!inTree && !isFree) out.problems.push_back(Where(k, page) + "is lost");
    }
  }
}

}  // namespace

namespace {

// The data file's checks; the header through `header` when it could be read.
bool CheckDataFile(std::string_view name, KeyedFileStructure& out, DataHeader& header) {
  FileBytes data;
  std::string dataName = KfFileName(name, "DAT");
  std::array<uint8_t, kDataHeaderBytes> head{};
  if (!data.Open(dataName) || !data.Read(0, head) || !DecodeDataHeader(head, header)) {
    out.problems.push_back("data file " + dataName + " has no header");
    return false;
  }
  int32_t r = header.recordLength;
  // The size arithmetic, the slot set and the descriptor array below rely on these limits, so
  // nothing further is checked when one fails.
  if (r < kMinRecordLength || header.IndexCount() > kMaxIndexes || header.allocated < 0) {
    out.problems.push_back("data header is not usable");
    return false;
  }
  if (header.inUse != 0) out.problems.push_back("data header in-use flag is set");
  // Slot 0 is the header's, so 10 slots of 100 bytes make 1100 bytes and slot 3 starts at 300. The
  // product is taken in 64 bits because it can exceed 32.
  int64_t expected = (static_cast<int64_t>(header.allocated) + 1) * r;
  if (data.size() != expected)
    out.problems.push_back("data file is " + std::to_string(data.size()) + " bytes, " +
                           std::to_string(expected) + " expected");
  NumberSet deleted(header.allocated);
  WalkChain(
      header.freeHead, header.freeCount, header.allocated,
      [&](int32_t n) { return data.LongAt(static_cast<int64_t>(n) * r); },
      "deleted-record", deleted, out.problems);
  // Taken from the header's own counts, not from looking at the slots.
  out.liveRecords = header.allocated - header.freeCount;
  // True means the header can be used, not that no problem was found; the indexes are still
  // checked after a damaged chain.
  return true;
}

}  // namespace

KeyedFileStructure CheckKeyedFileStructure(std::string_view name) {
  EngineResult saved = Result();  // the check must not disturb the engine result
  KeyedFileStructure out;
  DataHeader header;
  if (CheckDataFile(name, out, header) && header.IndexCount() > 0) {
    KfFile layout;
    layout.indexCount = header.IndexCount();
    // Indexes are numbered from 1, so descriptor 0 is only a placeholder.
    layout.descriptors.assign(static_cast<size_t>(layout.indexCount) + 1, Descriptor{});
    CheckIndexes(KfFileName(name, "IDX"), layout, out);
  }
  Result() = saved;
  return out;
}

// Checks the data file alone, so the result has no entry counts or duplicate flags for indexes.
KeyedFileStructure CheckKeyedDataStructure(std::string_view name) {
  EngineResult saved = Result();
  KeyedFileStructure out;
  DataHeader header;
  CheckDataFile(name, out, header);
  Result() = saved;
  return out;
}

}  // namespace kirva
