#include "convert/kirvadb/data_set_check.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

#include "convert/kirvadb/stop_message.h"
#include "convert/storage/keyed_file/data_file_reader.h"
#include "convert/storage/keyed_file/dos_services.h"
#include "convert/storage/keyed_file/engine_errors.h"
#include "convert/storage/keyed_file/keyed_file_engine.h"
#include "convert/storage/keyed_file/keyed_file_names.h"
#include "convert/storage/keyed_file/structure_checker.h"
#include "convert/storage/data_set/record_keys.h"
#include "convert/storage/data_set/record_layouts.h"
#include "convert/storage/data_set/record_types.h"

namespace kirva::storage {
namespace {

constexpr std::size_t kProblemLinesShown = 8;

// Problems of one file or index: all counted, the first few kept for the report.
class Problems {
 public:
  void Add(std::string text) {
    if (texts_.size() < kProblemLinesShown) texts_.push_back(std::move(text));
    ++count_;
  }
  int count() const { return count_; }
  void AppendTo(DataSetCheck& check, const std::string& summary) const {
    check.lines.push_back(summary + (count_ == 0 ? ": ok" : ": " + std::to_string(count_) + " problem(s)"));
    for (const std::string& text : texts_) check.lines.push_back("  " + text);
    if (count_ > static_cast<int>(texts_.size())) check.lines.push_back("  ...");
    if (count_ != 0) check.ok = false;
  }

 private:
  std::vector<std::string> texts_;
  int count_ = 0;
};

std::string Hex(std::string_view key) {
  static const char* digits = "0123456789abcdef";
  std::string text;
  for (unsigned char c : key) {
    text += digits[c >> 4];
    text += digits[c & 15];
  }
  return text;
}

// The name of what an index holds: "Member key 1", "Contribution key 2", ...
std::string IndexName(int file, int index) {
  const DataSetFileInfo& info = FileInfo(file);
  for (int kind = 1; kind <= info.kind_count; ++kind) {
    const RecordTypeInfo& type = TypeInfo(info.kind_types[kind - 1]);
    for (int k = 0; k < type.key_count; ++k) {
      if (type.file == file && type.keys[k].index_number == index) {
        return std::string(type.name) + " key " + std::to_string(k + 1);
      }
    }
  }
  return "unused";
}

class FileChecker {
 public:
  FileChecker(const std::string& prefix, int file, DataSetCheck& check)
      : file_(file), info_(FileInfo(file)), name_(prefix + "KIRVA_" + std::to_string(file)),
        label_("KIRVA_" + std::to_string(file)), check_(check) {}

  void Run() {
    if (!FileExists(KfFileName(name_, "IDX")) && FileExists(KfFileName(name_, "DAT"))) {
      RunWithoutIndexes();
      return;
    }
    Problems problems;
    KfFileBlock block = nullptr;
    KfOpen(block, name_, true, true, false, false);
    if (!KfOk()) {
      problems.Add(OpenFailureText(name_, KfErrorCode()));
      problems.AppendTo(check_, label_);
      return;
    }
    // A .SAV beside a .DAT that opens is the copy of a rebuild that stopped after its new file
    // was flushed: the next rebuild of this file refuses to start (10465) until one of them goes.
    if (FileExists(KfFileName(name_, "SAV"))) {
      problems.Add(label_ + ".SAV is left beside " + label_ +
                   ".DAT from a rebuild that did not finish; a rebuild of this file fails until one of them is removed");
    }
    KeyedFileStructure structure = CheckKeyedFileStructure(name_);
    for (const std::string& text : structure.problems) problems.Add(text);
    if (KfRecordLength(block) != info_.record_length) {
      problems.Add("record length " + std::to_string(KfRecordLength(block)) + ", expected " +
                   std::to_string(info_.record_length));
    }
    // Every index of the data set holds each key once; a header that lets equal keys in would
    // take entries the main application never expects.
    for (std::size_t k = 0; k < structure.duplicates.size(); ++k) {
      if (structure.duplicates[k]) {
        problems.Add("index " + std::to_string(k + 1) + " (" + IndexName(file_, static_cast<int>(k + 1)) +
                     ") is marked as allowing duplicate keys; every index of the data set is unique");
      }
    }
    // A file whose structure is broken is not read record by record: its count would mislead.
    bool readable = structure.ok() && problems.count() == 0;
    if (readable) ReadRecords(block, problems);
    problems.AppendTo(check_, readable ? label_ + ": " + std::to_string(live_) + " records" : label_);
    if (structure.ok() && problems.count() == 0) {
      for (int index = 1; index <= info_.index_count; ++index) CheckIndex(block, index);
    }
    KfClose(block);
  }

