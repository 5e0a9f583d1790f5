#include "convert/storage/temporary_index/temporary_index.h"

#include <algorithm>
#include <array>

#include "convert/storage/keyed_file/dos_services.h"
#include "convert/storage/temporary_index/page_file.h"

namespace kirva::storage {
namespace {

constexpr int kIdTable = 1;
constexpr int kMarkSet = 0;
constexpr int kEntrySize = 9;
using Entry = std::array<std::uint8_t, kEntrySize>;

int CompareType(ConstEntryBytes a, ConstEntryBytes b) { return static_cast<int>(a[0]) - static_cast<int>(b[0]); }

std::int32_t LongAt(ConstEntryBytes bytes, int at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | bytes[at + i];
  return static_cast<std::int32_t>(value);
}

int CompareLongs(ConstEntryBytes a, ConstEntryBytes b) {
  for (int at : {0, 4}) {
    std::int32_t x = LongAt(a, at);
    std::int32_t y = LongAt(b, at);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

Entry MakeEntry(std::uint8_t type, std::int32_t first, std::int32_t second) {
  Entry entry{};
  entry[0] = type;
  for (int i = 0; i < 4; ++i) {
    entry[1 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(first) >> (8 * i));
    entry[5 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(second) >> (8 * i));
  }
  return entry;
}

void SplitEntry(const Entry& entry, std::uint8_t& type, std::int32_t& first, std::int32_t& second) {
  type = entry[0];
  first = LongAt(ConstEntryBytes(entry).subspan(1), 0);
  second = LongAt(ConstEntryBytes(entry).subspan(1), 4);
}

std::string IndexFileName(std::string_view base_name) { return std::string(base_name) + ".IDX"; }

}  // namespace

int TemporaryIndexBuffers(std::int64_t memory) {
  std::int64_t f = memory / 2048;
  if (f < 4) f = 4;
  std::int64_t buffers = f - (8 * f) / 2048 - 1;
  if (buffers > 0x7FFFFFFF) buffers = 0x7FFFFFFF;
  return static_cast<int>(buffers);
}

TemporaryIndex::TemporaryIndex(std::string base_name, std::unique_ptr<TemporaryBTree> tree)
    : base_name_(std::move(base_name)), tree_(std::move(tree)) {}

TemporaryIndex::~TemporaryIndex() {
  if (open_) tree_->Close();
}

void TemporaryIndex::CloseAndDelete() {
  if (!open_) return;
  open_ = false;
  last_result_ = tree_->Close();
  DeleteFileQuietly(IndexFileName(base_name_));
}

bool TemporaryIndex::Insert(int index, std::uint8_t type, std::int32_t first, std::int32_t second) {
  if (index == kIdTable) Changed();
  Entry entry = MakeEntry(type, first, second);
  last_result_ = tree_->Insert(index, entry);
  return last_result_ == TreeResult::kOk || last_result_ == TreeResult::kDuplicate;
}

bool TemporaryIndex::FindAtLeast(int index, std::uint8_t& type, std::int32_t& first, std::int32_t& second) {
  Entry entry = MakeEntry(type, first, second);
  last_result_ = tree_->Find(index, Relation::kAtLeast, entry);
  if (last_result_ != TreeResult::kOk) return false;
  SplitEntry(entry, type, first, second);
  return true;
}

bool TemporaryIndex::TmPut(std::uint8_t type, std::int32_t id) { return Insert(kIdTable, type, id, 0); }

void TemporaryIndex::Changed() {
  if (++generation_ != 0) return;
  std::fill(remembered_.begin(), remembered_.end(), Remembered{});  // the generations came round
  generation_ = 1;
}

bool TemporaryIndex::LookUp(std::uint8_t type, std::int32_t& id) {
  std::uint8_t found_type = type;
  std::int32_t found_id = id;
  std::int32_t new_id = 0;
  if (!FindAtLeast(kIdTable, found_type, found_id, new_id)) return false;
  if (found_type != type || found_id != id) return false;
  id = new_id;
  return true;
}

bool TemporaryIndex::TmTranslate(std::uint8_t type, std::int32_t& id) {
  if (remembered_.empty()) remembered_.resize(std::size_t{1} << kRememberedBits);
  std::uint64_t mixed = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(id)) << 8 | type) * 0x9E3779B97F4A7C15ull;
  Remembered& slot = remembered_[static_cast<std::size_t>(mixed >> (64 - kRememberedBits))];
  if (slot.generation == generation_ && slot.type == type && slot.id == id) {
    last_result_ = slot.result;
    if (slot.found) id = slot.new_id;
    return slot.found;
  }
  std::int32_t translated = id;
  bool found = LookUp(type, translated);
  slot = Remembered{generation_, id, translated, type, found, last_result_};
  id = translated;
  return found;
}

bool TemporaryIndex::TmSetMapping(std::uint8_t type, std::int32_t old_id, std::int32_t new_id) {
  std::uint8_t found_type = type;
  std::int32_t found_id = old_id;
  std::int32_t mapped = 0;
  if (FindAtLeast(kIdTable, found_type, found_id, mapped) && found_type == type && found_id == old_id) {
    Changed();
    last_result_ = tree_->DeleteCurrent(kIdTable);
    if (last_result_ != TreeResult::kOk) return false;
  }
  return Insert(kIdTable, type, old_id, new_id);
}

bool TemporaryIndex::TmNextAtLeast(std::uint8_t& type, std::int32_t& first, std::int32_t& second) {
  return FindAtLeast(kIdTable, type, first, second);
}

bool TemporaryIndex::TmMark(std::int32_t value) { return Insert(kMarkSet, kMarkType, value, 0); }

bool TemporaryIndex::TmIsMarked(std::int32_t value) {
  Entry entry = MakeEntry(kMarkType, value, 0);
  last_result_ = tree_->Find(kMarkSet, Relation::kEqual, entry);
  return last_result_ == TreeResult::kOk;
}

bool TemporaryIndex::TmFindMarkAtLeast(std::int32_t value) {
  std::uint8_t type = kMarkType;
  std::int32_t first = value;
  std::int32_t second = 0;
  return FindAtLeast(kMarkSet, type, first, second);
}

bool TemporaryIndex::TmClearMarks() {
  Entry entry{};
  last_result_ = tree_->Find(kMarkSet, Relation::kFirst, entry);
  while (last_result_ == TreeResult::kOk) {
    last_result_ = tree_->DeleteCurrent(kMarkSet);
    if (last_result_ != TreeResult::kOk) return false;
    last_result_ = tree_->Next(kMarkSet, entry);
  }
  if (last_result_ != TreeResult::kNotFound) return false;
  last_result_ = tree_->Find(kMarkSet, Relation::kFirst, entry);
  bool empty = last_result_ == TreeResult::kNotFound;
  if (empty) last_result_ = TreeResult::kOk;
  return empty;
}

std::unique_ptr<TemporaryIndex> TmCreate(std::string_view base_name, std::int64_t memory) {
  int buffers = TemporaryIndexBuffers(memory);
  if (buffers <= 0) return nullptr;
  std::string name(base_name.substr(0, 79));
  std::unique_ptr<PageDevice> device = CreatePageFile(IndexFileName(name));
  if (device == nullptr) return nullptr;
  std::vector<TreeIndexLayout> indexes(2, TreeIndexLayout{CompareType, CompareLongs, 1, 8});
  std::unique_ptr<TemporaryBTree> tree = TemporaryBTree::Create(std::move(device), std::move(indexes), buffers);
  if (tree == nullptr) {
    DeleteFileQuietly(IndexFileName(name));
    return nullptr;
  }
  return std::make_unique<TemporaryIndex>(std::move(name), std::move(tree));
}

void TmDispose(std::unique_ptr<TemporaryIndex> table) {
  if (table != nullptr) table->CloseAndDelete();
}

}  // namespace kirva::storage
