/*
 * Searches, changes and walks the B-tree of one index in a keyed file. Descend turns a key into a
 * Cursor, the list of pages and positions from the root down, and insertion and removal start from
 * that path. A change confined to one leaf may be made directly in the cached page; others are
 * built on page copies in a TreeEdit and reach the cache together in Commit. The stepping
 * functions move a Cursor to the neighbouring entry with no search by key. All of them read pages
 * through the one cache given to SetCache, which must be called first, and share the index's
 * Descriptor for the root and the counts.
 */
#include "convert/storage/index_tree.h"

#include <memory>
#include <vector>

#include "convert/storage/engine_errors.h"
#include "convert/storage/engine_result.h"
#include "convert/storage/index_file.h"
#include "convert/storage/journal.h"
#include "convert/storage/page_cache.h"

namespace kirva::keyed {
namespace {

// Not owned here. Cache() dereferences it unchecked, so it must be set before any other call.
PageCache* g_cache = nullptr;

// The header fields a change may alter, kept to restore them when the change fails.
struct HeaderFields {
  // Of fills these by position, so their order must match the order of its list.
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

// One change to an index, built on copies of its pages.
class TreeEdit {
 public:
  // The header fields are saved at construction, so an edit must exist before its caller touches
  // the root or the key count; otherwise a failed change could not take them back.
  TreeEdit(KfFile& file, int index)
      : file_(file), index_(index), saved_(HeaderFields::Of(file.Index(index))) {}
  // A copy would carry its own saved header, and its destructor could put old values over a change
  // already committed.
  TreeEdit(const TreeEdit&) = delete;
  TreeEdit& operator=(const TreeEdit&) = delete;
  // Each early return in the callers relies on this: the page copies simply vanish and the header
  // fields go back to their saved values.
  ~TreeEdit() {
    if (!committed_) saved_.RestoreInto(file_.Index(index_));
  }

  // The page as the change sees it, for reading only; valid until the next Get, New or Look.
  const IndexPage* Look(int32_t page) {
    // Pages already copied come first, so the change sees its own alterations and not the older
    // cached contents.
    for (auto& p : pages_)
      if (p->page == page) return &p->contents;
    return Cache().Fetch(file_, index_, page);
  }

  // A copy of the page to change; stays valid for the life of the edit.
  IndexPage* Get(int32_t page) {
    // Asking for a page counts as changing it, so it will be journalled and stored even if the
    // caller writes nothing. Use Look where a page may turn out not to be needed.
    for (auto& p : pages_)
      if (p->page == page) { p->changed = true; return &p->contents; }
    const IndexPage* cached = Cache().Fetch(file_, index_, page);
    if (cached == nullptr) return nullptr;
    // Each copy has its own heap allocation, so pointers handed out earlier stay valid when the
    // vector grows.
    pages_.push_back(std::make_unique<Pending>(Pending{page, *cached, true, false}));
    return &pages_.back()->contents;
  }

  IndexPage* New(int32_t& page) {
    if (!TakePage(file_, index_, page)) return nullptr;
    pages_.push_back(std::make_unique<Pending>(Pending{page, IndexPage{}, true, true}));
    return &pages_.back()->contents;
  }

  void Free(int32_t page) {
    // Dropping the copy keeps Commit from storing a page that is going away. Pointers that Get
    // returned for this page are dead afterwards.
    for (auto it = pages_.begin(); it != pages_.end(); ++it)
      if ((*it)->page == page) {
        pages_.erase(it);
        break;
      }
    freed_.push_back(page);
  }