 private:
  // A file left as its data file: the data file is checked, and its records as the rebuild at
  // the next open will index them (a key two records share would take the later one out).
  void RunWithoutIndexes() {
    Problems problems;
    KeyedFileStructure structure = CheckKeyedDataStructure(name_);
    for (const std::string& text : structure.problems) problems.Add(text);
    DataFileReader reader;
    bool readable = structure.ok() && reader.Open(name_);
    if (structure.ok() && !readable) problems.Add("data file does not open: DOS error " + std::to_string(reader.error()));
    if (readable && reader.record_length() != info_.record_length) {
      problems.Add("record length " + std::to_string(reader.record_length()) + ", expected " +
                   std::to_string(info_.record_length));
      readable = false;
    }
    if (readable && reader.index_count() != info_.index_count) {
      problems.Add("header names " + std::to_string(reader.index_count()) + " indexes, expected " +
                   std::to_string(info_.index_count));
    }
    if (readable) {
      ReadRecords(
          reader.allocated(),
          [&](std::int32_t number, std::span<std::uint8_t> slot) {
            return reader.Read(number, slot) ? 0 : static_cast<int>(kKfShortRead);
          },
          [](std::int32_t, std::span<const std::uint8_t>, int, const std::string&) {}, problems);
      CheckKeysCollide(reader, problems);
    }
    problems.AppendTo(check_, readable ? label_ + ": " + std::to_string(live_) + " records" : label_);
    check_.lines.push_back(label_ + " indexes: absent; they are built when the data set is next opened");
    ++check_.files_without_indexes;
  }

  // Every live record of the file, checked as a record; with `block` (the file open through the
  // engine) each of its keys is looked up in its index, which must name this record.
  void ReadRecords(KfFileBlock block, Problems& problems) {
    missing_.assign(info_.index_count + 1, {});
    found_.assign(info_.index_count + 1, 0);
    std::vector<std::uint8_t> other(info_.record_length);
    ReadRecords(
        KfAllocatedRecords(block),
        [&](std::int32_t number, std::span<std::uint8_t> slot) {
          KfReadRecord(block, number, slot);
          return KfOk() ? 0 : static_cast<int>(KfErrorCode());
        },
        [&](std::int32_t number, std::span<const std::uint8_t>, int index, const std::string& key) {
          std::int32_t holder = 0;
          KfFindExact(block, index, holder, key);
          if (KfOk() && holder == number) {
            ++found_[index];
            return;
          }
          if (!KfOk()) {
            missing_[index].Add("record " + std::to_string(number) + " has no entry " + Hex(key));
            return;
          }
          KfReadRecord(block, holder, other);
          if (KfOk() && Get(other, header::kEngineLink) == 0 && BuildFileKey(other, file_, index) == key) {
            problems.Add("records " + std::to_string(holder) + " and " + std::to_string(number) + " share key " +
                         Hex(key) + " of index " + std::to_string(index));
          } else {
            missing_[index].Add("entry " + Hex(key) + " points to " + std::to_string(holder) + ", the record is " +
                                std::to_string(number));
          }
        },
        problems);
  }

  // Every live record: of a kind the file declares, with a layout stamp and type code as stored;
  // `read` gives 0 or the error of reading a record, `key` is told every key the record has.
  template <typename ReadSlot, typename SeeKey>
  void ReadRecords(std::int32_t allocated, ReadSlot read, SeeKey key_of, Problems& problems) {
    std::vector<std::uint8_t> slot(info_.record_length);
    for (std::int32_t number = 1; number <= allocated; ++number) {
      if (int error = read(number, std::span<std::uint8_t>(slot)); error != 0) {
        problems.Add("record " + std::to_string(number) + " cannot be read: error " + std::to_string(error));
        return;
      }
      if (Get(slot, header::kEngineLink) != 0) continue;
      ++live_;
      std::optional<int> type = TypeOfKind(file_, Get(slot, header::kKind));
      if (!type) {
        problems.Add("record " + std::to_string(number) + " has kind " + std::to_string(Get(slot, header::kKind)) +
                     ", not declared for the file");
        continue;
      }
      if (Get(slot, header::kStamp) != header::kStoredStamp) {
        problems.Add("record " + std::to_string(number) + " has layout stamp " +
                     std::to_string(Get(slot, header::kStamp)) + ", every stored record has " +
                     std::to_string(header::kStoredStamp));
      }
      // A relation the conversion adds between two records is a zero-filled record holding only
      // the relation's three fields, so its type code is 0; the data set reads it by its kind.
      bool added_relation = *type == kRelation && Get(slot, header::kType) == 0;
      if (Get(slot, header::kType) != *type && !added_relation) {
        problems.Add("record " + std::to_string(number) + " of kind " + std::to_string(Get(slot, header::kKind)) +
                     " (" + std::string(TypeInfo(*type).name) + ") has type code " +
                     std::to_string(Get(slot, header::kType)));
      }
      for (int index = 1; index <= info_.index_count; ++index) {
        std::string key = BuildFileKey(slot, file_, index);
        if (!key.empty()) key_of(number, std::span<const std::uint8_t>(slot), index, key);
      }
    }
  }

