#include "convert/conversion/steps/old_system_data_records.h"

#include <algorithm>
#include <span>

#include "common/byte_fields.h"
#include "common/date_text.h"
#include "common/length_text.h"
#include "common/upper_case.h"
#include "convert/conversion/steps/old_system_data_defaults.h"
#include "convert/conversion/steps/old_system_data_password.h"
#include "convert/storage/data_set/record_layouts.h"
#include "convert/storage/data_set/record_types.h"

namespace kirva::conversion {

using namespace settings_chunks;
using storage::Nth;
using storage::Set;
using storage::TextField;

namespace {

using Area = std::span<const std::uint8_t>;
using Record = std::vector<std::uint8_t>;

constexpr std::string_view kUnknown = "Unknown";
constexpr std::string_view kVersionOneDatePattern = "mm/dd/yyyy";
constexpr std::string_view kDayFirstDatePattern = "dd/mm/yyyy";

std::string TextAt(Area area, ChunkText field) {
  return ReadLengthText(area, field.offset, field.capacity).value_or("");
}
// A field of an entry that starts at `base`.
TextField InEntry(TextField field, int base) { return TextField{base + field.offset, field.capacity}; }

std::uint8_t Byte(Area area, std::size_t offset) { return ReadU8(area, offset).value_or(0); }
std::int32_t Long(Area area, std::size_t offset) { return ReadI32(area, offset).value_or(0); }

class Builder {
 public:
  Builder(const VersionOneSettings& settings, const DefaultRecordInputs& inputs, BuiltDefaults& built)
      : s_(settings), in_(inputs), built_(built) {}

  void BuildAll() {
    BuildCounters();
    BuildAddressBlock();
    BuildNames();
    BuildCodeLists();
    BuildGeneralSettings();
    BuildAttendanceCodes();
    BuildAccessList();
    BuildFurtherSettings();
    BuildColours();
    BuildSettingsTable();
  }

 private:
  Record& Start(std::int32_t id) {
    Record& record = built_.records[id];
    record.assign(static_cast<std::size_t>(storage::DefaultRecordLength(id)), 0);
    storage::StartRecord(record, storage::kDefault, in_.change_date);
    Set(record, storage::header::kId, id);
    return record;
  }

  // Copies `count` texts of a repeated group of the version-1 area into one of the record.
  void CopyTexts(Record& record, TextField first, int stride, Area area, ChunkText from, std::size_t from_stride,
                 std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      Set(record, Nth(first, static_cast<int>(i), stride), TextAt(area, NthText(from, i, from_stride)));
    }
  }

  void BuildCounters() {
    using namespace storage::system_counters;
    Record& record = Start(kId);
    const bool carried = Long(s_.data6, data6::kCountersInUse) != 0;
    for (std::size_t type = 0; type < data6::kCounters; ++type) {
      const std::int32_t value = carried ? Long(s_.data6, data6::Counter(type)) : 0;
      Set(record, Nth(kCounter, static_cast<int>(type), kCounterStride), value);
    }
    Set(record, kDataSetDate, in_.today);
    Set(record, kDataSetTime, in_.now);
    Set(record, kArchive, 0);
  }

  void BuildAddressBlock() {
    using namespace defaults::address_block;
    Record& record = Start(kId);
    CopyTexts(record, kLine, kLineStride, s_.general, general::kAddressLine, general::kAddressLineStride,
              general::kAddressLines);
    Set(record, kCity, TextAt(s_.general, general::kAddressCity));
    Set(record, kState, TextAt(s_.general, general::kAddressState));
    Set(record, kPostalCode, TextAt(s_.general, general::kAddressPostalCode));
  }

  void BuildNames() {
    {
      using namespace defaults::date_names;
      Record& record = Start(kId);
      CopyTexts(record, kName, kStride, s_.general, general::kUserDateName, general::kNameStride,
                general::kUserDateNames);
      for (int i = 0; i < kUserDates; ++i) {
        built_.kept.user_date_names[i] = storage::Get(record, Nth(kName, i, kStride));
      }
    }
    using namespace defaults::text_names;
    Record& record = Start(kId);
    CopyTexts(record, kUserTextName, kStride, s_.general, general::kUserTextName, general::kNameStride,
              general::kUserTextNames);
    CopyTexts(record, kRelationshipName, kStride, s_.general, general::kRelationshipName, general::kNameStride,
              general::kRelationshipNames);
  }

  // Entry 0 "Unknown", entries 1 to 10 from the version-1 list; an entry that reads "UNKNOWN" in
  // upper case is emptied and its number (the last such) becomes the list's unknown code.
  std::uint8_t FillCodeList(Record& record, TextField first, Area area, ChunkText from) {
    using namespace defaults::code_lists;
    Set(record, first, kUnknown);
    std::uint8_t unknown_code = 0;
    for (int i = 1; i < kEntries; ++i) {
      const TextField entry = Nth(first, i, kStride);
      const std::string text = TextAt(area, NthText(from, static_cast<std::size_t>(i - 1), general::kCodeListStride));
      if (UpperCase(text) == "UNKNOWN") {
        unknown_code = static_cast<std::uint8_t>(i);
      } else {
        Set(record, entry, text);
      }
    }
    return unknown_code;
  }

