#include "convert/storage/keyed_file/index_tree.h"

#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "convert/storage/keyed_file/engine_errors.h"
#include "convert/storage/keyed_file/engine_result.h"
#include "convert/storage/keyed_file/index_file.h"
#include "convert/storage/keyed_file/journal.h"
#include "convert/storage/keyed_file/page_cache.h"

namespace kirva::keyed {
namespace {

PageCache* g_cache = nullptr;

// The header fields a change may alter, kept to restore them when the change fails.
struct HeaderFields {
  int32_t keyCount, freeHead, freeCount, allocated, root;
  bool headerDirty, reused;
  static HeaderFields Of(const Descriptor& d) {
    return {d.keyCount, d.freeHead, d.freeCount, d.allocated, d.root, d.headerDirty, d.reused};
  }
  void RestoreInto(Descriptor& d) const {
    d.keyCount = keyCount; d.freeHead = freeHead; d.freeCount = freeCount;
    d.allocated = allocated; d.root = root; d.headerDirty = headerDirty; d.reused = reused;
  }
};

// A page of a change: a copy of the page's used bytes, or a page the change allocated.
struct Pending {
  int32_t page;
  bool changed;
  bool fresh;  // allocated by this change: nothing to journal
  PageBuffer bytes;  // only the used bytes are ever filled in
};

// The most pages one change touches: the pages of its path, a new page for each level that
// splits, the sibling a level balances with, and a new root.
constexpr int kMaxEditPages = 2 * kMaxDepth + 2;

// Page copies are kept from one change to the next: a change in a tree of near-full pages takes
// three or four, and buffers of their size miss the allocator's fast path.
std::vector<std::unique_ptr<Pending>>& SpareCopies() {
  static std::vector<std::unique_ptr<Pending>> spare;
  return spare;
}

// One change to an index, built on copies of its pages (their used bytes).
class TreeEdit {
 public:
  TreeEdit(KfFile& file, int index)
      : file_(file), index_(index), keyLength_(file.Index(index).keyLength),
        saved_(HeaderFields::Of(file.Index(index))) {}
  TreeEdit(const TreeEdit&) = delete;
  TreeEdit& operator=(const TreeEdit&) = delete;
  ~TreeEdit() {
    if (!committed_) saved_.RestoreInto(file_.Index(index_));
    for (int i = 0; i < count_; ++i) SpareCopies().push_back(std::move(pages_[i]));
  }

  // The page as the change sees it, for reading only; valid until the next Get, New or Look.
  std::optional<ConstPackedPage> Look(int32_t page) {
    if (Pending* p = Find(page)) return View(*p);
    return Cache().Fetch(file_, index_, page);
  }

  // A copy of the page to change; stays valid for the life of the edit.
  std::optional<PackedPage> Get(int32_t page) {
    if (Pending* p = Find(page)) {
      p->changed = true;
      return View(*p);
    }
    std::optional<ConstPackedPage> cached = Cache().Fetch(file_, index_, page);
    if (!cached) return std::nullopt;
    Pending* copy = Add(page, false);
    if (copy == nullptr) return std::nullopt;
    std::memcpy(copy->bytes.data(), cached->data(), static_cast<size_t>(cached->UsedBytes()));
    return View(*copy);
  }

  // A new, empty leaf page.
  std::optional<PackedPage> New(int32_t& page) {
    if (Full() || !TakePage(file_, index_, page)) return std::nullopt;
    PackedPage fresh = View(*Add(page, true));
    fresh.Clear(0);
    return fresh;
  }

  void Free(int32_t page) {
    for (int i = 0; i < count_; ++i)
      if (pages_[i]->page == page) {
        SpareCopies().push_back(std::move(pages_[i]));
        std::move(pages_.begin() + i + 1, pages_.begin() + count_, pages_.begin() + i);
        count_ -= 1;
        break;
      }
    freed_.push_back(page);
  }

