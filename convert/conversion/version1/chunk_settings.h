// The version-1 settings kept in the chunk files: USERSET.DAT holds chunks "USER" 1 to 4 and
// DATASET.DAT chunks "DATA" 1 to 6. For each chunk the size of the area that receives it and the
// offsets of its fields (texts are "text N": a length byte and N characters; integers are
// little-endian). Also the shift of the stored access password, which is part of the format.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kirva::conversion {

// A "text N" field of a settings chunk.
struct ChunkText {
  std::size_t offset;
  std::size_t capacity;
};
// Entry i (from 0) of a repeated group of texts.
constexpr ChunkText NthText(ChunkText first, std::size_t index, std::size_t stride) {
  return ChunkText{first.offset + index * stride, first.capacity};
}
// A field of an entry that starts at `base`.
constexpr ChunkText Within(std::size_t base, ChunkText field) { return ChunkText{base + field.offset, field.capacity}; }

namespace settings_chunks {

inline constexpr std::string_view kUserSetFile = "UserSet.dat";
inline constexpr std::string_view kDataSetFile = "dataset.dat";
inline constexpr std::string_view kUserChunk = "USER";
inline constexpr std::string_view kDataChunk = "DATA";

namespace user1 {  // the user byte and the notes file name
inline constexpr std::size_t kSize = 257;
inline constexpr std::size_t kUserByte = 0;
inline constexpr ChunkText kNotesFile{1, 255};
inline constexpr std::string_view kMissingNotesFile = "NOTES.DAT";
}  // namespace user1

namespace user2 {
inline constexpr std::size_t kSize = 769;
inline constexpr std::size_t kByte = 0;
inline constexpr ChunkText kText{1, 79};
}  // namespace user2

namespace user3 {  // the options text: "-I" in it means days before months in dates
inline constexpr std::size_t kSize = 256;
inline constexpr ChunkText kOptions{0, 255};
inline constexpr std::string_view kDayFirstSwitch = "-I";
}  // namespace user3

namespace user4 {  // the 32 colour numbers
inline constexpr std::size_t kSize = 32;
inline constexpr std::array<std::uint8_t, kSize> kDefaultColours = {
    15, 1, 7, 0, 10, 1, 7, 0, 12, 1, 15, 0, 3, 0, 7, 0, 15, 0, 15, 0, 14, 5, 0, 7, 0, 4, 0, 7, 0, 7, 0, 7};
}  // namespace user4

namespace data1 {
inline constexpr std::size_t kSize = 70;
inline constexpr ChunkText kText{0, 58};
inline constexpr ChunkText kPassword{59, 10};  // the access password, stored shifted
}  // namespace data1

namespace general {  // DATA 2, the general defaults
inline constexpr std::size_t kSize = 3165;
inline constexpr ChunkText kUserDateName{0, 10};  // 10, 11 apart
inline constexpr std::size_t kUserDateNames = 10;
inline constexpr std::size_t kNameStride = 11;
inline constexpr ChunkText kText110{110, 3};
inline constexpr std::size_t kByte114 = 114;
inline constexpr ChunkText kCity{115, 25};
inline constexpr ChunkText kState{141, 3};
inline constexpr ChunkText kPostalCode{145, 10};
inline constexpr ChunkText kAddressLine{156, 58};  // 3, 59 apart
inline constexpr std::size_t kAddressLines = 3;
inline constexpr std::size_t kAddressLineStride = 59;
inline constexpr ChunkText kAddressCity{333, 25};
inline constexpr ChunkText kAddressState{359, 3};
inline constexpr ChunkText kAddressPostalCode{363, 10};
inline constexpr ChunkText kDate{374, 20};  // written "mm/dd/yyyy"
inline constexpr ChunkText kCodeListEntry{395, 12};  // the first code list: 10, 13 apart
inline constexpr std::size_t kCodeListEntries = 10;
inline constexpr std::size_t kCodeListStride = 13;
inline constexpr ChunkText kUserTextName{525, 10};  // 6, 11 apart
inline constexpr std::size_t kUserTextNames = 6;
inline constexpr ChunkText kRelationshipName{591, 10};  // 6, 11 apart
inline constexpr std::size_t kRelationshipNames = 6;
inline constexpr ChunkText kPaymentKindName{657, 10};  // 8, 11 apart
inline constexpr std::size_t kPaymentKindNames = 8;
// Attendance abbreviation i (1 to 10): the code byte at 733 + 12 i, the text behind it.
inline constexpr std::size_t kAttendanceCodes = 10;
constexpr std::size_t AttendanceCode(std::size_t i) { return 733 + 12 * i; }
constexpr ChunkText AttendanceText(std::size_t i) { return ChunkText{734 + 12 * i, 10}; }
// Table entry e (1 to 50), 46 bytes: text 25, text 15, a signed 32-bit value.
inline constexpr std::size_t kTableEntries = 50;
constexpr std::size_t TableEntry(std::size_t e) { return 865 + 46 * (e - 1); }
inline constexpr ChunkText kTableText25{0, 25};
inline constexpr ChunkText kTableText15{26, 15};
inline constexpr std::size_t kTableValue = 42;
}  // namespace general

namespace data3 {  // the second code list
inline constexpr std::size_t kSize = 130;
inline constexpr ChunkText kCodeListEntry{0, 12};  // 10, 13 apart
}  // namespace data3

namespace data4 {
inline constexpr std::size_t kSize = 286;
inline constexpr ChunkText kText{0, 15};
}  // namespace data4

namespace data5 {
inline constexpr std::size_t kSize = 18;
inline constexpr std::size_t kByte = 0;
inline constexpr ChunkText kText{1, 16};
}  // namespace data5

namespace data6 {  // the renumbering flag and the version-1 ID counters
inline constexpr std::size_t kSize = 50;
inline constexpr std::size_t kRenumbering = 0;
inline constexpr std::size_t kCounters = 10;  // of record types 0 to 9
constexpr std::size_t Counter(std::size_t type) { return 1 + 4 * type; }
inline constexpr std::size_t kCountersInUse = 41;  // not 0: the counters are carried over
}  // namespace data6

}  // namespace settings_chunks

// The access password is stored with every character's code lowered by the shift (mod 256).
// The shift is fixed by the version-1 format; KIRVA_PASSWORD_SHIFT (a decimal number, taken
// mod 256) replaces it for data sets written with another one.
inline constexpr int kDefaultPasswordShift = 13;
int PasswordShiftSetting();

// The stored form of a password, and the password back from its stored form.
std::string ShiftPasswordForStorage(std::string_view password, int shift);
std::string UndoPasswordShift(std::string_view stored, int shift);

}  // namespace kirva::conversion