  void BuildCodeLists() {
    using namespace defaults::code_lists;
    Record& record = Start(kId);
    built_.kept.unknown_codes[0] = FillCodeList(record, kFirstList, s_.general, general::kCodeListEntry);
    built_.kept.unknown_codes[1] = FillCodeList(record, kSecondList, s_.data3, data3::kCodeListEntry);
    const std::string_view sexes[] = {kUnknown, "Male", "Female"};
    for (int i = 0; i < 3; ++i) Set(record, Nth(kSexName, i, kSexNameStride), sexes[i]);
  }

  void BuildGeneralSettings() {
    using namespace defaults::general_settings;
    Record& record = Start(kId);
    Set(record, kText18, TextAt(s_.general, general::kText110));
    Set(record, kByte22, Byte(s_.general, general::kByte114));
    Set(record, kCity, TextAt(s_.general, general::kCity));
    Set(record, kState, TextAt(s_.general, general::kState));
    Set(record, kPostalCode, TextAt(s_.general, general::kPostalCode));
    Set(record, kText64, TextAt(s_.data4, data4::kText));
    const bool day_first = TextAt(s_.user3, user3::kOptions).find(user3::kDayFirstSwitch) != std::string::npos;
    built_.kept.date_pattern = std::string(day_first ? kDayFirstDatePattern : kVersionOneDatePattern);
    Set(record, kDatePattern, built_.kept.date_pattern);
    Set(record, kTaxIdOption, 0);
    Set(record, kByte174, kByte174Value);
  }

  static bool AllowedAttendanceCode(std::uint8_t code) {
    return code == ' ' || (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z');
  }

  void BuildAttendanceCodes() {
    using namespace defaults::attendance_codes;
    Record& record = Start(kId);
    for (int i = 1; i <= kAbbreviations; ++i) {
      std::uint8_t code = ' ';
      std::string text;
      if (i <= static_cast<int>(general::kAttendanceCodes)) {
        code = Byte(s_.general, general::AttendanceCode(static_cast<std::size_t>(i)));
        text = TextAt(s_.general, general::AttendanceText(static_cast<std::size_t>(i)));
        if (!AllowedAttendanceCode(code)) {
          code = 'Z';
          built_.attendance_codes_replaced = true;
        }
      }
      Set(record, Code(i), code);
      Set(record, Text(i), text);
    }
  }

  std::string AccessPassword() const { return TextAt(s_.data1, data1::kPassword); }

  void BuildAccessList() {
    using namespace defaults::access_list;
    Record& record = Start(kId);
    const std::string password = AccessPassword();
    Set(record, kProtected, password.empty() ? 0 : 1);
    Set(record, kByte19, 1);
    std::array<std::string, kEntries> passwords{};
    if (!password.empty()) {
      passwords[0] = password;
      passwords[1] = in_.general_password;
      passwords[2] = password;
    }
    for (int k = 0; k < kEntries; ++k) {
      const bool owner = k == 0 || (k == 2 && !password.empty());
      const bool general_access = k == 1 && !password.empty();
      Set(record, Rights(k), owner ? kOwnerRights : general_access ? kGeneralRights : kUnusedRights);
      Set(record, Password(k), ScramblePassword(passwords[k]));
    }
  }

  void BuildFurtherSettings() {
    using namespace defaults::further_settings;
    Record& record = Start(kId);
    Set(record, kPassword, AccessPassword());
    CopyTexts(record, kPaymentKindName, kPaymentKindStride, s_.general, general::kPaymentKindName,
              general::kNameStride, general::kPaymentKindNames);
    Set(record, kDate, ReadDateText(TextAt(s_.general, general::kDate), kVersionOneDatePattern));
    Set(record, kByte154, Byte(s_.data5, data5::kByte));
    Set(record, kText176, TextAt(s_.data5, data5::kText));
    Set(record, kByte193, Byte(s_.user2, user2::kByte));
    Set(record, kText195, TextAt(s_.user2, user2::kText));
  }

  void BuildColours() {
    using namespace defaults::colours;
    Record& record = Start(kId);
    Set(record, kUserByte, Byte(s_.user1, user1::kUserByte));
    std::copy(s_.user4.begin(), s_.user4.end(), record.begin() + kColours);
  }

  void BuildSettingsTable() {
    using namespace defaults::settings_table;
    for (int k = 0; k < kRecords; ++k) {
      Record& record = Start(kFirstId + k);
      for (int j = 0; j < kEntriesPerRecord; ++j) {
        const std::size_t e = static_cast<std::size_t>(kEntriesPerRecord * k + j + 1);
        const std::size_t from = general::TableEntry(e);
        const int at = kFirstEntry + kEntrySize * j;
        const std::int32_t value = Long(s_.general, from + general::kTableValue);
        Set(record, InEntry(kText25, at), TextAt(s_.general, Within(from, general::kTableText25)));
        Set(record, InEntry(kText15, at), TextAt(s_.general, Within(from, general::kTableText15)));
        Set(record, InEntry(kValueText, at), value == 0 ? std::string() : std::to_string(value));
      }
    }
  }

  const VersionOneSettings& s_;
  const DefaultRecordInputs& in_;
  BuiltDefaults& built_;
};

}  // namespace

BuiltDefaults BuildDefaultRecords(const VersionOneSettings& settings, const DefaultRecordInputs& inputs) {
  BuiltDefaults built;
  Builder(settings, inputs, built).BuildAll();
  return built;
}

}  // namespace kirva::conversion