  // Applies the change. Until the pages are in the cache nothing has changed and a failure
  // restores the header fields; after that only giving freed pages back can fail, which loses
  // those pages to the free chain but leaves the tree whole.
  bool Commit() {
    if (file_.journalMode && !JournalBeforeImages()) return false;
    std::array<int32_t, kMaxEditPages> changed;
    int changes = 0;
    for (int i = 0; i < count_; ++i)
      if (pages_[i]->changed) changed[static_cast<size_t>(changes++)] = pages_[i]->page;
    if (!Cache().Reserve(file_, index_, std::span(changed.data(), static_cast<size_t>(changes))))
      return false;
    for (int i = 0; i < count_; ++i)
      if (pages_[i]->changed)
        Cache().Store(file_, index_, pages_[i]->page, View(*pages_[i]), file_.journalMode);
    for (int32_t page : freed_) Cache().Discard(file_, index_, page);
    file_.Index(index_).headerDirty = true;
    committed_ = true;
    for (int32_t page : freed_)
      if (!GivePageBack(file_, index_, page)) return false;
    return true;
  }

 private:
  Pending* Find(int32_t page) {
    for (int i = 0; i < count_; ++i)
      if (pages_[i]->page == page) return pages_[i].get();
    return nullptr;
  }

  // True (and the change fails) when it would touch more pages than any sound change does:
  // only a corrupt tree gets there.
  bool Full() const {
    if (count_ < kMaxEditPages) return false;
    Fail(kKfShortRead);
    return true;
  }

  // A copy to fill in; null when the change is full.
  Pending* Add(int32_t page, bool fresh) {
    if (Full()) return nullptr;
    std::vector<std::unique_ptr<Pending>>& spare = SpareCopies();
    std::unique_ptr<Pending> pending;
    if (spare.empty()) {
      pending = std::make_unique_for_overwrite<Pending>();
    } else {
      pending = std::move(spare.back());
      spare.pop_back();
    }
    pending->page = page;
    pending->changed = true;
    pending->fresh = fresh;
    pages_[static_cast<size_t>(count_)] = std::move(pending);
    return pages_[static_cast<size_t>(count_++)].get();
  }
  PackedPage View(Pending& p) const { return {p.bytes.data(), keyLength_}; }

  bool JournalBeforeImages() {
    Descriptor before = file_.Index(index_);
    saved_.RestoreInto(before);
    if (!JournalHeaderAsBefore(file_, index_, before, kJournalNoSlotTaken)) return false;
    auto journal = [&](int32_t page) {
      if (IsJournalled(file_, index_, page)) return true;
      std::optional<ConstPackedPage> before = Cache().Fetch(file_, index_, page);
      return before && JournalPage(file_, index_, page, *before);
    };
    for (int i = 0; i < count_; ++i)
      if (pages_[i]->changed && !pages_[i]->fresh && !journal(pages_[i]->page)) return false;
    for (int32_t page : freed_)
      if (!journal(page)) return false;
    return CommitJournal(file_);
  }

