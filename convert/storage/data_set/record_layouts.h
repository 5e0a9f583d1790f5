// Byte layouts of the version-2 records: the common 18-byte header and the fields of each record
// type at their offsets. The main application reads these records, so every offset here is part
// of the data-set format. Repeated groups give their first entry and stride; use Nth() for the
// others. StartRecord() zero-fills a buffer and sets the header as a new record of a type needs.
#pragma once

#include <cstdint>

#include "convert/storage/data_set/record_fields.h"

namespace kirva::storage {

namespace header {
inline constexpr LongField kEngineLink{0};     // 0 in a live record; the engine's deleted chain
inline constexpr ByteField kKind{4};           // the type's kind within its file
inline constexpr WordField kPackedLength{5};   // always 0: packed records are not used
inline constexpr ByteField kType{7};
inline constexpr LongField kId{8};             // 0 = not yet assigned
inline constexpr WordField kStamp{12};
inline constexpr DateField kChangeDate{14};
inline constexpr int kSize = 18;
inline constexpr std::uint16_t kBuiltStamp = 0x0200;   // what a converter puts
inline constexpr std::uint16_t kStoredStamp = 513;     // what every store writes
}  // namespace header

namespace member {
inline constexpr ByteField kKind{18};  // 0 person, 2 household
inline constexpr std::uint8_t kPerson = 0;
inline constexpr std::uint8_t kHousehold = 2;
inline constexpr TextField kLastName{19, 20};
inline constexpr TextField kFirstName{40, 15};
inline constexpr TextField kSecondName{56, 15};
inline constexpr TextField kTitle{72, 10};
inline constexpr TextField kSuffix{83, 7};
inline constexpr TextField kAlternateName{91, 15};
inline constexpr TextField kText45{107, 45};  // households: the salutation line
inline constexpr TextField kTelephone{153, 14};
inline constexpr TextField kSecondTelephone{174, 14};
inline constexpr TextField kExtension{189, 4};
inline constexpr TextField kEnvelope{194, 8};
inline constexpr ByteField kSecondListCode{203};
inline constexpr ByteField kSex{204};  // 1 male, 2 female
inline constexpr ByteField kFirstListCode{213};
inline constexpr ByteField kHouseholdRole{214};  // 1 head or spouse, 2 other member
inline constexpr LongField kAddressId{215};
inline constexpr LongField kNoteId{219};
inline constexpr int kDateCount = 10;
inline constexpr int kDateStride = 4;
inline constexpr DateField kUserDate{223};
inline constexpr DateField kFurtherDate{263};
inline constexpr int kUserTextCount = 6;
inline constexpr int kUserTextStride = 21;
inline constexpr TextField kUserText{303, 20};
inline constexpr TextField kText40{471, 40};
inline constexpr TextField kTaxId{512, 11};
inline constexpr LongField kHouseholdId{524};
inline constexpr TextField kHouseholdName{528, 20};
}  // namespace member

namespace address {
inline constexpr TextField kLine1{18, 40};
inline constexpr TextField kLine2{59, 40};
inline constexpr TextField kCity{100, 25};
inline constexpr TextField kState{126, 3};
inline constexpr TextField kPostalCode{130, 10};
inline constexpr TextField kText15{141, 15};
}  // namespace address

namespace meeting {
inline constexpr LongField kGroupId{18};
inline constexpr TextField kGroupName{22, 25};
inline constexpr DateField kDate{48};
inline constexpr TextField kTime{52, 8};
inline constexpr TextField kPlace{61, 58};
inline constexpr ByteField kFlag{120};
inline constexpr int kValueCount = 10;
inline constexpr int kValueStride = 4;
inline constexpr LongField kValue{125};
inline constexpr LongField kNoteId{205};
}  // namespace meeting

namespace group {
inline constexpr TextField kName{18, 30};
inline constexpr ByteField kGroupType{49};  // from 1
inline constexpr TextField kText8{50, 8};
inline constexpr TextField kText35{59, 35};
inline constexpr ByteField kByte95{95};
inline constexpr TextField kText58{96, 58};
inline constexpr ByteField kFlag{155};
inline constexpr LongField kNoteId{156};
}  // namespace group

namespace contribution {
inline constexpr LongField kMemberId{18};
inline constexpr DateField kDate{22};
inline constexpr TextField kLastName{26, 20};
inline constexpr TextField kEnvelope{47, 8};
inline constexpr MoneyField kTotal{56};
inline constexpr ByteField kFundLineCount{64};
inline constexpr int kMaxFundLines = 11;
inline constexpr LongField kDepositId{65};  // 0 = not deposited
inline constexpr int kPaymentCount = 3;
inline constexpr int kPaymentStride = 32;
inline constexpr ByteField kPaymentKind{69};
inline constexpr MoneyField kPaymentAmount{70};
inline constexpr TextField kPaymentText16{78, 16};
inline constexpr TextField kPaymentText5{95, 5};
inline constexpr int kFundLineStride = 13;
inline constexpr LongField kFundLineFundId{165};
inline constexpr MoneyField kFundLineAmount{169};
inline constexpr ByteField kFundLineByte{177};
}  // namespace contribution

namespace deposit {
inline constexpr DateField kDate{18};
inline constexpr ByteField kState{22};
inline constexpr TextField kNumber{23, 20};
inline constexpr MoneyField kTotal{44};
inline constexpr ByteField kByte52{52};
inline constexpr ByteField kPaymentKindCount{53};
inline constexpr int kMaxPaymentKinds = 10;
inline constexpr ByteField kFundCount{54};
inline constexpr int kMaxFunds = 30;
inline constexpr int kPaymentKindStride = 9;
inline constexpr ByteField kPaymentKind{55};
inline constexpr MoneyField kPaymentKindAmount{56};
inline constexpr int kFundStride = 12;
inline constexpr LongField kFundId{145};
inline constexpr MoneyField kFundAmount{149};
}  // namespace deposit

// One fund entry of a pledge (21 bytes); also the record of the pledge overflow file.
namespace pledge_fund {
inline constexpr int kSize = 21;
inline constexpr LongField kFundId{0};
inline constexpr MoneyField kPaymentAmount{4};
inline constexpr DateField kStartDate{12};
inline constexpr DateField kEndDate{16};
inline constexpr ByteField kFrequency{20};  // 1..11
}  // namespace pledge_fund

namespace pledge {
inline constexpr LongField kMemberId{18};
inline constexpr DateField kDate{22};
inline constexpr TextField kLastName{26, 20};
inline constexpr TextField kEnvelope{47, 8};
inline constexpr MoneyField kTotal{56};
inline constexpr ByteField kFundCount{64};
inline constexpr int kMaxFunds = 6;
inline constexpr DateField kEarliestStart{65};
inline constexpr DateField kLatestEnd{69};
inline constexpr int kFundOffset = 73;  // six pledge_fund entries, 21 bytes apart
// A pledge_fund field of fund entry `index` (from 0) at its place in the pledge record.
template <typename Field>
constexpr Field FundField(Field entry_field, int index) {
  entry_field.offset += kFundOffset + index * pledge_fund::kSize;
  return entry_field;
}
}  // namespace pledge

namespace fund_posting {
inline constexpr LongField kMemberId{18};  // 0 for the total of all members
inline constexpr LongField kFundId{22};
inline constexpr DateField kPeriodStart{26};
inline constexpr DateField kPeriodEnd{30};
inline constexpr MoneyField kGiven{34};
inline constexpr MoneyField kPledged{42};
}  // namespace fund_posting

namespace attendance {
inline constexpr LongField kMemberId{18};
inline constexpr LongField kGroupId{22};
inline constexpr LongField kMeetingId{26};
inline constexpr DateField kDate{30};
inline constexpr ByteField kCode{34};
}  // namespace attendance

namespace fund {
inline constexpr TextField kName{18, 25};
inline constexpr TextField kText25{44, 25};
inline constexpr TextField kCode{70, 20};
inline constexpr TextField kText20{91, 20};
inline constexpr ByteField kByte112{112};
inline constexpr ByteField kPostingPeriod{113};  // 1..10
inline constexpr ByteField kByte114{114};
inline constexpr DateField kPostingYearStart{115};
}  // namespace fund

namespace relation {
inline constexpr WordField kRelationType{18};
inline constexpr ByteField kByte20{20};
inline constexpr LongField kLeftId{21};
inline constexpr ByteField kByte25{25};
inline constexpr LongField kRightId{26};
}  // namespace relation

namespace note {
inline constexpr int kTextOffset = 18;
inline constexpr int kTextSize = 530;
inline constexpr std::uint8_t kEndOfText = 26;  // Ctrl-Z closes member and group notes
}  // namespace note

// Default record 1: the next-ID counters of the fifteen types and the data set's stamps.
namespace system_counters {
inline constexpr std::int32_t kId = 1;
inline constexpr LongField kCounter{18};  // 15, 4 apart, by type code
inline constexpr int kCounterStride = 4;
inline constexpr DateField kDataSetDate{78};
inline constexpr LongField kDataSetTime{82};  // seconds since midnight
inline constexpr ByteField kArchive{86};
}  // namespace system_counters

// Default record 50: the layer sets its byte 37 at every open.
namespace default_50 {
inline constexpr std::int32_t kId = 50;
inline constexpr ByteField kOpenedMark{37};
}  // namespace default_50

// Zero-fills the type's length of `record` (for a Default record, the whole buffer) and sets
// the header of a new record: type code, ID 0, the converters' stamp and the date of change.
void StartRecord(RecordBytes record, int type, std::int32_t change_date);

}  // namespace kirva::storage
