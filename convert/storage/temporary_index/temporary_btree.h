// A small paged B-tree engine for the converter's temporary ID table: one file of 2048-byte
// pages holding any number of independent indexes of fixed-size entries (a key part and a data
// part, each compared by its own function), a page cache of a fixed number of buffers with
// least-recently-used replacement, searches by relation, a cursor per index for stepping, and
// deletion of the entry under the cursor. No other program reads the file; its layout is below.
//
// Page 0: "KTIX" marker (4), page count (u32), index count (u16), then one root page number
// (u32) per index. Leaf page: 1 (u8), entry count (u16), next leaf (u32), previous leaf (u32),
// entries. Inner page: 2 (u8), entry count (u16), first child (u32), then per entry the entry and
// its right child (u32). Separators are copies of the first entry of their right subtree at the
// time of a split; deletion takes entries out of leaves only and never merges pages, so a leaf
// may run empty and stepping passes over empty leaves.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace kirva::storage {

inline constexpr int kTempPageSize = 2048;

using ConstEntryBytes = std::span<const std::uint8_t>;
using EntryBytes = std::span<std::uint8_t>;

// Where the pages live: page p at byte p * 2048. Reading beyond the end gives zero bytes.
class PageDevice {
 public:
  virtual ~PageDevice() = default;
  virtual bool ReadPage(std::uint32_t page, std::span<std::uint8_t> bytes) = 0;
  virtual bool WritePage(std::uint32_t page, std::span<const std::uint8_t> bytes) = 0;
  virtual bool Close() = 0;
};

// Results of the engine's operations; callers of the ID table tell only success and duplicate.
enum class TreeResult {
  kOk,
  kDuplicate,   // an equal entry is already in the index
  kNotFound,    // no entry stands in the asked relation, or the cursor ran off an end
  kNoPosition,  // delete or step without a valid cursor
  kIoError,
  kCorrupt,     // a page read from the file does not hold what the tree expects
  kBadArgument,
};

enum class Relation { kEqual, kAtLeast, kAtMost, kAbove, kBelow, kFirst, kLast };

// Compares two fields of the same length: negative, zero or positive.
using FieldCompare = int (*)(ConstEntryBytes a, ConstEntryBytes b);

struct TreeIndexLayout {
  FieldCompare key_compare;
  FieldCompare data_compare;
  int key_length;
  int data_length;
};

class TemporaryBTree {
 public:
  // Creates an empty tree with these indexes on `device` (whose old contents are ignored) and
  // a cache of `buffers` pages (at least 1). No tree when an argument is bad or a write fails.
  static std::unique_ptr<TemporaryBTree> Create(std::unique_ptr<PageDevice> device,
                                                std::vector<TreeIndexLayout> indexes, int buffers);
  ~TemporaryBTree();
  TemporaryBTree(const TemporaryBTree&) = delete;
  TemporaryBTree& operator=(const TemporaryBTree&) = delete;

  TreeResult Insert(int index, ConstEntryBytes entry);
  // Finds the entry in `relation` to `entry` (ignored for kFirst and kLast), copies it into
  // `entry` and sets the index's cursor on it.
  TreeResult Find(int index, Relation relation, EntryBytes entry);
  TreeResult Next(int index, EntryBytes entry);
  TreeResult Previous(int index, EntryBytes entry);
  // Deletes the entry under the cursor; the next step forward gives the entry that followed it.
  TreeResult DeleteCurrent(int index);
  // Writes every dirty page and the header and closes the device.
  TreeResult Close();

  int buffer_count() const;

 private:
  struct Impl;
  explicit TemporaryBTree(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace kirva::storage
