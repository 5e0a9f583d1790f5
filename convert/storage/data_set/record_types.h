// The fifteen record types of the version-2 data set and the four files that hold them.
// Constant tables only: which file and kind each type lives in, its length, its keys with their
// engine index numbers and key lengths, and the length of a Default record by its ID.
// Type codes index `kRecordTypes`; file numbers are 1..4 (KIRVA_1..KIRVA_4).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kirva::storage {

inline constexpr int kRecordTypeCount = 15;
inline constexpr int kDataSetFileCount = 4;
inline constexpr int kMaxKeysPerType = 2;
inline constexpr int kRecordBufferSize = 800;  // every caller's work buffer holds any record

enum RecordType : int {
  kMember = 0,
  kAddress = 1,
  kMeeting = 2,
  kGroup = 3,
  kContribution = 4,
  kDeposit = 5,
  kPledge = 6,
  kFundPosting = 7,
  kAttendance = 8,
  kFund = 9,
  kRelation = 10,
  kUnnamed11 = 11,
  kDefault = 12,
  kNote = 13,
  kUnnamed14 = 14,
};

// One key of a record type: its engine index number within the type's file and its length.
struct TypeKey {
  int index_number;
  int key_length;
};

struct RecordTypeInfo {
  std::string_view name;  // empty for the two unnamed types
  int file;               // 1..4
  int kind;               // the type's number within its file
  int length;             // bytes copied in and out; Default records: see DefaultRecordLength
  int key_count;          // keys that can be stored (0 for types 11 and 14)
  std::array<TypeKey, kMaxKeysPerType> keys;
  bool assigns_ids;       // false for Fund Posting and Relation, which keep ID 0
};

inline constexpr std::array<RecordTypeInfo, kRecordTypeCount> kRecordTypes{{
    {"Member", 1, 1, 553, 1, {{{1, 4}, {0, 0}}}, true},
    {"Address", 3, 1, 200, 1, {{{1, 4}, {0, 0}}}, true},
    {"Meeting", 3, 2, 213, 1, {{{2, 4}, {0, 0}}}, true},
    {"Group", 3, 3, 164, 1, {{{3, 4}, {0, 0}}}, true},
    {"Contribution", 2, 1, 312, 2, {{{1, 4}, {2, 21}}}, true},
    {"Deposit", 1, 2, 509, 1, {{{2, 4}, {0, 0}}}, true},
    {"Pledge", 3, 4, 203, 2, {{{4, 4}, {5, 21}}}, true},
    {"Fund Posting", 4, 1, 50, 1, {{{1, 12}, {0, 0}}}, false},
    {"Attendance", 4, 2, 35, 1, {{{2, 4}, {0, 0}}}, true},
    {"Fund", 3, 5, 123, 1, {{{6, 4}, {0, 0}}}, true},
    {"Relation", 4, 3, 30, 2, {{{3, 10}, {4, 10}}}, false},
    {"", 2, 2, 0, 0, {{{0, 0}, {0, 0}}}, true},
    {"Default", 1, 3, 0, 1, {{{3, 4}, {0, 0}}}, true},
    {"Note", 1, 4, 548, 1, {{{4, 4}, {0, 0}}}, true},
    {"", 2, 3, 63, 0, {{{0, 0}, {0, 0}}}, true},
}};

// One of KIRVA_1..KIRVA_4: slot length, the types declared for it in kind order, its indexes.
struct DataSetFileInfo {
  int record_length;
  int kind_count;                 // kinds declared for the file (KIRVA_2 declares only one)
  std::array<int, 5> kind_types;  // record type code of kind 1..kind_count
  int index_count;
  std::array<int, 6> key_lengths;  // per engine index number 1..index_count
};

inline constexpr std::array<DataSetFileInfo, kDataSetFileCount> kDataSetFiles{{
    {553, 4, {kMember, kDeposit, kDefault, kNote, 0}, 4, {4, 4, 4, 4, 0, 0}},
    {312, 1, {kContribution, 0, 0, 0, 0}, 2, {4, 21, 0, 0, 0, 0}},
    {213, 5, {kAddress, kMeeting, kGroup, kPledge, kFund}, 6, {4, 4, 4, 4, 21, 4}},
    {50, 3, {kFundPosting, kAttendance, kRelation, 0, 0}, 4, {12, 4, 10, 10, 0, 0}},
}};

inline const RecordTypeInfo& TypeInfo(int type) { return kRecordTypes[type]; }
inline const DataSetFileInfo& FileInfo(int file) { return kDataSetFiles[file - 1]; }
inline bool IsRecordType(int type) { return type >= 0 && type < kRecordTypeCount; }

// The record type of a kind within a file, or none when the kind is not declared there.
std::optional<int> TypeOfKind(int file, int kind);

// Bytes of a Default record with this ID; 0 for an ID that has no Default record.
int DefaultRecordLength(std::int32_t id);

// Bytes of a record of this type with this ID (the ID matters only for Default records).
int RecordLength(int type, std::int32_t id);

// The record type with this name ("Member", "Fund Posting", ...), compared without case.
std::optional<int> TypeByName(std::string_view name);

}  // namespace kirva::storage