  // Applies the change. Until the pages are in the cache nothing has changed and a failure
  // restores the header fields; after that only giving freed pages back can fail, which loses
  // those pages to the free chain but leaves the tree whole.
  bool Commit() {
    if (file_.journalMode && !JournalBeforeImages()) return false;
    std::vector<int32_t> changed;
    for (auto& p : pages_)
      if (p->changed) changed.push_back(p->page);
    // The last step that can fail with the cache contents still as they were; the stores after it
    // have no failure path.
    if (!Cache().Reserve(file_, index_, changed)) return false;
    for (auto& p : pages_)
      if (p->changed) Cache().Store(file_, index_, p->page, p->contents, file_.journalMode);
    for (int32_t page : freed_) Cache().Discard(file_, index_, page);
    file_.Index(index_).headerDirty = true;
    // Set before the freed pages are given back: the new pages are already in the cache, so
    // restoring the old root and counts from here on would contradict them.
    committed_ = true;
    for (int32_t page : freed_)
      if (!GivePageBack(file_, index_, page)) return false;
    return true;
  }

 private:
  struct Pending {
    int32_t page;
    IndexPage contents;
    bool changed;
    bool fresh;  // allocated by this change: nothing to journal
  };

  bool JournalBeforeImages() {
    // The live descriptor already carries the new root and counts. The journal needs the old ones,
    // so they are put back into a copy.
    Descriptor before = file_.Index(index_);
    saved_.RestoreInto(before);
    if (!JournalHeaderAsBefore(file_, index_, before, kJournalNoSlotTaken)) return false;
    auto journal = [&](int32_t page) {
      if (IsJournalled(file_, index_, page)) return true;
      // The cache still holds the old contents, because Commit stores the changed copies only
      // after this function has succeeded.
      const IndexPage* before = Cache().Fetch(file_, index_, page);
      return before != nullptr && JournalPage(file_, index_, page, *before);
    };
    for (auto& p : pages_)
      if (p->changed && !p->fresh && !journal(p->page)) return false;
    // Free removed these pages from pages_, so the loop above does not see them, yet their old
    // contents are needed to undo the change.
    for (int32_t page : freed_)
      if (!journal(page)) return false;
    return CommitJournal(file_);
  }

  KfFile& file_;
  int index_;
  HeaderFields saved_;
  std::vector<std::unique_ptr<Pending>> pages_;
  std::vector<int32_t> freed_;
  bool committed_ = false;
};

// Reported when a path would need more than kMaxDepth levels. This also ends a descent through
// child links that form a circle, before it writes past the path array.
bool TooDeep() { return Fail(kKfShortRead); }

// Needs a free slot and a position in 1..count + 1. Entries move from the top down so that none is
// overwritten: with 3 entries and position 2, entry 3 goes to 4, then 2 to 3.
void InsertAt(IndexPage& page, int position, const IndexEntry& entry) {
  for (int i = page.count; i >= position; --i) page.Entry(i + 1) = page.Entry(i);
  page.Entry(position) = entry;
  page.count += 1;
}

// The entry's right child link goes with it, so the caller must have moved or freed that page's
// contents.
void RemoveAt(IndexPage& page, int position) {
  for (int i = position; i < page.count; ++i) page.Entry(i) = page.Entry(i + 1);
  page.Entry(page.count) = IndexEntry{};
  page.count -= 1;
}

// A run of entries in order with the child left of the first: the pages and separators being
// redistributed, flattened.
struct Run {
  int32_t leftChild = 0;
  int count = 0;
  // The largest run comes from an insertion: 63 entries of the overflowing page, the separator and
  // at most 61 of a sibling with room make 125, which fits the 126 slots.
  std::array<IndexEntry, 2 * kMaxEntries + 2> entries{};