  KfFile& file_;
  int index_;
  int keyLength_;
  HeaderFields saved_;
  std::array<std::unique_ptr<Pending>, kMaxEditPages> pages_;
  int count_ = 0;
  std::vector<int32_t> freed_;
  bool committed_ = false;
};

bool TooDeep() { return Fail(kKfShortRead); }

// Pages that point back into their own path make a corrupt file; a change must not work on one
// page in two roles.
bool Corrupt() { return Fail(kKfShortRead); }

// A descent never meets a page twice: the same page sends the same search the same way, so it
// would go round until too deep. The walk down to a predecessor follows other children and can.
bool PathRepeats(const Cursor& path) {
  for (int i = 0; i < path.depth; ++i)
    for (int j = i + 1; j < path.depth; ++j)
      if (path.path[i].page == path.path[j].page) return true;
  return false;
}

// Insertion of `entry` at `position` of the page at path level `level`, growing upwards.
bool InsertUp(TreeEdit& edit, KfFile& file, int index, const Cursor& path, int level,
              int position, EntryBuffer entry) {
  for (;;) {
    int32_t pageNumber = path.path[level].page;
    std::optional<PackedPage> page = edit.Get(pageNumber);
    if (!page) return false;
    // The copy has room for the 63rd entry while the change decides where it goes.
    InsertAt(*page, position, entry);
    if (page->Count() <= kMaxEntries) return true;
    if (level > 0) {
      int32_t parentNumber = path.path[level - 1].page;
      std::optional<PackedPage> parent = edit.Get(parentNumber);
      if (!parent) return false;
      int child = path.path[level - 1].position;
      bool siblingRight = child < parent->Count();
      int separator = siblingRight ? child + 1 : child;
      int32_t siblingNumber = parent->Child(siblingRight ? child + 1 : child - 1);
      std::optional<ConstPackedPage> look = edit.Look(siblingNumber);
      if (!look) return false;
      if (look->Count() < kMaxEntries) {
        // A sibling that is the page itself shows the copy's 63 entries and never gets here.
        if (siblingNumber == parentNumber) return Corrupt();
        std::optional<PackedPage> sibling = edit.Get(siblingNumber);
        if (!sibling) return false;
        // Both pages, the new entry and the separator between them: the overflowing page keeps
        // (n + 64) div 2 of them, the sibling the rest but the new separator.
        int n = sibling->Count();
        int keep = (n + 64) / 2;
        if (siblingRight) {
          Redistribute(*page, *parent, separator, *sibling, keep);
        } else {
          Redistribute(*sibling, *parent, separator, *page, n + kMaxEntries + 1 - keep);
        }
        return true;
      }
    }
    // Split: entries 1..31 stay, 32 goes up with the new page as its right child, 33..63 move.
    int32_t newNumber = 0;
    std::optional<PackedPage> fresh = edit.New(newNumber);
    if (!fresh) return false;
    EntryBuffer up = SplitOff(*page, kMinEntries, *fresh, newNumber);
    if (level == 0) {
      int32_t rootNumber = 0;
      std::optional<PackedPage> root = edit.New(rootNumber);
      if (!root) return false;
      root->Clear(pageNumber);
      InsertAt(*root, 1, up);
      file.Index(index).root = rootNumber;
      return true;
    }
    entry = up;
    position = path.path[level - 1].position + 1;
    level -= 1;
  }
}

// Balances the underflowing page at path level `level` with its sibling; `merged` tells whether
// the parent lost an entry.
bool Rebalance(TreeEdit& edit, const Cursor& path, int level, bool& merged) {
  merged = false;
  int32_t parentNumber = path.path[level - 1].page;
  std::optional<PackedPage> parent = edit.Get(parentNumber);
  if (!parent) return false;
  int child = path.path[level - 1].position;
  bool siblingRight = child < parent->Count();
  int separator = siblingRight ? child + 1 : child;
  int32_t leftNumber = parent->Child(separator - 1);
  int32_t rightNumber = parent->Child(separator);
  std::optional<PackedPage> left = edit.Get(leftNumber);
  if (!left) return false;
  std::optional<PackedPage> right = edit.Get(rightNumber);
  if (!right) return false;
  if (leftNumber == rightNumber || leftNumber == parentNumber || rightNumber == parentNumber)
    return Corrupt();
  const PackedPage& sibling = siblingRight ? *right : *left;
  int move = (sibling.Count() - (kMinEntries - 1)) / 2;
  if (move > 0) {
    // The separator comes down, move - 1 sibling entries follow, the next one goes up.
    int leftCount = siblingRight ? left->Count() + move : left->Count() - move;
    Redistribute(*left, *parent, separator, *right, leftCount);
    return true;
  }
  if (left->Count() + 1 + right->Count() > kMaxEntries) return Corrupt();
  Merge(*left, *parent, separator, *right);
  edit.Free(rightNumber);
  RemoveAt(*parent, separator);
  merged = true;
  return true;
}

bool DescendRightmost(KfFile& file, int index, int32_t page, int level, Cursor& cursor,
                      IndexEntry& entry);
bool DescendLeftmost(KfFile& file, int index, int32_t page, int level, Cursor& cursor,
                     IndexEntry& entry);

}  // namespace

PageCache& Cache() { return *g_cache; }
void SetCache(PageCache* cache) { g_cache = cache; }

namespace {

// The bisection's probes are dependent loads, each on a line of its own in a page of up to 1.9 KB
// that is seldom in the near caches: the lines of the second and third probes are asked for at
// once, while the first is being compared.
void PrefetchProbes(ConstPackedPage page) {
  int n = page.Count();
  int first = (1 + n) / 2;
  int below = first / 2, above = (first + 1 + n) / 2;
  for (int i : {below, above, below / 2, (below + first) / 2, (first + above) / 2, (above + 1 + n) / 2})
    if (i >= 1) __builtin_prefetch(page.Entry(i));
}

// The search key against entry i. With L > 0 the key has the index's full length L: an entry key
// of that length then compares in a run of known length (an entry key of another length still
// orders by the general rule).
template <int L>
int CompareWith(std::string_view key, int32_t record, ConstPackedPage page, int i,
                bool duplicates) {
  const uint8_t* entry = page.Entry(i);
  int c = 0;
  if (L > 0 && entry[kEntryKeyLength] == L) {
    c = CompareKeys({key.data(), L}, {reinterpret_cast<const char*>(entry + kEntryKey), L});
  } else {
    c = CompareKeys(key, page.Key(i));
  }
  if (c != 0 || !duplicates) return c;
  int32_t other = page_bytes::LoadI32(entry + kEntryRecord);
  if (record == other) return 0;
  return record < other ? -1 : 1;
}

// Bisection of one page: true and `at` the entry when an equal one is met, else false and `at`
// the child index to go on with (the number of entries below the key).
template <int L>
bool Bisect(std::string_view key, int32_t record, ConstPackedPage page, bool duplicates,
            int& at) {
  int lo = 1, hi = page.Count(), mid = 0;
  while (hi >= lo) {
    mid = (lo + hi) / 2;
    int c = CompareWith<L>(key, record, page, mid, duplicates);
    if (c <= 0) hi = mid - 1;
    if (c >= 0) lo = mid + 1;
  }
  at = lo - hi == 2 ? mid : hi;
  return lo - hi == 2;
}

template <int L>
bool DescendWith(KfFile& file, int index, std::string_view key, int32_t record, Cursor& path,
                 bool& found, std::optional<ConstPackedPage>* last) {
  const Descriptor& d = file.Index(index);
  found = false;
  path.depth = 0;
  int32_t pageNumber = d.root;
  int level = 0;
  while (pageNumber != 0) {
    if (level == kMaxDepth) return TooDeep();
    std::optional<ConstPackedPage> page = Cache().Fetch(file, index, pageNumber);
    if (!page) return false;
    if (last != nullptr) *last = page;
    PrefetchProbes(*page);
    int at = 0;
    if (Bisect<L>(key, record, *page, d.duplicates, at)) {
      path.path[level] = {pageNumber, at};
      path.depth = level + 1;
      found = true;
      return true;
    }
    path.path[level] = {pageNumber, at};
    path.depth = ++level;
    pageNumber = page->Child(at);
  }
  return true;
}

}  // namespace

// A search key of the index's full length, for the lengths the data set's indexes have, compares
// in runs of known length.
bool Descend(KfFile& file, int index, std::string_view key, int32_t record, Cursor& path,
             bool& found, std::optional<ConstPackedPage>* last) {
  Descriptor& d = file.Index(index);
  Descriptor::LastDescent& memo = d.lastDescent;
  // The same search in the same tree ends where the last one did (the record number counts only
  // where keys may repeat).
  if (memo.known && memo.changes == d.changes && memo.keyLength == key.size() &&
      (!d.duplicates || memo.record == record) && std::memcmp(memo.key.data(), key.data(), key.size()) == 0) {
    path = memo.path;
    found = memo.found;
    if (last != nullptr && path.depth > 0) {
      *last = Cache().Fetch(file, index, path.path[static_cast<size_t>(path.depth - 1)].page);
      if (!*last) return false;
    }
    return true;
  }
  memo.known = false;
  bool descended = false;
  int keyLength = d.keyLength;
  switch (static_cast<int>(key.size()) == keyLength ? keyLength : 0) {
    case 4: descended = DescendWith<4>(file, index, key, record, path, found, last); break;
    case 10: descended = DescendWith<10>(file, index, key, record, path, found, last); break;
    case 12: descended = DescendWith<12>(file, index, key, record, path, found, last); break;
    case 21: descended = DescendWith<21>(file, index, key, record, path, found, last); break;
    default: descended = DescendWith<0>(file, index, key, record, path, found, last); break;
  }
  if (descended && key.size() <= memo.key.size()) {
    memo.known = true;
    memo.changes = d.changes;
    memo.record = record;
    memo.keyLength = static_cast<uint8_t>(key.size());
    std::memcpy(memo.key.data(), key.data(), key.size());
    memo.path = path;
    memo.found = found;
  }
  return descended;
}

void RestBelow(Cursor& path) {
  while (path.depth > 0 && path.path[path.depth - 1].position == 0) path.depth -= 1;
}

bool InsertEntry(KfFile& file, int index, int32_t record, std::string_view key) {
  Descriptor& d = file.Index(index);
  Cursor path;
  bool found = false;
  std::optional<ConstPackedPage> look;
  // The descent sees the tree as it is; from here on it counts as changed.
  const bool descended = Descend(file, index, key, record, path, found, &look);
  d.changes += 1;
  // Insertions by descent into an empty tree keep it in order.
  if (d.root == 0) d.ordered = true;
  if (!descended) return false;
  if (found) return Fail(kKfKeyExists);
  EntryBuffer entry = NewEntry(record, key, d.keyLength);
  if (d.root != 0 && !file.journalMode) {
    // The usual case, a leaf with room, cannot fail half-way: it changes the cached page itself.
    // The descent ended on that leaf.
    const PathLevel& leaf = path.path[path.depth - 1];
    if (look->Count() < kMaxEntries) {
      std::optional<PackedPage> page = Cache().Modify(file, index, leaf.page);
      if (!page) return false;
      InsertAt(*page, leaf.position + 1, entry);
      d.keyCount += 1;
      d.headerDirty = true;
      return true;
    }
  }
  TreeEdit edit(file, index);
  if (d.root == 0) {
    int32_t rootNumber = 0;
    std::optional<PackedPage> root = edit.New(rootNumber);
    if (!root) return false;
    InsertAt(*root, 1, entry);
    d.root = rootNumber;
  } else {
    int leaf = path.depth - 1;
    if (!InsertUp(edit, file, index, path, leaf, path.path[leaf].position + 1, entry))
      return false;
  }
  d.keyCount += 1;
  return edit.Commit();
}

bool RemoveEntry(KfFile& file, int index, int32_t record, std::string_view key) {
  Descriptor& d = file.Index(index);
  Cursor path;
  bool found = false;
  std::optional<ConstPackedPage> look;
  // The descent sees the tree as it is; from here on it counts as changed.
  const bool descended = Descend(file, index, key, record, path, found, &look);
  d.changes += 1;
  if (!descended) return false;
  if (!found) return Fail(kKfDeleteKeyNotFound);
  int level = path.depth - 1;
  if (!file.journalMode) {
    // A leaf that keeps enough entries (or a root leaf that keeps one) changes in place. The
    // descent ended on the entry's page.
    bool root = level == 0;
    if (look->IsLeaf() && (root ? look->Count() > 1 : look->Count() > kMinEntries)) {
      std::optional<PackedPage> page = Cache().Modify(file, index, path.path[level].page);
      if (!page) return false;
      RemoveAt(*page, path.path[level].position);
      d.keyCount -= 1;
      d.headerDirty = true;
      return true;
    }
  }
  TreeEdit edit(file, index);
  std::optional<PackedPage> page = edit.Get(path.path[level].page);
  if (!page) return false;
  int position = path.path[level].position;
  if (page->IsLeaf()) {
    RemoveAt(*page, position);
  } else {
    // The entry gives way to its predecessor, the last entry of the rightmost leaf on its left.
    path.path[level].position = position - 1;
    int32_t child = page->Child(position - 1);
    for (;;) {
      if (++level == kMaxDepth) return TooDeep();
      std::optional<ConstPackedPage> look = edit.Look(child);
      if (!look) return false;
      path.path[level] = {child, look->Count()};
      if (look->IsLeaf()) break;
      child = look->Child(look->Count());
    }
    path.depth = level + 1;
    if (PathRepeats(path)) return Corrupt();
    std::optional<PackedPage> leaf = edit.Get(child);
    if (!leaf) return false;
    TakeKey(*page, position, *leaf, leaf->Count());
    RemoveAt(*leaf, leaf->Count());
  }
  for (; level > 0; --level) {
    std::optional<PackedPage> current = edit.Get(path.path[level].page);
    if (!current) return false;
    if (current->Count() >= kMinEntries) break;
    bool merged = false;
    if (!Rebalance(edit, path, level, merged)) return false;
    if (!merged) break;
  }
  std::optional<ConstPackedPage> root = edit.Look(d.root);
  if (!root) return false;
  if (root->Count() == 0) {
    int32_t old = d.root;
    d.root = root->LeftChild();
    edit.Free(old);
  }
  d.keyCount -= 1;
  return edit.Commit();
}

namespace {

bool DescendLeftmost(KfFile& file, int index, int32_t pageNumber, int level, Cursor& cursor,
                     IndexEntry& entry) {
  for (;;) {
    if (level >= kMaxDepth) return TooDeep();
    std::optional<ConstPackedPage> page = Cache().Fetch(file, index, pageNumber);
    if (!page) return false;
    if (page->IsLeaf()) {
      cursor.path[level] = {pageNumber, 1};
      cursor.depth = level + 1;
      entry = page->Unpacked(1);
      return true;
    }
    cursor.path[level] = {pageNumber, 0};
    pageNumber = page->LeftChild();
    ++level;
  }
}

bool DescendRightmost(KfFile& file, int index, int32_t pageNumber, int level, Cursor& cursor,
                      IndexEntry& entry) {
  for (;;) {
    if (level >= kMaxDepth) return TooDeep();
    std::optional<ConstPackedPage> page = Cache().Fetch(file, index, pageNumber);
    if (!page) return false;
    cursor.path[level] = {pageNumber, page->Count()};
    if (page->IsLeaf()) {
      cursor.depth = level + 1;
      entry = page->Unpacked(page->Count());
      return true;
    }
    pageNumber = page->Child(page->Count());
    ++level;
  }
}

// The page of cursor level `level`, with its position checked against the page.
std::optional<ConstPackedPage> LevelPage(KfFile& file, int index, const Cursor& cursor,
                                         int level) {
  std::optional<ConstPackedPage> page = Cache().Fetch(file, index, cursor.path[level].page);
  if (!page) return std::nullopt;
  int position = cursor.path[level].position;
  if (position < 0 || position > page->Count()) {
    Fail(kKfShortRead);
    return std::nullopt;
  }
  return page;
}

}  // namespace

bool StepForward(KfFile& file, int index, Cursor& cursor, IndexEntry& entry, bool& moved) {
  moved = true;
  if (cursor.depth == 0) {
    int32_t root = file.Index(index).root;
    if (root == 0) { moved = false; return true; }
    return DescendLeftmost(file, index, root, 0, cursor, entry);
  }
  int level = cursor.depth - 1;
  std::optional<ConstPackedPage> page = LevelPage(file, index, cursor, level);
  if (!page) return false;
  int position = cursor.path[level].position;
  if (!page->IsLeaf() && position >= 1)
    return DescendLeftmost(file, index, page->Child(position), level + 1, cursor, entry);
  if (position < page->Count()) {
    cursor.path[level].position = position + 1;
    entry = page->Unpacked(position + 1);
    return true;
  }
  while (level > 0) {
    --level;
    std::optional<ConstPackedPage> upper = LevelPage(file, index, cursor, level);
    if (!upper) return false;
    if (cursor.path[level].position < upper->Count()) {
      cursor.path[level].position += 1;
      cursor.depth = level + 1;
      entry = upper->Unpacked(cursor.path[level].position);
      return true;
    }
  }
  cursor.depth = 0;
  moved = false;
  return true;
}

bool StepBack(KfFile& file, int index, Cursor& cursor, IndexEntry& entry, bool& moved) {
  moved = true;
  if (cursor.depth == 0) {
    int32_t root = file.Index(index).root;
    if (root == 0) { moved = false; return true; }
    return DescendRightmost(file, index, root, 0, cursor, entry);
  }
  int level = cursor.depth - 1;
  std::optional<ConstPackedPage> page = LevelPage(file, index, cursor, level);
  if (!page) return false;
  int position = cursor.path[level].position;
  if (!page->IsLeaf() && position >= 1) {
    cursor.path[level].position = position - 1;
    return DescendRightmost(file, index, page->Child(position - 1), level + 1, cursor, entry);
  }
  if (position > 1) {
    cursor.path[level].position = position - 1;
    entry = page->Unpacked(position - 1);
    return true;
  }
  while (level > 0) {
    --level;
    std::optional<ConstPackedPage> upper = LevelPage(file, index, cursor, level);
    if (!upper) return false;
    if (cursor.path[level].position >= 1) {
      cursor.depth = level + 1;
      entry = upper->Unpacked(cursor.path[level].position);
      return true;
    }
  }
  cursor.depth = 0;
  moved = false;
  return true;
}

bool EntryAt(KfFile& file, int index, const Cursor& cursor, IndexEntry& entry) {
  std::optional<ConstPackedPage> page = LevelPage(file, index, cursor, cursor.depth - 1);
  if (!page) return false;
  int position = cursor.path[cursor.depth - 1].position;
  if (position < 1) return Fail(kKfShortRead);
  entry = page->Unpacked(position);
  return true;
}

}  // namespace kirva::keyed