  // The keys the records of a file without indexes will get must not collide. Their hashes are
  // sorted (one index at a time, twelve bytes a record); records whose hashes meet are read
  // again and their keys compared.
  void CheckKeysCollide(DataFileReader& reader, Problems& problems) {
    std::vector<std::uint8_t> slot(info_.record_length);
    std::vector<std::uint8_t> other(info_.record_length);
    for (int index = 1; index <= info_.index_count; ++index) {
      std::vector<std::pair<std::uint64_t, std::int32_t>> hashes;
      hashes.reserve(static_cast<std::size_t>(reader.allocated()));
      for (std::int32_t number = 1; number <= reader.allocated(); ++number) {
        if (!reader.Read(number, slot) || Get(slot, header::kEngineLink) != 0) continue;
        if (!TypeOfKind(file_, Get(slot, header::kKind))) continue;
        std::string key = BuildFileKey(slot, file_, index);
        if (!key.empty()) hashes.emplace_back(std::hash<std::string>{}(key), number);
      }
      std::sort(hashes.begin(), hashes.end());
      std::size_t run = 0;  // the first of the entries whose hash is that of entry i
      for (std::size_t i = 1; i < hashes.size(); ++i) {
        if (hashes[i].first != hashes[run].first) {
          run = i;
          continue;
        }
        // Each record is named with the first record (in file order) whose key is its own.
        if (!reader.Read(hashes[i].second, slot)) continue;
        const std::string key = BuildFileKey(slot, file_, index);
        for (std::size_t j = run; j < i; ++j) {
          if (!reader.Read(hashes[j].second, other) || BuildFileKey(other, file_, index) != key) continue;
          problems.Add("records " + std::to_string(hashes[j].second) + " and " + std::to_string(hashes[i].second) +
                       " share key " + Hex(key) + " of index " + std::to_string(index));
          break;
        }
      }
    }
  }

  // Every entry of the index names a live record whose key it is, and no record lacks one. The
  // records have found their own entries; when the index holds just as many, those are all it
  // holds (its keys are unique), else every entry is read back to find the ones that are not.
  void CheckIndex(KfFileBlock block, int index) {
    Problems& problems = missing_[index];
    std::int32_t record = 0;
    std::int32_t entries = 0;
    std::string key;
    KfResetCursor(block, index);
    for (KfStepForward(block, index, record, key); KfOk(); KfStepForward(block, index, record, key)) ++entries;
    if (KfErrorCode() != kKfEndOfIndex) problems.Add("walk stops with error " + std::to_string(KfErrorCode()));
    if (entries != found_[index]) {
      std::vector<std::uint8_t> slot(info_.record_length);
      KfResetCursor(block, index);
      for (KfStepForward(block, index, record, key); KfOk(); KfStepForward(block, index, record, key)) {
        const bool inside = record >= 1 && record <= KfAllocatedRecords(block);
        if (inside) KfReadRecord(block, record, slot);
        if (inside && KfOk() && Get(slot, header::kEngineLink) == 0 && BuildFileKey(slot, file_, index) == key) continue;
        problems.Add("entry " + Hex(key) + " -> " + std::to_string(record) + " matches no live record's key");
      }
    }
    std::int32_t count = KfCountKeys(block, index);
    if (count != entries) {
      problems.Add("header counts " + std::to_string(count) + " keys, the tree holds " + std::to_string(entries));
    }
    problems.AppendTo(check_, label_ + " index " + std::to_string(index) + " (" + IndexName(file_, index) +
                                  "): " + std::to_string(entries) + " keys");
  }

  int file_;
  const DataSetFileInfo& info_;
  std::string name_;
  std::string label_;
  DataSetCheck& check_;
  std::int32_t live_ = 0;
  std::vector<Problems> missing_;     // per index: entries that records miss or that name others
  std::vector<std::int32_t> found_;   // per index: records that found their own entry
};

}  // namespace

std::string OpenFailureText(const std::string& name, std::uint16_t code) {
  std::string data = KfFileName(name, "DAT");
  std::string save = KfFileName(name, "SAV");
  std::string text = "does not open: error " + std::to_string(code);
  if (code == kKfFileNotFound && !FileExists(data) && FileExists(save)) {
    return text + " (the .DAT is missing and the .SAV holds the records of a rebuild that was cut short; "
                  "the next open of the data set rebuilds from it)";
  }
  if (code == kKfFileNotFound && !FileExists(data)) return text + " (the .DAT is missing)";
  if (code == kKfInUse) {
    return text + " (not closed cleanly, or its .IDX does not open: the next open of the data set rebuilds it)";
  }
  if (code == kKfRebuildBothFiles) {
    // A .DAT whose in-use flag is set was being written when the rebuild stopped: its copy.
    DataFileReader reader;
    if (reader.Open(name) && reader.in_use()) {
      return text + " (" + save + " and " + data + " both exist: a rebuild stopped while it copied the records; " +
             save + " holds them as they were and " + data + " is the unfinished copy: move " + data +
             " away and rebuild again)";
    }
    return text + " (" + save + " and " + data + " both exist: a rebuild that was cut short, or one whose copy "
           "was never removed; the .SAV is the file as it was before that rebuild: move one of them away)";
  }
  const std::string words = EngineWords(code);
  return words.empty() ? text : text + " (" + words + ")";
}

DataSetCheck CheckDataSet(const std::string& path_prefix) {
  DataSetCheck check;
  for (int file = 1; file <= kDataSetFileCount; ++file) FileChecker(path_prefix, file, check).Run();
  return check;
}

}  // namespace kirva::storage