  void Add(const IndexEntry& entry) { entries[static_cast<size_t>(count++)] = entry; }
  void AddPage(const IndexPage& page) {
    for (int i = 1; i <= page.count; ++i) Add(page.Entry(i));
  }
  const IndexEntry& At(int i) const { return entries[static_cast<size_t>(i - 1)]; }  // 1-based
  // Entries first..last into `page`, with `left` as its left child.
  void Fill(IndexPage& page, int first, int last, int32_t left) const {
    // The run holds copies of the entries, so a page that supplied some of them can be cleared and
    // refilled here.
    page = IndexPage{};
    page.leftChild = left;
    for (int i = first; i <= last; ++i) page.Entry(++page.count) = At(i);
  }
};

// The 63 entries of a full page with `entry` placed at `position`.
Run Overflowing(const IndexPage& page, int position, const IndexEntry& entry) {
  Run run;
  run.leftChild = page.leftChild;
  for (int i = 1; i < position; ++i) run.Add(page.Entry(i));
  run.Add(entry);
  for (int i = position; i <= page.count; ++i) run.Add(page.Entry(i));
  return run;
}

// Left page, separator (whose child becomes the right page's left child), right page.
Run Joined(const Run& left, IndexEntry separator, const IndexPage& right) {
  Run run = left;
  // The separator used to point at the right page itself. Once it sits among the entries, the keys
  // just after it are those below the right page's left child.
  separator.child = right.leftChild;
  run.Add(separator);
  run.AddPage(right);
  return run;
}

Run RunOf(const IndexPage& page) {
  Run run;
  run.leftChild = page.leftChild;
  run.AddPage(page);
  return run;
}

// Spreads `run` over a left and a right page with the entry `split` going up between them.
IndexEntry SplitRun(const Run& run, int split, IndexPage& left, IndexPage& right,
                    int32_t rightPage) {
  IndexEntry up = run.At(split);
  run.Fill(left, 1, split - 1, run.leftChild);
  // The child of the rising entry becomes the right page's left child, and only then is it
  // replaced by the right page's number. The other order would lose that subtree.
  run.Fill(right, split + 1, run.count, up.child);
  up.child = rightPage;
  return up;
}

// Insertion of `entry` at `position` of the page at path level `level`, growing upwards.
bool InsertUp(TreeEdit& edit, KfFile& file, int index, const Cursor& path, int level,
              int position, IndexEntry entry) {
  // Each round places one entry at one level. It ends when the page has room or a sibling takes
  // the surplus; otherwise the page splits and the middle entry becomes the next round's entry,
  // one level up.
  for (;;) {
    int32_t pageNumber = path.path[level].page;
    IndexPage* page = edit.Get(pageNumber);
    if (page == nullptr) return false;
    if (page->count < kMaxEntries) {
      InsertAt(*page, position, entry);
      return true;
    }
    Run over = Overflowing(*page, position, entry);
    if (level > 0) {
      IndexPage* parent = edit.Get(path.path[level - 1].page);
      if (parent == nullptr) return false;
      int child = path.path[level - 1].position;
      // The path position in the parent is the number of the child taken. With 3 parent entries,
      // child 1 pairs with child 2 across entry 2, while child 3, the last, pairs with child 2
      // across entry 3.
      bool siblingRight = child < parent->count;
      int separator = siblingRight ? child + 1 : child;
      int32_t siblingNumber = parent->Child(siblingRight ? child + 1 : child - 1);
      // Only looked at first, so that a full sibling is not copied, journalled and stored for
      // nothing.
      const IndexPage* look = edit.Look(siblingNumber);
      if (look == nullptr) return false;
      if (look->count < kMaxEntries) {
        IndexPage* sibling = edit.Get(siblingNumber);
        if (sibling == nullptr) return false;
        // Both pages, the new entry and the separator between them: the overflowing page keeps
        // (n + 64) div 2 of them, the sibling the rest but the new separator.
        int keep = (sibling->count + 64) / 2;
        // With 40 entries in the sibling, keep is 52 and the run has 63 + 1 + 40 = 104 entries.
        // Entry 53 goes up, leaving 52 in this page and 51 in the sibling.
        if (siblingRight) {
          Run run = Joined(over, parent->Entry(separator), *sibling);
          parent->Entry(separator) = SplitRun(run, keep + 1, *page, *sibling, siblingNumber);
        } else {
          Run run = RunOf(*sibling);
          IndexEntry down = parent->Entry(separator);
          // The same relinking as in Joined, done by hand because the right-hand side has 63
          // entries and does not fit an IndexPage.
          down.child = over.leftChild;
          run.Add(down);
          for (int i = 1; i <= over.count; ++i) run.Add(over.At(i));
          // The sibling is on the left here, so the split is counted from the end: of 104 entries
          // with keep 52, entry 52 goes up, 51 stay left and 52 go right.
          int split = run.count - keep;
          parent->Entry(separator) = SplitRun(run, split, *sibling, *page, pageNumber);
        }
        return true;
      }
    }
    // Split: entries 1..31 stay, 32 goes up with the new page as its right child, 33..63 move.
    int32_t newNumber = 0;
    IndexPage* fresh = edit.New(newNumber);
    if (fresh == nullptr) return false;
    IndexEntry up = SplitRun(over, kMinEntries + 1, *page, *fresh, newNumber);
    if (level == 0) {
      int32_t rootNumber = 0;
      IndexPage* root = edit.New(rootNumber);
      if (root == nullptr) return false;
      // The tree gains a level: the old root becomes the left child, and the risen entry already
      // names the new page as its right child.
      root->leftChild = pageNumber;
      root->count = 1;
      root->Entry(1) = up;
      file.Index(index).root = rootNumber;
      return true;
    }
    entry = up;
    // The split page was child i of the parent, so the risen entry becomes entry i + 1 and its new
    // page child i + 1.
    position = path.path[level - 1].position + 1;
    level -= 1;
  }
}

// Balances the underflowing page at path level `level` with its sibling; `merged` tells whether
// the parent lost an entry.
bool Rebalance(TreeEdit& edit, const Cursor& path, int level, bool& merged) {
  merged = false;
  IndexPage* parent = edit.Get(path.path[level - 1].page);
  if (parent == nullptr) return false;
  int child = path.path[level - 1].position;
  bool siblingRight = child < parent->count;
  int separator = siblingRight ? child + 1 : child;
  int32_t leftNumber = parent->Child(separator - 1);
  int32_t rightNumber = parent->Child(separator);
  IndexPage* left = edit.Get(leftNumber);
  if (left == nullptr) return false;
  IndexPage* right = edit.Get(rightNumber);
  if (right == nullptr) return false;
  IndexPage& sibling = siblingRight ? *right : *left;
  // Half of what the sibling has above 30. With 40 entries it gives 5 and both pages end at 35.
  // With 31 it gives none, and the pages merge: 30 + 1 + 31 = 62, exactly a full page.
  int move = (sibling.count - (kMinEntries - 1)) / 2;
  Run run = Joined(RunOf(*left), parent->Entry(separator), *right);
  if (move > 0) {
    // The separator comes down, move - 1 sibling entries follow, the next one goes up.
    int split = siblingRight ? left->count + move + 1 : left->count - move + 1;
    parent->Entry(separator) = SplitRun(run, split, *left, *right, rightNumber);
    return true;
  }
  if (run.count > kMaxEntries) return Fail(kKfShortRead);  // only a corrupt page gets here
  run.Fill(*left, 1, run.count, run.leftChild);
  edit.Free(rightNumber);
  // Takes the link to the freed right page out of the parent together with the separator; the left
  // page keeps its child number.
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

// True with `found` false is a miss, not an error. An empty index gives a path of depth 0. A hit
// may end the path at an inner page, while a miss in a tree with pages runs down to a leaf.
bool Descend(KfFile& file, int index, std::string_view key, int32_t record, Cursor& path,
             bool& found) {
  const Descriptor& d = file.Index(index);
  found = false;
  path.depth = 0;
  int32_t pageNumber = d.root;
  int level = 0;
  while (pageNumber != 0) {
    if (level == kMaxDepth) return TooDeep();
    const IndexPage* page = Cache().Fetch(file, index, pageNumber);
    if (page == nullptr) return false;
    int lo = 1, hi = page->count, mid = 0;
    while (hi >= lo) {
      mid = (lo + hi) / 2;
      int c = CompareEntry(key, record, page->Entry(mid), d.duplicates);
      // Equality moves both bounds, so a hit leaves lo - hi at 2 and a miss at 1.
      if (c <= 0) hi = mid - 1;
      if (c >= 0) lo = mid + 1;
    }
    if (lo - hi == 2) {
      path.path[level] = {pageNumber, mid};
      path.depth = level + 1;
      found = true;
      return true;
    }
    // After a miss, hi is the last entry below the key, or 0, and also the child to follow. For
    // key 25 among 10, 20 and 30 hi is 2: an inner page leads to child 2, and in a leaf the key
    // belongs at position 3.
    path.path[level] = {pageNumber, hi};
    path.depth = ++level;
    pageNumber = page->Child(hi);
  }
  return true;
}

// After a miss, position 0 names no entry, so those levels are dropped until the cursor rests on
// the greatest entry below the key. Depth 0 means that no entry is smaller, and StepForward then
// delivers the first one.
void RestBelow(Cursor& path) {
  while (path.depth > 0 && path.path[path.depth - 1].position == 0) path.depth -= 1;
}

bool InsertEntry(KfFile& file, int index, int32_t record, std::string_view key) {
  Cursor path;
  bool found = false;
  if (!Descend(file, index, key, record, path, found)) return false;
  // Where duplicates are allowed, only the same key with the same record number counts as found.
  if (found) return Fail(kKfKeyExists);
  IndexEntry entry;
  entry.record = record;
  entry.SetKey(key);
  Descriptor& d = file.Index(index);
  if (d.root != 0 && !file.journalMode) {
    // The usual case, a leaf with room, cannot fail half-way: it changes the cached page itself.
    const PathLevel& leaf = path.path[path.depth - 1];
    const IndexPage* look = Cache().Fetch(file, index, leaf.page);
    if (look == nullptr) return false;
    if (look->count < kMaxEntries) {
      IndexPage* page = Cache().Modify(file, index, leaf.page);
      if (page == nullptr) return false;
      InsertAt(*page, leaf.position + 1, entry);
      // No TreeEdit guards this path, so the header is touched only after the last call that can
      // fail.
      d.keyCount += 1;
      d.headerDirty = true;
      return true;
    }
  }
  TreeEdit edit(file, index);
  if (d.root == 0) {
    int32_t rootNumber = 0;
    IndexPage* root = edit.New(rootNumber);
    if (root == nullptr) return false;
    root->count = 1;
    root->Entry(1) = entry;
    d.root = rootNumber;
  } else {
    int leaf = path.depth - 1;
    if (!InsertUp(edit, file, index, path, leaf, path.path[leaf].position + 1, entry))
      return false;
  }
  d.keyCount += 1;
  return edit.Commit();
}

// The record number selects the entry only in an index with duplicates; elsewhere the key alone
// decides, whatever record is passed.
bool RemoveEntry(KfFile& file, int index, int32_t record, std::string_view key) {
  Cursor path;
  bool found = false;
  if (!Descend(file, index, key, record, path, found)) return false;
  if (!found) return Fail(kKfDeleteKeyNotFound);
  Descriptor& d = file.Index(index);
  int level = path.depth - 1;
  if (!file.journalMode) {
    // A leaf that keeps enough entries (or a root leaf that keeps one) changes in place.
    const IndexPage* look = Cache().Fetch(file, index, path.path[level].page);
    if (look == nullptr) return false;
    bool root = level == 0;
    // A non-root leaf needs 32 entries to lose one and still hold 31. The last entry of a root
    // leaf goes the long way, because its page must be freed and the root set to 0.
    if (look->IsLeaf() && (root ? look->count > 1 : look->count > kMinEntries)) {
      IndexPage* page = Cache().Modify(file, index, path.path[level].page);
      if (page == nullptr) return false;
      RemoveAt(*page, path.path[level].position);
      d.keyCount -= 1;
      d.headerDirty = true;
      return true;
    }
  }
  TreeEdit edit(file, index);
  IndexPage* page = edit.Get(path.path[level].page);
  if (page == nullptr) return false;
  int position = path.path[level].position;
  if (page->IsLeaf()) {
    RemoveAt(*page, position);
  } else {
    // The entry gives way to its predecessor, the last entry of the rightmost leaf on its left.
    path.path[level].position = position - 1;
    int32_t child = page->Child(position - 1);
    IndexPage* leaf = nullptr;
    for (;;) {
      if (++level == kMaxDepth) return TooDeep();
      const IndexPage* look = edit.Look(child);
      if (look == nullptr) return false;
      path.path[level] = {child, look->count};
      if (look->IsLeaf()) break;
      child = look->Child(look->count);
    }
    leaf = edit.Get(child);
    if (leaf == nullptr) return false;
    const IndexEntry& predecessor = leaf->Entry(leaf->count);
    IndexEntry& replaced = page->Entry(position);
    // The child link is left out on purpose: the replaced entry still has the same subtree on its
    // right. The copy must precede RemoveAt, which clears the slot that `predecessor` refers to.
    replaced.record = predecessor.record;
    replaced.keyLength = predecessor.keyLength;
    replaced.key = predecessor.key;
    RemoveAt(*leaf, leaf->count);
  }
  // Works up from the leaf. Borrowing leaves the parent's count alone and ends the loop; a merge
  // costs the parent an entry, so the parent is checked next. The root may go below the minimum.
  for (; level > 0; --level) {
    IndexPage* current = edit.Get(path.path[level].page);
    if (current == nullptr) return false;
    if (current->count >= kMinEntries) break;
    bool merged = false;
    if (!Rebalance(edit, path, level, merged)) return false;
    if (!merged) break;
  }
  const IndexPage* root = edit.Look(d.root);
  if (root == nullptr) return false;
  // Merging the two children of a one-entry root leaves it empty, and the merged page takes over.
  // For an empty leaf the left child is 0, which marks the index as empty. The link is read before
  // Free destroys the copy.
  if (root->count == 0) {
    int32_t old = d.root;
    d.root = root->leftChild;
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
    const IndexPage* page = Cache().Fetch(file, index, pageNumber);
    if (page == nullptr) return false;
    if (page->IsLeaf()) {
      cursor.path[level] = {pageNumber, 1};
      cursor.depth = level + 1;
      entry = page->Entry(1);
      return true;
    }
    // Position 0 records that the left child was taken, so a later climb by StepForward finds
    // entry 1 of this page next.
    cursor.path[level] = {pageNumber, 0};
    pageNumber = page->leftChild;
    ++level;
  }
}

bool DescendRightmost(KfFile& file, int index, int32_t pageNumber, int level, Cursor& cursor,
                      IndexEntry& entry) {
  for (;;) {
    if (level >= kMaxDepth) return TooDeep();
    const IndexPage* page = Cache().Fetch(file, index, pageNumber);
    if (page == nullptr) return false;
    // In an inner page this is the number of the last child, so StepForward passes over the level
    // when it climbs, having nothing left there.
    cursor.path[level] = {pageNumber, page->count};
    if (page->IsLeaf()) {
      cursor.depth = level + 1;
      entry = page->Entry(page->count);
      return true;
    }
    pageNumber = page->Child(page->count);
    ++level;
  }
}

// The page of cursor level `level`, with its position checked against the page.
const IndexPage* LevelPage(KfFile& file, int index, const Cursor& cursor, int level) {
  const IndexPage* page = Cache().Fetch(file, index, cursor.path[level].page);
  if (page == nullptr) return nullptr;
  int position = cursor.path[level].position;
  // A cursor stores only page numbers and positions, and the page may have shrunk since. Position
  // 0 is accepted because inner levels use it for the left child.
  if (position < 0 || position > page->count) {
    Fail(kKfShortRead);
    return nullptr;
  }
  return page;
}

}  // namespace

// Depth 0 stands for both ends: from there the step goes to the first entry, and stepping past the
// last entry returns to it with `moved` false. The end is therefore not an error, and another call
// starts over.
bool StepForward(KfFile& file, int index, Cursor& cursor, IndexEntry& entry, bool& moved) {
  moved = true;
  if (cursor.depth == 0) {
    int32_t root = file.Index(index).root;
    if (root == 0) { moved = false; return true; }
    return DescendLeftmost(file, index, root, 0, cursor, entry);
  }
  int level = cursor.depth - 1;
  const IndexPage* page = LevelPage(file, index, cursor, level);
  if (page == nullptr) return false;
  int position = cursor.path[level].position;
  // The cursor rests on an inner entry, so its successor is the smallest key in the subtree to its
  // right.
  if (!page->IsLeaf() && position >= 1)
    return DescendLeftmost(file, index, page->Child(position), level + 1, cursor, entry);
  if (position < page->count) {
    cursor.path[level].position = position + 1;
    entry = page->Entry(position + 1);
    return true;
  }
  while (level > 0) {
    --level;
    const IndexPage* upper = LevelPage(file, index, cursor, level);
    if (upper == nullptr) return false;
    // The position here is the child just finished; the entry after it, if there is one, is next
    // in order. After child 2 comes entry 3.
    if (cursor.path[level].position < upper->count) {
      cursor.path[level].position += 1;
      cursor.depth = level + 1;
      entry = upper->Entry(cursor.path[level].position);
      return true;
    }
  }
  cursor.depth = 0;
  moved = false;
  return true;
}

// The mirror of StepForward: from depth 0 it goes to the last entry, and stepping before the first
// returns to depth 0.
bool StepBack(KfFile& file, int index, Cursor& cursor, IndexEntry& entry, bool& moved) {
  moved = true;
  if (cursor.depth == 0) {
    int32_t root = file.Index(index).root;
    if (root == 0) { moved = false; return true; }
    return DescendRightmost(file, index, root, 0, cursor, entry);
  }
  int level = cursor.depth - 1;
  const IndexPage* page = LevelPage(file, index, cursor, level);
  if (page == nullptr) return false;
  int position = cursor.path[level].position;
  if (!page->IsLeaf() && position >= 1) {
    // The predecessor lies at the right edge of the subtree left of this entry, so the path must
    // name that child before the descent.
    cursor.path[level].position = position - 1;
    return DescendRightmost(file, index, page->Child(position - 1), level + 1, cursor, entry);
  }
  if (position > 1) {
    cursor.path[level].position = position - 1;
    entry = page->Entry(position - 1);
    return true;
  }
  while (level > 0) {
    --level;
    const IndexPage* upper = LevelPage(file, index, cursor, level);
    if (upper == nullptr) return false;
    // Coming up from child i, the preceding entry is entry i itself, so the position stays. Child
    // 0 has no entry before it on this page, and the climb goes on.
    if (cursor.path[level].position >= 1) {
      cursor.depth = level + 1;
      entry = upper->Entry(cursor.path[level].position);
      return true;
    }
  }
  cursor.depth = 0;
  moved = false;
  return true;
}

// Needs a cursor of depth 1 or more. Position 0, as a missed search can leave it, names no entry
// and fails; RestBelow moves such a cursor to an entry if a smaller one exists.
bool EntryAt(KfFile& file, int index, const Cursor& cursor, IndexEntry& entry) {
  const IndexPage* page = LevelPage(file, index, cursor, cursor.depth - 1);
  if (page == nullptr) return false;
  int position = cursor.path[cursor.depth - 1].position;
  if (position < 1) return Fail(kKfShortRead);
  entry = page->Entry(position);
  return true;
}

}  // namespace kirva::keyed
