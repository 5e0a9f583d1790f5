// Byte layouts of the Default records (type 12) that hold the settings of a version-2 data set,
// IDs 2 to 8, 10, 11 to 20 and 100 (Default record 1, the counters, is in record_layouts.h).
// The main application reads these records, so every offset here is part of the data-set format.
// Repeated groups give their first entry and stride; use storage::Nth() for the others.
#pragma once

#include <cstdint>

#include "convert/storage/data_set/record_fields.h"

namespace kirva::conversion::defaults {

using storage::ByteField;
using storage::DateField;
using storage::TextField;

// Default 2: a block of three lines, city, state and postal code (an address's widths).
namespace address_block {
inline constexpr std::int32_t kId = 2;
inline constexpr TextField kLine{18, 58};  // 3, 59 apart
inline constexpr int kLines = 3;
inline constexpr int kLineStride = 59;
inline constexpr TextField kCity{195, 25};
inline constexpr TextField kState{221, 3};
inline constexpr TextField kPostalCode{225, 10};
}  // namespace address_block

// Default 3: the names of the member's twenty dates; a date with a name is in use.
namespace date_names {
inline constexpr std::int32_t kId = 3;
inline constexpr TextField kName{18, 15};  // 20, 16 apart
inline constexpr int kNames = 20;
inline constexpr int kUserDates = 10;  // names 1 to 10: the user-defined dates
inline constexpr int kStride = 16;
}  // namespace date_names

// Default 4: the names of the member's user-defined texts and the relationship names.
namespace text_names {
inline constexpr std::int32_t kId = 4;
inline constexpr TextField kUserTextName{18, 15};  // 8, 16 apart
inline constexpr int kUserTextNames = 8;
inline constexpr TextField kRelationshipName{146, 15};  // 10, 16 apart
inline constexpr int kRelationshipNames = 10;
inline constexpr int kStride = 16;
}  // namespace text_names

// Default 5: the two code lists (entry 0 is "Unknown") and the names of the sex codes 0, 1, 2.
namespace code_lists {
inline constexpr std::int32_t kId = 5;
inline constexpr TextField kFirstList{18, 12};    // entries 0 to 10, 13 apart
inline constexpr TextField kSecondList{304, 12};  // entries 0 to 10, 13 apart
inline constexpr int kEntries = 11;
inline constexpr int kStride = 13;
inline constexpr TextField kSexName{486, 10};  // 3, 11 apart
inline constexpr int kSexNameStride = 11;
}  // namespace code_lists

// Default 6: general settings, among them the data set's date pattern.
namespace general_settings {
inline constexpr std::int32_t kId = 6;
inline constexpr TextField kText18{18, 3};
inline constexpr ByteField kByte22{22};
inline constexpr TextField kCity{23, 25};
inline constexpr TextField kState{49, 3};
inline constexpr TextField kPostalCode{53, 10};
inline constexpr TextField kText64{64, 15};
inline constexpr TextField kDatePattern{80, 10};  // "mm/dd/yyyy" or "dd/mm/yyyy"
inline constexpr ByteField kTaxIdOption{91};
inline constexpr ByteField kByte174{174};
inline constexpr std::uint8_t kByte174Value = 60;
}  // namespace general_settings

// Default 7: twenty attendance abbreviations; abbreviation i (1 to 20) at 18 + 12 i.
namespace attendance_codes {
inline constexpr std::int32_t kId = 7;
inline constexpr int kAbbreviations = 20;
inline constexpr ByteField Code(int i) { return ByteField{18 + 12 * i}; }
inline constexpr TextField Text(int i) { return TextField{19 + 12 * i, 10}; }
}  // namespace attendance_codes

// Default 8: further settings, among them the access password and the payment-kind names.
namespace further_settings {
inline constexpr std::int32_t kId = 8;
inline constexpr TextField kPassword{18, 10};
inline constexpr TextField kPaymentKindName{40, 10};  // 8, 11 apart
inline constexpr int kPaymentKindNames = 8;
inline constexpr int kPaymentKindStride = 11;
inline constexpr DateField kDate{150};
inline constexpr ByteField kByte154{154};
inline constexpr TextField kText176{176, 16};
inline constexpr ByteField kByte193{193};
inline constexpr TextField kText195{195, 79};
}  // namespace further_settings

// Default 10: a user byte and the 32 colour numbers.
namespace colours {
inline constexpr std::int32_t kId = 10;
inline constexpr ByteField kUserByte{18};
inline constexpr int kColours = 19;  // 32 bytes
}  // namespace colours

// Defaults 11 to 20: the 50-entry settings table, five entries of 63 bytes a record.
namespace settings_table {
inline constexpr std::int32_t kFirstId = 11;
inline constexpr int kRecords = 10;
inline constexpr int kEntriesPerRecord = 5;
inline constexpr int kFirstEntry = 18;
inline constexpr int kEntrySize = 63;
inline constexpr TextField kText25{0, 25};  // offsets within an entry
inline constexpr TextField kText15{26, 15};
inline constexpr TextField kValueText{42, 20};  // the value in decimal; empty for 0
}  // namespace settings_table

// Default 100: the access list, eleven scrambled passwords with their rights.
namespace access_list {
inline constexpr std::int32_t kId = 100;
inline constexpr ByteField kProtected{18};  // 1 when there is an access password
inline constexpr ByteField kByte19{19};     // always 1
inline constexpr int kEntries = 11;
inline constexpr TextField Password(int k) { return TextField{20 + 12 * k, 10}; }
inline constexpr ByteField Rights(int k) { return ByteField{31 + 12 * k}; }
inline constexpr std::uint8_t kOwnerRights = 255;
inline constexpr std::uint8_t kGeneralRights = 243;
inline constexpr std::uint8_t kUnusedRights = 64;
}  // namespace access_list

}  // namespace kirva::conversion::defaults
