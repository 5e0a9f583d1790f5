/*
 * Keeps several ordered indexes of fixed-size entries in 2048-byte pages, each index a B-tree
 * whose leaves form a doubly linked chain. Searches look at pages in place through a small cache
 * of page buffers; changes decode a page into a Node, edit it and encode it back. The indexes
 * share the cache, the page counter and the device, while each has its own root and cursor. Find
 * sets the cursor, which stepping and deletion then need; an insert drops it. Changed pages reach
 * the device when their buffer is reused or at Close, which also rewrites page 0 with the final
 * roots.
 */
#include "convert/storage/temporary_index/temporary_btree.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <vector>

namespace kirva::storage {
namespace {

using Page = std::array<std::uint8_t, kTempPageSize>;

// Neither kind is 0, so a page that reads as all zeros fails the kind checks and is reported as
// corrupt.
constexpr std::uint8_t kLeaf = 1;
constexpr std::uint8_t kInner = 2;
// Byte counts of the fixed fields: 1 + 2 + 4 + 4 = 11 for a leaf, 1 + 2 + 4 = 7 for an inner page,
// 4 + 4 + 2 = 10 for page 0.
constexpr int kLeafHeader = 11;   // kind, count, next, previous
constexpr int kInnerHeader = 7;   // kind, count, first child
constexpr int kFileHeader = 10;   // marker, page count, index count
constexpr std::uint8_t kMarker[4] = {'K', 'T', 'I', 'X'};

// Numbers are stored low byte first whatever the host's order: bytes 01 02 00 00 read as 513. The
// casts come before the shifts because a byte would otherwise widen to a signed int, and a shift
// by 24 could reach its sign bit.
std::uint32_t ReadU32(const Page& page, int at) {
  return static_cast<std::uint32_t>(page[at]) | static_cast<std::uint32_t>(page[at + 1]) << 8 |
         static_cast<std::uint32_t>(page[at + 2]) << 16 | static_cast<std::uint32_t>(page[at + 3]) << 24;
}
void WriteU32(Page& page, int at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) page[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}
std::uint16_t ReadU16(const Page& page, int at) {
  return static_cast<std::uint16_t>(page[at] | page[at + 1] << 8);
}
void WriteU16(Page& page, int at, std::uint16_t value) {
  page[at] = static_cast<std::uint8_t>(value);
  page[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// A page decoded: its entries side by side, and for an inner page its count + 1 children.
struct Node {
  std::uint8_t kind = kLeaf;
  // Holds no separate count: the number of entries is this size divided by the index's entry size,
  // so it must stay a whole multiple of it.
  std::vector<std::uint8_t> entries;
  std::vector<std::uint32_t> children;
  // Leaf links; 0 means no neighbour, which is unambiguous because page 0 is the file header.
  std::uint32_t next = 0;
  std::uint32_t previous = 0;
};

// A position by leaf page and slot rather than by entry value, so a change that shifts entries
// must adjust the cursor or invalidate it.
struct Cursor {
  bool valid = false;
  std::uint32_t leaf = 0;
  int slot = -1;  // the entry the cursor is on; -1 = before the leaf's first entry
};

}  // namespace

struct TemporaryBTree::Impl {
  struct Buffer {
    std::uint32_t page = 0;
    // Set when the bytes differ from the device's copy; such a buffer has to be written out before
    // it takes another page.
    bool dirty = false;
    // Clock value of the last fetch, which picks the buffer to reuse. 0 marks a buffer that holds
    // no page.
    std::uint64_t used = 0;
    // The index whose rules the bytes passed as they stand (-1: not checked since they last
    // changed). Page numbers only grow, so a page that passed stays sound until it changes.
    int checked_for = -1;
    Page bytes{};
  };

  std::unique_ptr<PageDevice> device;
  std::vector<TreeIndexLayout> layouts;
  // Root page of each index, 0 while nothing has been inserted into it.
  std::vector<std::uint32_t> roots;
  std::vector<Cursor> cursors;
  // Also the next page number to hand out. It starts at 1 because page 0 is the header.
  std::uint32_t page_count = 1;
  // A deque, so that adding a buffer at the end leaves the existing ones where they are in memory.
  std::deque<Buffer> buffers;  // grows up to `capacity` as pages are touched
  std::size_t capacity = 1;
  // cached[page]: the buffer holding the page, kNotCached when none. Page numbers are dense (each
  // new page is the next number), so a table by number finds a buffer without hashing.
  static constexpr std::size_t kNotCached = ~std::size_t{0};
  std::vector<std::size_t> cached;
  std::uint64_t clock = 0;
  bool closed = false;

  int EntrySize(int index) const { return layouts[index].key_length + layouts[index].data_length; }
  // With 12-byte entries in a 2048-byte page a leaf holds (2048 - 11) / 12 = 169 entries.
  int LeafCapacity(int index) const { return (kTempPageSize - kLeafHeader) / EntrySize(index); }
  // Each entry carries the 4-byte number of its right child, so 12-byte entries give (2048 - 7) /
  // 16 = 127 per inner page.
  int InnerCapacity(int index) const { return (kTempPageSize - kInnerHeader) / (EntrySize(index) + 4); }

  // Orders by key first and by data among equal keys. Two entries with the same key but different
  // data are therefore distinct and can both be stored.
  int Compare(int index, ConstEntryBytes a, ConstEntryBytes b) const {
    const TreeIndexLayout& layout = layouts[index];
    int c = layout.key_compare(a.first(layout.key_length), b.first(layout.key_length));
    if (c != 0) return c;
    return layout.data_compare(a.subspan(layout.key_length, layout.data_length), b.subspan(layout.key_length, layout.data_length));
  }

  // --- page cache ---

  Buffer* Fetch(std::uint32_t page, bool read_from_device) {
    // Advanced before use, so a filled buffer has a nonzero `used` and 0 stays free to mean empty.
    ++clock;
    if (page < cached.size() && cached[page] != kNotCached) {
      Buffer& buffer = buffers[cached[page]];
      buffer.used = clock;
      return &buffer;
    }
    std::size_t slot = 0;
    if (buffers.size() < capacity) {
      slot = buffers.size();
      buffers.emplace_back();
    } else {
      // All buffers exist, so the one fetched longest ago is taken. An empty one has `used` 0 and
      // wins at once.
      for (std::size_t i = 1; i < buffers.size(); ++i) {
        if (buffers[i].used < buffers[slot].used) slot = i;
      }
    }
    Buffer& buffer = buffers[slot];
    if (buffer.used != 0) {
      // If the write fails, the old page stays cached and dirty, so its changes are not lost from
      // memory.
      if (buffer.dirty && !device->WritePage(buffer.page, buffer.bytes)) return nullptr;
      // The old page's table entry must go before the buffer changes hands, or a later fetch of
      // that page would be given another page's bytes.
      cached[buffer.page] = kNotCached;
    }
    buffer.page = page;
    buffer.dirty = false;
    buffer.used = clock;
    buffer.checked_for = -1;
    if (read_from_device) {
      if (!device->ReadPage(page, buffer.bytes)) {
        // The buffer's contents are now undefined, so it is marked empty. The page has not been
        // entered in `cached` yet, so the next fetch reads the device again.
        buffer.used = 0;
        return nullptr;
      }
    } else {
      // The caller is about to fill the whole page, so reading its old contents would be wasted
      // work.
      buffer.bytes.fill(0);
    }
    if (page >= cached.size()) cached.resize(static_cast<std::size_t>(page) + 1, kNotCached);
    cached[page] = slot;
    return &buffer;
  }

  // Writes the dirty buffers, then the header. The header goes straight to the device, since page
  // 0 is not held in the cache. A failure stops at once and leaves the remaining buffers dirty.
  bool FlushAll() {
    for (Buffer& buffer : buffers) {
      if (buffer.used != 0 && buffer.dirty) {
        if (!device->WritePage(buffer.page, buffer.bytes)) return false;
        buffer.dirty = false;
      }
    }
    Page header{};
    std::memcpy(header.data(), kMarker, 4);
    WriteU32(header, 4, page_count);
    WriteU16(header, 8, static_cast<std::uint16_t>(roots.size()));
    for (std::size_t i = 0; i < roots.size(); ++i) WriteU32(header, kFileHeader + 4 * static_cast<int>(i), roots[i]);
    return device->WritePage(0, header);
  }

  // --- nodes ---

  TreeResult ReadNode(int index, std::uint32_t page, Node& node) {
    // Page 0 is the header and numbers from `page_count` on have not been handed out, so neither
    // can be a node.
    if (page == 0 || page >= page_count) return TreeResult::kCorrupt;
    // Decoded straight from the cache buffer, which stays put until the next fetch.
    Buffer* buffer = Fetch(page, true);
    if (buffer == nullptr) return TreeResult::kIoError;
    const Page& bytes = buffer->bytes;
    const int size = EntrySize(index);
    node.kind = bytes[0];
    int count = ReadU16(bytes, 1);
    if (node.kind == kLeaf) {
      // Checked before the copy below, which would otherwise run past the end of the page on a
      // damaged count.
      if (count > LeafCapacity(index)) return TreeResult::kCorrupt;
      node.next = ReadU32(bytes, 3);
      node.previous = ReadU32(bytes, 7);
      if (node.next >= page_count || node.previous >= page_count) return TreeResult::kCorrupt;
      node.entries.assign(bytes.begin() + kLeafHeader, bytes.begin() + kLeafHeader + count * size);
      node.children.clear();
      return TreeResult::kOk;
    }
    // An inner page needs at least one entry, which gives it two children; a leaf may be empty, as
    // deletion can leave it so.
    if (node.kind != kInner || count < 1 || count > InnerCapacity(index)) return TreeResult::kCorrupt;
    node.entries.resize(static_cast<std::size_t>(count) * size);
    node.children.resize(static_cast<std::size_t>(count) + 1);
    node.children[0] = ReadU32(bytes, 3);
    for (int i = 0; i < count; ++i) {
      // Entry and right child alternate after the first child: with 12-byte entries, entry 2
      // starts at 7 + 2 * 16 = 39 and its child number at 51.
      int at = kInnerHeader + i * (size + 4);
      std::copy_n(bytes.begin() + at, size, node.entries.begin() + static_cast<std::ptrdiff_t>(i) * size);
      node.children[i + 1] = ReadU32(bytes, at + size);
    }
    for (std::uint32_t child : node.children) {
      if (child == 0 || child >= page_count) return TreeResult::kCorrupt;
    }
    return TreeResult::kOk;
  }

  // Replaces the whole page in the cache and marks it dirty; the device sees it later. The caller
  // must have kept the node within the index's capacity, as nothing here checks that it fits.
  TreeResult WriteNode(int index, std::uint32_t page, const Node& node) {
    const int size = EntrySize(index);
    const int count = static_cast<int>(node.entries.size()) / size;
    // Encoded straight into the page's cache buffer, which is the page from now on.
    Buffer* buffer = Fetch(page, false);
    if (buffer == nullptr) return TreeResult::kIoError;
    buffer->dirty = true;
    // The bytes are about to change, so an earlier pass of the checks no longer counts.
    buffer->checked_for = -1;
    Page& bytes = buffer->bytes;
    bytes.fill(0);
    bytes[0] = node.kind;
    WriteU16(bytes, 1, static_cast<std::uint16_t>(count));
    if (node.kind == kLeaf) {
      WriteU32(bytes, 3, node.next);
      WriteU32(bytes, 7, node.previous);
      std::copy(node.entries.begin(), node.entries.end(), bytes.begin() + kLeafHeader);
    } else {
      WriteU32(bytes, 3, node.children[0]);
      for (int i = 0; i < count; ++i) {
        int at = kInnerHeader + i * (size + 4);
        std::copy_n(node.entries.begin() + i * size, size, bytes.begin() + at);
        WriteU32(bytes, at + size, node.children[i + 1]);
      }
    }
    return TreeResult::kOk;
  }

  ConstEntryBytes EntryAt(int index, const Node& node, int i) const {
    return ConstEntryBytes(node.entries).subspan(static_cast<std::size_t>(i) * EntrySize(index), EntrySize(index));
  }
  int Count(int index, const Node& node) const { return static_cast<int>(node.entries.size()) / EntrySize(index); }

  // First position whose entry is not below (or, with `above`, is above) the given entry.
  int Bound(int index, const Node& node, ConstEntryBytes entry, bool above) const {
    // Binary search over [lo, hi). For entries 10, 20, 30 and a wanted 20 the result is 1, or 2
    // with `above`; for 35 it is 3, the count.
    int lo = 0;
    int hi = Count(index, node);
    while (lo < hi) {
      int mid = (lo + hi) / 2;
      int c = Compare(index, EntryAt(index, node, mid), entry);
      if (c < 0 || (above && c == 0)) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    return lo;
  }

  // Descends to the leaf where `entry` belongs; `path` receives (inner page, child position).
  TreeResult Descend(int index, ConstEntryBytes entry, std::vector<std::pair<std::uint32_t, int>>* path,
                     std::uint32_t& leaf, Node& node) {
    std::uint32_t page = roots[index];
    PageView view;  // the inner pages are only looked at; the leaf is decoded
    // A sound path visits no page twice, so more steps than there are pages means the child links
    // form a loop.
    for (std::uint32_t depth = 0; depth < page_count; ++depth) {
      TreeResult result = ViewPage(index, page, view);
      if (result != TreeResult::kOk) return result;
      if (view.kind == kLeaf) {
        leaf = page;
        return ReadNode(index, page, node);
      }
      // An entry equal to a separator goes right, because a leaf split copies the right leaf's
      // first entry up as the separator.
      int child = ViewBound(index, view, entry, true);
      // Recorded from the root down, so that InsertSeparator can take the parents from the back,
      // lowest first.
      if (path != nullptr) path->emplace_back(page, child);
      page = ViewChild(index, view, child);
    }
    return TreeResult::kCorrupt;
  }

  // Hands out a number without touching the cache or the device. Numbers are not reused, which
  // keeps links that were once in range in range.
  std::uint32_t AllocatePage() { return page_count++; }

  // Adds an entry in order, splitting the leaf when it overflows and passing the new separator to
  // InsertSeparator. An entry equal in key and data is refused with kDuplicate and leaves the
  // pages unchanged.
  TreeResult Insert(int index, ConstEntryBytes entry) {
    // Inserting can shift slots or move entries to another leaf, so the cursor is dropped, even
    // when the entry turns out to be a duplicate.
    cursors[index].valid = false;
    const int size = EntrySize(index);
    if (roots[index] == 0) {
      Node leaf;
      leaf.entries.assign(entry.begin(), entry.end());
      std::uint32_t page = AllocatePage();
      roots[index] = page;
      return WriteNode(index, page, leaf);
    }
    std::vector<std::pair<std::uint32_t, int>> path;
    std::uint32_t leaf_page = 0;
    Node node;
    TreeResult result = Descend(index, entry, &path, leaf_page, node);
    if (result != TreeResult::kOk) return result;
    int position = Bound(index, node, entry, false);
    if (position < Count(index, node) && Compare(index, EntryAt(index, node, position), entry) == 0) {
      return TreeResult::kDuplicate;
    }
    node.entries.insert(node.entries.begin() + position * size, entry.begin(), entry.end());
    // The node may hold one entry too many in memory, but it must not be written in that state.
    if (Count(index, node) <= LeafCapacity(index)) return WriteNode(index, leaf_page, node);

    // Split the leaf in two halves and link the new right half in.
    int keep = Count(index, node) / 2;
    Node right;
    right.kind = kLeaf;
    right.entries.assign(node.entries.begin() + keep * size, node.entries.end());
    node.entries.resize(static_cast<std::size_t>(keep) * size);
    std::uint32_t right_page = AllocatePage();
    right.next = node.next;
    right.previous = leaf_page;
    // The old right neighbour must point back to the new leaf, or a backward walk would skip the
    // entries just moved there.
    if (node.next != 0) {
      Node after;
      result = ReadNode(index, node.next, after);
      if (result != TreeResult::kOk) return result;
      after.previous = right_page;
      result = WriteNode(index, node.next, after);
      if (result != TreeResult::kOk) return result;
    }
    node.next = right_page;
    // Copied, not moved: the entry stays in the right leaf, since searches take their results from
    // leaves.
    std::vector<std::uint8_t> separator(right.entries.begin(), right.entries.begin() + size);
    if ((result = WriteNode(index, leaf_page, node)) != TreeResult::kOk) return result;
    if ((result = WriteNode(index, right_page, right)) != TreeResult::kOk) return result;
    return InsertSeparator(index, path, leaf_page, separator, right_page);
  }

  // Puts (separator, right child) into the parents, splitting inner pages as they fill.
  TreeResult InsertSeparator(int index, std::vector<std::pair<std::uint32_t, int>>& path, std::uint32_t left_page,
                             std::vector<std::uint8_t> separator, std::uint32_t right_page) {
    const int size = EntrySize(index);
    while (!path.empty()) {
      // `child` is the position the descent took in this parent, so it tells where the split page
      // stands among the children.
      auto [page, child] = path.back();
      path.pop_back();
      Node parent;
      TreeResult result = ReadNode(index, page, parent);
      if (result != TreeResult::kOk) return result;
      // Entries [D, M] with children [2, 3, 5], where page 3 split at H into 3 and 9, become [D,
      // H, M] with [2, 3, 9, 5]. The new child goes one place after the old one, to the right of
      // its separator.
      parent.entries.insert(parent.entries.begin() + child * size, separator.begin(), separator.end());
      parent.children.insert(parent.children.begin() + child + 1, right_page);
      int count = Count(index, parent);
      if (count <= InnerCapacity(index)) return WriteNode(index, page, parent);
      // The middle entry moves up and stays in neither half, unlike in a leaf split. With 128
      // entries and 129 children, entry 64 goes up, the left page keeps 64 entries and 65
      // children, and the right gets 63 and 64.
      int middle = count / 2;
      Node right;
      right.kind = kInner;
      // Taken before the resize below cuts the middle entry off.
      separator.assign(parent.entries.begin() + middle * size, parent.entries.begin() + (middle + 1) * size);
      right.entries.assign(parent.entries.begin() + (middle + 1) * size, parent.entries.end());
      right.children.assign(parent.children.begin() + middle + 1, parent.children.end());
      parent.entries.resize(static_cast<std::size_t>(middle) * size);
      parent.children.resize(middle + 1);
      right_page = AllocatePage();
      if ((result = WriteNode(index, page, parent)) != TreeResult::kOk) return result;
      if ((result = WriteNode(index, right_page, right)) != TreeResult::kOk) return result;
      // Needed if this was the root: the new root then takes this page as its first child.
      left_page = page;
    }
    // The path is used up, so the old root itself was split. The tree grows at the top, which
    // keeps all leaves at the same depth.
    Node root;
    root.kind = kInner;
    root.entries = separator;
    root.children = {left_page, right_page};
    std::uint32_t root_page = AllocatePage();
    roots[index] = root_page;
    return WriteNode(index, root_page, root);
  }

  // A page looked at in its cache buffer, for the searches that only read: valid until the next
  // fetch. It passes the same checks as a decoded node.
  struct PageView {
    // Points into a cache buffer and owns nothing. A later fetch may put another page there, so
    // anything needed for longer must be copied out first.
    const Page* bytes = nullptr;
    std::uint8_t kind = kLeaf;
    int count = 0;
    std::uint32_t next = 0;
    std::uint32_t previous = 0;
  };

  // Checks a page once per index and remembers the pass in the buffer, so repeated searches skip
  // the child loop. The view's fields are filled in before that shortcut, since they are needed
  // either way.
  TreeResult ViewPage(int index, std::uint32_t page, PageView& view) {
    if (page == 0 || page >= page_count) return TreeResult::kCorrupt;
    Buffer* buffer = Fetch(page, true);
    if (buffer == nullptr) return TreeResult::kIoError;
    view.bytes = &buffer->bytes;
    view.kind = buffer->bytes[0];
    view.count = ReadU16(buffer->bytes, 1);
    // Compared with this index and not just with -1, because the capacity limits depend on the
    // index's entry size.
    const bool checked = buffer->checked_for == index;
    if (view.kind == kLeaf) {
      view.next = ReadU32(buffer->bytes, 3);
      view.previous = ReadU32(buffer->bytes, 7);
      if (checked) return TreeResult::kOk;
      if (view.count > LeafCapacity(index)) return TreeResult::kCorrupt;
      if (view.next >= page_count || view.previous >= page_count) return TreeResult::kCorrupt;
      buffer->checked_for = index;
      return TreeResult::kOk;
    }
    if (checked) return TreeResult::kOk;
    if (view.kind != kInner || view.count < 1 || view.count > InnerCapacity(index)) return TreeResult::kCorrupt;
    // Runs after the count check, which keeps the child positions read here within the page.
    for (int i = 0; i <= view.count; ++i) {
      std::uint32_t child = ViewChild(index, view, i);
      if (child == 0 || child >= page_count) return TreeResult::kCorrupt;
    }
    buffer->checked_for = index;
    return TreeResult::kOk;
  }
  ConstEntryBytes ViewEntry(int index, const PageView& view, int i) const {
    const int size = EntrySize(index);
    // For 12-byte entries, entry 2 is at 11 + 24 = 35 in a leaf and at 7 + 32 = 39 in an inner
    // page.
    const int at = view.kind == kLeaf ? kLeafHeader + i * size : kInnerHeader + i * (size + 4);
    return ConstEntryBytes(view.bytes->data() + at, static_cast<std::size_t>(size));
  }
  // Child i of an inner page: 0 the first child, i the right child of entry i - 1.
  std::uint32_t ViewChild(int index, const PageView& view, int i) const {
    if (i == 0) return ReadU32(*view.bytes, 3);
    return ReadU32(*view.bytes, kInnerHeader + (i - 1) * (EntrySize(index) + 4) + EntrySize(index));
  }
  // The same search as Bound, but on the cached bytes, which saves decoding the page. It does not
  // fetch, so the view stays valid throughout.
  int ViewBound(int index, const PageView& view, ConstEntryBytes entry, bool above) const {
    int lo = 0;
    int hi = view.count;
    while (lo < hi) {
      int mid = (lo + hi) / 2;
      int c = Compare(index, ViewEntry(index, view, mid), entry);
      if (c < 0 || (above && c == 0)) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    return lo;
  }

  // Moves the cursor one entry on (forward or back), passing over empty leaves.
  TreeResult Step(int index, bool forward, EntryBytes entry) {
    // Find ends here too: it puts the cursor one place short of the wanted entry and lets this
    // step cross into the next leaf when needed. A failure or running off either end invalidates
    // the cursor, so a further step returns kNoPosition.
    Cursor& cursor = cursors[index];
    if (!cursor.valid) return TreeResult::kNoPosition;
    PageView node;
    std::uint32_t page = cursor.leaf;
    int slot = forward ? cursor.slot + 1 : cursor.slot - 1;
    // Bounds the walk, so that leaf links forming a loop end in kCorrupt instead of an endless
    // search.
    for (std::uint32_t hops = 0; hops <= page_count; ++hops) {
      TreeResult result = ViewPage(index, page, node);
      if (result == TreeResult::kOk && node.kind != kLeaf) result = TreeResult::kCorrupt;
      if (result != TreeResult::kOk) {
        cursor.valid = false;
        return result;
      }
      int count = node.count;
      // Brings a slot past the end down to the last entry. In an empty leaf it becomes -1, and the
      // walk goes on to the previous leaf.
      if (!forward && slot >= count) slot = count - 1;
      if (slot >= 0 && slot < count) {
        ConstEntryBytes found = ViewEntry(index, node, slot);
        std::copy(found.begin(), found.end(), entry.begin());
        cursor.leaf = page;
        cursor.slot = slot;
        return TreeResult::kOk;
      }
      page = forward ? node.next : node.previous;
      if (page == 0) {
        cursor.valid = false;
        return TreeResult::kNotFound;
      }
      // Going back, the new leaf's count is not known yet, so a number larger than any leaf's
      // count is used and cut down above.
      slot = forward ? 0 : kTempPageSize;  // the new leaf's first or last entry
    }
    cursor.valid = false;
    return TreeResult::kCorrupt;
  }

  // Positions the cursor by relation and copies the entry found into `entry`. The cursor is
  // invalidated first, so a search that fails leaves no old position behind.
  TreeResult Find(int index, Relation relation, EntryBytes entry) {
    Cursor& cursor = cursors[index];
    cursor.valid = false;
    if (roots[index] == 0) return TreeResult::kNotFound;
    // The entry asked for, kept apart from `entry`, which receives the one found; on the stack
    // for the short entries of every table in use.
    std::array<std::uint8_t, 32> held{};
    std::vector<std::uint8_t> longer;
    std::span<std::uint8_t> wanted(held.data(), entry.size());
    if (entry.size() > held.size()) {
      longer.assign(entry.begin(), entry.end());
      wanted = longer;
    } else {
      std::copy(entry.begin(), entry.end(), held.begin());
    }
    PageView node;
    TreeResult result;
    std::uint32_t page = roots[index];
    if (relation == Relation::kFirst || relation == Relation::kLast) {
      for (std::uint32_t depth = 0;; ++depth) {
        if (depth > page_count) return TreeResult::kCorrupt;
        if ((result = ViewPage(index, page, node)) != TreeResult::kOk) return result;
        if (node.kind == kLeaf) break;
        page = ViewChild(index, node, relation == Relation::kFirst ? 0 : node.count);
      }
      // Stands just outside the outermost leaf. Stepping inward gives its first or last entry, or
      // moves on if deletions have emptied that leaf.
      cursor = {true, page, relation == Relation::kFirst ? -1 : node.count};
      return Step(index, relation == Relation::kFirst, entry);
    }
    // The descent to the leaf where the entry belongs.
    std::uint32_t leaf = 0;
    for (std::uint32_t depth = 0; leaf == 0; ++depth) {
      if (depth >= page_count) return TreeResult::kCorrupt;
      if ((result = ViewPage(index, page, node)) != TreeResult::kOk) return result;
      if (node.kind == kLeaf) {
        leaf = page;
      } else {
        page = ViewChild(index, node, ViewBound(index, node, wanted, true));
      }
    }
    // Decides on which side of an equal entry the position falls. kAbove has to start past it, and
    // kAtMost, which steps back, has to start past it to land on it.
    bool above = relation == Relation::kAbove || relation == Relation::kAtMost;
    int position = ViewBound(index, node, wanted, above);
    bool forward = relation == Relation::kEqual || relation == Relation::kAtLeast || relation == Relation::kAbove;
    // Leaves the cursor one place short in the direction of the step. With 10, 20, 30 and a wanted
    // 20, kAtLeast has position 1, starts at 0 and steps to 20; kAtMost has position 2 and steps
    // back to 20. With 25 both have position 2 and reach 30 and 20.
    cursor = {true, leaf, forward ? position - 1 : position};
    result = Step(index, forward, entry);
    // The step gives the first entry not below the wanted one, which may be a larger one. In that
    // case the caller's bytes are restored, as the step has overwritten them.
    if (result == TreeResult::kOk && relation == Relation::kEqual && Compare(index, entry, wanted) != 0) {
      std::copy(wanted.begin(), wanted.end(), entry.begin());
      cursor.valid = false;
      return TreeResult::kNotFound;
    }
    return result;
  }

  // Removes the entry under the cursor from its leaf. Pages are not merged and separators stay as
  // they are: a separator still divides the ranges correctly when its entry is gone, and an
  // emptied leaf stays in the chain for later inserts.
  TreeResult DeleteCurrent(int index) {
    Cursor& cursor = cursors[index];
    if (!cursor.valid) return TreeResult::kNoPosition;
    Node node;
    TreeResult result = ReadNode(index, cursor.leaf, node);
    if (result != TreeResult::kOk) return result;
    if (node.kind != kLeaf || cursor.slot < 0 || cursor.slot >= Count(index, node)) return TreeResult::kNoPosition;
    const int size = EntrySize(index);
    node.entries.erase(node.entries.begin() + cursor.slot * size, node.entries.begin() + (cursor.slot + 1) * size);
    // The following entry has slid into the freed slot, so the cursor moves back one for Next to
    // reach it: after deleting slot 3 it stands at 2, and Next reads slot 3.
    cursor.slot -= 1;
    return WriteNode(index, cursor.leaf, node);
  }
};

TemporaryBTree::TemporaryBTree(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

TemporaryBTree::~TemporaryBTree() {
  // The result is dropped here, so a caller that must know whether the last writes succeeded has
  // to call Close itself.
  if (!impl_->closed) Close();
}

std::unique_ptr<TemporaryBTree> TemporaryBTree::Create(std::unique_ptr<PageDevice> device,
                                                       std::vector<TreeIndexLayout> indexes, int buffers) {
  if (device == nullptr || buffers < 1 || indexes.empty()) return nullptr;
  // The roots must fit in page 0: with 2048 bytes, (2048 - 10) / 4 allows up to 509 indexes.
  if (kFileHeader + 4 * indexes.size() > kTempPageSize) return nullptr;
  for (const TreeIndexLayout& layout : indexes) {
    int size = layout.key_length + layout.data_length;
    // Three entries must fit in an inner page, which limits an entry to 676 bytes in a 2048-byte
    // page. Splitting an overfull page of four then leaves two and one, so both halves meet the
    // minimum of one entry.
    if (layout.key_compare == nullptr || layout.data_compare == nullptr || layout.key_length < 0 ||
        layout.data_length < 0 || size < 1 || (kTempPageSize - kInnerHeader) / (size + 4) < 3) {
      return nullptr;
    }
  }
  auto impl = std::make_unique<Impl>();
  impl->device = std::move(device);
  impl->layouts = std::move(indexes);
  impl->roots.assign(impl->layouts.size(), 0);
  impl->cursors.assign(impl->layouts.size(), Cursor{});
  impl->capacity = static_cast<std::size_t>(buffers);
  // Writes a header with zero roots right away, so a device that cannot be written fails here and
  // not at the first insert.
  if (!impl->FlushAll()) return nullptr;
  return std::unique_ptr<TemporaryBTree>(new TemporaryBTree(std::move(impl)));
}

namespace {
// The index is tested before it is used to look up a layout. The size must match exactly, because
// the code behind it slices and copies entries by the layout's lengths without checking again.
bool ValidIndex(const std::vector<TreeIndexLayout>& layouts, int index, std::size_t entry_size) {
  return index >= 0 && static_cast<std::size_t>(index) < layouts.size() &&
         entry_size == static_cast<std::size_t>(layouts[index].key_length + layouts[index].data_length);
}
}  // namespace

TreeResult TemporaryBTree::Insert(int index, ConstEntryBytes entry) {
  if (impl_->closed || !ValidIndex(impl_->layouts, index, entry.size())) return TreeResult::kBadArgument;
  return impl_->Insert(index, entry);
}

TreeResult TemporaryBTree::Find(int index, Relation relation, EntryBytes entry) {
  if (impl_->closed || !ValidIndex(impl_->layouts, index, entry.size())) return TreeResult::kBadArgument;
  return impl_->Find(index, relation, entry);
}

TreeResult TemporaryBTree::Next(int index, EntryBytes entry) {
  if (impl_->closed || !ValidIndex(impl_->layouts, index, entry.size())) return TreeResult::kBadArgument;
  return impl_->Step(index, true, entry);
}

TreeResult TemporaryBTree::Previous(int index, EntryBytes entry) {
  if (impl_->closed || !ValidIndex(impl_->layouts, index, entry.size())) return TreeResult::kBadArgument;
  return impl_->Step(index, false, entry);
}

TreeResult TemporaryBTree::DeleteCurrent(int index) {
  // There is no entry buffer to measure here, so just the index is checked.
  if (impl_->closed || index < 0 || static_cast<std::size_t>(index) >= impl_->layouts.size()) {
    return TreeResult::kBadArgument;
  }
  return impl_->DeleteCurrent(index);
}

TreeResult TemporaryBTree::Close() {
  if (impl_->closed) return TreeResult::kOk;
  // Set before the writes, so they are tried once: a later call, the destructor's included,
  // returns kOk without repeating them, even if this one failed.
  impl_->closed = true;
  bool flushed = impl_->FlushAll();
  // Called whatever the flush returned, so the device is closed even after a failed write.
  bool closed = impl_->device->Close();
  return flushed && closed ? TreeResult::kOk : TreeResult::kIoError;
}

// The limit given at creation, not the number of buffers filled so far.
int TemporaryBTree::buffer_count() const { return static_cast<int>(impl_->capacity); }

}  // namespace kirva::storage
