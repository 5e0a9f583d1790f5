// Byte layouts of the version-1 records as the converters see them: the record files and their
// slot lengths, the record kinds of each file (byte 4), and the fields of every kind at their
// offsets. Members, groups, older contributions and deposits are stored packed and are expanded
// (version1_expanders.h) into the layouts given here; the other kinds are used as stored.
// Fields use the typed fields of record_fields.h, so Get/Set read them bounds-checked.
#pragma once

#include <cstdint>

#include "convert/storage/data_set/record_fields.h"

namespace kirva::conversion::v1 {

using storage::ByteField;
using storage::LongField;
using storage::MoneyField;
using storage::TextField;
using storage::WordField;
using storage::Nth;

// The version-1 work buffer the expanders fill (zero-filled first).
inline constexpr int kWorkBufferSize = 800;
// A logical record is at most this long (and a slot at most this long).
inline constexpr std::uint32_t kMaxRecordLength = 65520;

// Every version-1 record begins with these fields.
namespace record {
inline constexpr LongField kLiveMarker{0};  // 0 in every live record
inline constexpr ByteField kKind{4};        // the record's kind within its file
inline constexpr int kContentOffset = 5;
}  // namespace record

// The four record files (each name.DAT with an index name.IDX), their slot lengths and kinds.
namespace mem_add {
inline constexpr const char* kName = "MEM_ADD";
inline constexpr std::uint32_t kSlotLength = 200;
inline constexpr std::uint8_t kMember = 1;
inline constexpr std::uint8_t kAddress = 2;
inline constexpr std::uint8_t kMeeting = 3;
}  // namespace mem_add
namespace grp_fnd {
inline constexpr const char* kName = "GRP_FND";
inline constexpr std::uint32_t kSlotLength = 70;
inline constexpr std::uint8_t kGroup = 1;
inline constexpr std::uint8_t kContribution = 2;
inline constexpr std::uint8_t kDeposit = 3;
inline constexpr std::uint8_t kPledge = 4;
}  // namespace grp_fnd
namespace att_rec {
inline constexpr const char* kName = "ATT_REC";
inline constexpr std::uint32_t kSlotLength = 44;
inline constexpr std::uint8_t kAttendance = 1;
inline constexpr std::uint8_t kFund = 2;
}  // namespace att_rec
namespace mem_rel {
inline constexpr const char* kName = "MEM_REL";
inline constexpr std::uint32_t kSlotLength = 34;
inline constexpr std::uint8_t kRelation = 1;
}  // namespace mem_rel

// Dates are texts of up to 10 characters in the pattern "mm/dd/yyyy".
inline constexpr int kDateTextCapacity = 10;
inline constexpr const char* kDatePattern = "mm/dd/yyyy";

// Member (MEM_ADD kind 1), expanded. Stored packed: marker, kind, ID, the four bytes of
// kSex..kSecondListCode, then the texts in the order kEnvelope .. kTitle, the ten dates,
// kAlternateName, kText45, the six user texts and, only when present, kNotes; each text at its
// own length.
namespace member {
inline constexpr LongField kId{5};
inline constexpr TextField kEnvelope{9, 8};
inline constexpr TextField kTaxId{18, 11};
inline constexpr TextField kLastName{30, 20};
inline constexpr TextField kFirstName{51, 15};
inline constexpr TextField kSecondName{67, 15};
inline constexpr TextField kSuffix{83, 7};
inline constexpr TextField kTelephone{91, 14};
inline constexpr TextField kSecondTelephone{106, 14};
inline constexpr TextField kExtension{121, 4};
inline constexpr TextField kText25{126, 25};
inline constexpr TextField kTitle{152, 10};
inline constexpr ByteField kSex{163};  // 1 male, 2 female
inline constexpr std::uint8_t kMale = 1;
inline constexpr std::uint8_t kFemale = 2;
inline constexpr ByteField kHouseholdFlag{164};  // not 0: head or spouse
inline constexpr ByteField kFirstListCode{165};
inline constexpr ByteField kSecondListCode{166};
inline constexpr int kDateCount = 10;
inline constexpr int kDateStride = 11;
inline constexpr TextField kUserDate{167, 10};  // Nth(kUserDate, i, kDateStride)
inline constexpr TextField kAlternateName{277, 15};
inline constexpr TextField kText45{293, 45};
inline constexpr int kUserTextCount = 6;
inline constexpr int kUserTextStride = 21;
inline constexpr TextField kUserText{339, 20};  // Nth(kUserText, i, kUserTextStride)
inline constexpr TextField kNotes{465, 255};
// Stored form: the offset of the four bytes behind the ID, and of the first text.
inline constexpr int kStoredFlagsOffset = 9;
inline constexpr int kStoredTextsOffset = 13;
}  // namespace member

// Group (GRP_FND kind 1), expanded. Stored packed: marker, kind, ID, the bytes kType, kByte86,
// kFlag, then the texts kName, kText8, kText35, kText58 and, only when present, kNotes.
namespace group {
inline constexpr LongField kId{5};
inline constexpr TextField kName{9, 30};
inline constexpr ByteField kType{40};  // from 0
inline constexpr TextField kText8{41, 8};
inline constexpr TextField kText35{50, 35};
inline constexpr ByteField kByte86{86};
inline constexpr TextField kText58{87, 58};
inline constexpr ByteField kFlag{146};  // 1 = set
inline constexpr TextField kNotes{147, 255};
inline constexpr int kStoredFlagsOffset = 9;
inline constexpr int kStoredTextsOffset = 12;
}  // namespace group

// Address (MEM_ADD kind 2), stored as is.
namespace address {
inline constexpr LongField kId{5};
inline constexpr TextField kLine1{9, 58};
inline constexpr TextField kLine2{68, 58};
inline constexpr TextField kCity{127, 25};
inline constexpr TextField kState{153, 3};
inline constexpr TextField kPostalCode{157, 10};
inline constexpr TextField kText15{168, 15};
inline constexpr int kSize = 184;
}  // namespace address

// Meeting (MEM_ADD kind 3), stored as is; the notes' characters follow their 16-bit length.
namespace meeting {
inline constexpr LongField kId{5};
inline constexpr LongField kGroupId{9};
inline constexpr TextField kDate{13, 10};
inline constexpr TextField kTime{24, 8};
inline constexpr TextField kPlace{33, 58};  // place and description
inline constexpr ByteField kFlag{92};       // 1 = set
inline constexpr int kValueCount = 10;
inline constexpr int kValueStride = 4;
inline constexpr LongField kValue{93};      // Nth(kValue, i, kValueStride)
inline constexpr WordField kNotesLength{133};  // 0 = no notes
inline constexpr int kNotesOffset = 135;
}  // namespace meeting

// Contribution (GRP_FND kind 2). The current layout is stored as is and is exactly
// kFundLinesOffset + kFundLineSize * n bytes long; any other length is the older layout
// (namespace older), which is expanded into the current one.
namespace contribution {
inline constexpr LongField kId{5};
inline constexpr LongField kMemberId{9};
inline constexpr TextField kDate{13, 10};
inline constexpr TextField kEnvelope{24, 8};
inline constexpr MoneyField kTotal{33};
inline constexpr ByteField kFundLineCount{41};  // n
inline constexpr int kPaymentCount = 3;
inline constexpr int kPaymentsOffset = 42;
inline constexpr int kPaymentSize = 32;
// Within a payment entry (add kPaymentsOffset + i * kPaymentSize):
inline constexpr int kPaymentKind = 0;      // byte
inline constexpr int kPaymentAmount = 1;    // double
inline constexpr int kPaymentText16 = 9;    // text 16
inline constexpr int kPaymentText16Capacity = 16;
inline constexpr int kPaymentText5 = 26;    // text 5
inline constexpr int kPaymentText5Capacity = 5;
// The payment entry fields of entry 0; Nth(field, i, kPaymentSize) for the others.
inline constexpr ByteField kPaymentKindField{42};
inline constexpr MoneyField kPaymentAmountField{43};
inline constexpr TextField kPaymentText16Field{51, 16};
inline constexpr TextField kPaymentText5Field{68, 5};
inline constexpr int kFundLinesOffset = 138;
inline constexpr int kFundLineSize = 13;
// Within a fund line (add kFundLinesOffset + i * kFundLineSize):
inline constexpr int kFundLineFundId = 0;   // 32-bit
inline constexpr int kFundLineAmount = 4;   // double
inline constexpr int kFundLineByte = 12;
inline constexpr LongField kFundIdField{138};
inline constexpr MoneyField kFundAmountField{142};
inline constexpr ByteField kFundByteField{150};
// The stored length of a current-layout contribution of n fund lines.
constexpr int CurrentLength(int fund_lines) { return kFundLinesOffset + kFundLineSize * fund_lines; }

namespace older {
inline constexpr int kPaymentsOffset = 42;
inline constexpr int kPaymentSize = 28;
inline constexpr int kPaymentKind = 0;
inline constexpr int kPaymentAmount = 1;
inline constexpr int kPaymentText12 = 9;    // text 12, moves into the text 16 field
inline constexpr int kPaymentText12Capacity = 12;
inline constexpr int kPaymentText5 = 22;    // text 5
inline constexpr int kPaymentText5Capacity = 5;
inline constexpr int kFundLinesOffset = 126;
constexpr int Length(int fund_lines) { return kFundLinesOffset + kFundLineSize * fund_lines; }
}  // namespace older
}  // namespace contribution

// Deposit (GRP_FND kind 3), expanded. Stored: the first kPaymentsOffset + 9a bytes, followed at
// once by the b fund entries; expanding moves the fund entries to kFundsOffset.
namespace deposit {
inline constexpr LongField kId{5};
inline constexpr TextField kDate{9, 10};
inline constexpr ByteField kState{30};
inline constexpr LongField kNumber{31};
inline constexpr MoneyField kTotal{35};
inline constexpr ByteField kPaymentCount{43};  // a
inline constexpr ByteField kFundCount{44};     // b
inline constexpr int kPaymentsOffset = 45;
inline constexpr int kPaymentSize = 9;
inline constexpr ByteField kPaymentKind{45};     // Nth(.., i, kPaymentSize)
inline constexpr MoneyField kPaymentAmount{46};
inline constexpr int kMaxPayments = 10;          // room up to kFundsOffset
inline constexpr int kFundsOffset = 135;
inline constexpr int kFundSize = 12;
inline constexpr LongField kFundId{135};         // Nth(.., i, kFundSize)
inline constexpr MoneyField kFundAmount{139};
}  // namespace deposit

// Pledge (GRP_FND kind 4), stored as is.
namespace pledge {
inline constexpr LongField kId{5};
inline constexpr LongField kMemberId{9};
inline constexpr TextField kDate{13, 10};
inline constexpr TextField kEnvelope{24, 8};
inline constexpr MoneyField kTotal{33};
inline constexpr ByteField kFundCount{41};  // n, up to kMaxFunds
inline constexpr int kMaxFunds = 11;
inline constexpr int kFundsOffset = 42;
inline constexpr int kFundSize = 35;
// Fields of fund entry 0; Nth(field, i, kFundSize) for the others.
inline constexpr LongField kFundId{42};
inline constexpr MoneyField kFundAmount{46};     // amount of one payment
inline constexpr TextField kFundStartDate{54, 10};
inline constexpr TextField kFundEndDate{65, 10};
inline constexpr ByteField kFundFrequency{76};   // payment frequency, from 0
constexpr int Length(int funds) { return kFundsOffset + kFundSize * funds; }
}  // namespace pledge

// Attendance (ATT_REC kind 1), stored as is.
namespace attendance {
inline constexpr LongField kId{5};
inline constexpr LongField kMemberId{9};
inline constexpr LongField kGroupId{13};
inline constexpr LongField kMeetingId{17};
inline constexpr TextField kDate{21, 10};
inline constexpr ByteField kCode{32};
inline constexpr int kSize = 33;
}  // namespace attendance

// Fund (ATT_REC kind 2), stored as is.
namespace fund {
inline constexpr LongField kId{5};
inline constexpr TextField kName{9, 25};
inline constexpr TextField kText25{35, 25};
inline constexpr LongField kCode{93};     // fund code
inline constexpr LongField kNumber97{97};
inline constexpr ByteField kByte101{101};  // from 0
inline constexpr ByteField kPostingPeriod{102};  // from 0
inline constexpr ByteField kByte103{103};
inline constexpr TextField kPostingYearStart{104, 10};  // first day of the posting year
inline constexpr int kSize = 115;
}  // namespace fund

// Relation (MEM_REL kind 1), stored as is; relations have no ID of their own.
namespace relation {
inline constexpr WordField kType{5};
inline constexpr LongField kLeftId{7};
inline constexpr LongField kRightId{11};
inline constexpr int kSize = 15;
}  // namespace relation

}  // namespace kirva::conversion::v1
