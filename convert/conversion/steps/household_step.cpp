/*
 * Turns member-to-address relations into household records and puts the people concerned in them.
 * ModifyMembersIntoHouseholds walks the relations and hands each pair to one HouseholdBuilder,
 * whose Build reads head, address and spouse into buffers, makes and stores the household, and
 * then writes the people back through AddToHousehold. The household is stored before its people
 * are written because they carry the ID that the store gives it. The buffers and record numbers
 * are reused from one pair to the next, so ReadPeople has to run first in each Build.
 */
#include "convert/conversion/steps/household_step.h"

#include <array>
#include <string>

#include "common/day_number.h"
#include "common/upper_case.h"
#include "convert/conversion/steps/relation_types.h"
#include "convert/conversion/steps/relations.h"
#include "convert/conversion/steps/salutation.h"
#include "convert/conversion/steps/tax_identification.h"
#include "convert/storage/data_set/record_keys.h"
#include "convert/storage/data_set/record_layouts.h"

namespace kirva::conversion {
namespace {

namespace member = storage::member;
using storage::DataSet;
using storage::Get;
using storage::kAddress;
using storage::kMember;
using storage::Nth;
using storage::Set;

using Buffer = std::array<std::uint8_t, storage::kRecordBufferSize>;

// Default record 4: the ten relationship names; Default record 6: the tax-identification option.
constexpr std::int32_t kRelationshipNamesDefault = 4;
constexpr storage::TextField kRelationshipName{146, 15};
constexpr int kRelationshipNameStride = 16;
constexpr std::int32_t kOptionsDefault = 6;
constexpr storage::ByteField kTaxOption{91};

// Cuts the buffer, which has the same size for every record type, to the length of a member
// record. The span points into the buffer and must not outlive it.
std::span<std::uint8_t> MemberBytes(Buffer& buffer) {
  return std::span<std::uint8_t>(buffer.data(), static_cast<std::size_t>(storage::TypeInfo(kMember).length));
}
std::span<std::uint8_t> AddressBytes(Buffer& buffer) {
  return std::span<std::uint8_t>(buffer.data(), static_cast<std::size_t>(storage::TypeInfo(kAddress).length));
}

// Reads the record into the zero-filled buffer and gives its record number, at which it is
// written back (so that a record whose ID is 0 or less, which a store by ID would add again, is
// updated as every other); a record that is not there leaves the buffer zero and gives 0.
std::int32_t ReadOrClear(DataSet& data_set, Buffer& buffer, int type, std::int32_t id) {
  buffer.fill(0);
  std::int32_t record_number = 0;
  if (data_set.DsFindExact(type, 1, storage::IdKey(id), record_number) &&
      data_set.DsReadAt(buffer, type, record_number)) {
    return record_number;
  }
  // Also reached when the key was found but the read failed; clearing again means callers see
  // either a whole record or zeros.
  buffer.fill(0);
  return 0;
}

// A zero-filled buffer has ID 0, so this tells a cleared buffer from a filled one. Negative IDs
// count as a person.
bool HoldsPerson(const Buffer& buffer) { return Get(buffer, storage::header::kId) != 0; }

std::string FullName(const Buffer& person) {
  return Get(person, member::kFirstName) + " " + Get(person, member::kLastName);
}

// A missing options record gives 0, the same value that makes AddToHousehold normalise the tax
// identification.
std::uint8_t TaxOption(DataSet& data_set) {
  Buffer options{};
  if (!data_set.DsReadById(options, storage::kDefault, kOptionsDefault)) return 0;
  return Get(options, kTaxOption);
}

// The spouse of the member: the other side of a spouse relation, looked for with the member on
// the right first, then on the left.
bool FindSpouse(DataSet& data_set, std::uint16_t spouse_type, std::int32_t member_id, std::int32_t& spouse_id) {
  // 0 is what SpouseRelationType gives when no name matches; nobody then has a spouse and no
  // relation is looked up.
  if (spouse_type == 0) return false;
  // With the relation (2, 1), member 1 finds 2 by the right-hand search; member 2 finds nothing
  // there and gets 1 from the left-hand one.
  return FirstRelationFor(data_set, spouse_type, member_id, RelationKey::kByRight, spouse_id) ||
         FirstRelationFor(data_set, spouse_type, member_id, RelationKey::kByLeft, spouse_id);
}

// Whether the spouse's first "Member to Address" relation names another address.
bool LivesElsewhere(DataSet& data_set, std::int32_t spouse_id, std::int32_t address_id) {
  // A spouse without an address relation counts as living at this address, since the lookup fails
  // and the result is false.
  std::int32_t spouse_address = 0;
  return FirstRelationFor(data_set, kMemberToAddress, spouse_id, RelationKey::kByLeft, spouse_address) &&
         spouse_address != address_id;
}

// Builds one household per call of Build. The spouse type and tax option are fixed for the whole
// run, while the buffers hold the people of the current pair only.
class HouseholdBuilder {
 public:
  HouseholdBuilder(ConversionRun& run, std::uint16_t spouse_type, std::uint8_t tax_option)
      : run_(run), data_set_(run.data_set), spouse_type_(spouse_type), tax_option_(tax_option) {}

  void Build(std::int32_t address_id, std::int32_t member_id);

 private:
  void ReadPeople(std::int32_t address_id, std::int32_t member_id);
  // Needs what ReadPeople left in the buffers, and may clear spouse_ when the spouse lives
  // elsewhere.
  void MakeHouseholdRecord(std::int32_t address_id);
  void AddOtherMembers(std::int32_t member_id, const HouseholdPlace& place);

  ConversionRun& run_;
  DataSet& data_set_;
  const std::uint16_t spouse_type_;
  const std::uint8_t tax_option_;
  Buffer member_{};
  Buffer address_{};
  Buffer spouse_{};
  Buffer household_{};
  // Record numbers of the records read; 0: not found.
  std::int32_t member_at_ = 0;
  std::int32_t address_at_ = 0;
  std::int32_t spouse_at_ = 0;
  // Kept even when spouse_ is cleared or its record is not found, so that AddOtherMembers still
  // recognises the spouse and passes over it.
  std::int32_t spouse_id_ = 0;
};

void HouseholdBuilder::Build(std::int32_t address_id, std::int32_t member_id) {
  run_.progress.Tick();
  ReadPeople(address_id, member_id);
  MakeHouseholdRecord(address_id);
  std::int32_t household_id = 0;
  // The store puts the new ID into household_, so it can be read only afterwards. If the store
  // fails the ID stays 0, yet the people still get the address and the name.
  if (data_set_.DsStore(MemberBytes(household_), kMember)) {
    household_id = Get(household_, storage::header::kId);
  } else {
    run_.log.WriteLine("Could NOT add Household record for " + FullName(member_));
  }
  // HouseholdPlace holds only a view of the name, so the string needs a variable that lives until
  // the last AddToHousehold below.
  const std::string household_name = Get(household_, member::kHouseholdName);
  // The address ID comes from the record that was read, so people get 0 when the address is not
  // found, while the household record keeps the ID named by the relation.
  HouseholdPlace place{Get(address_, storage::header::kId), household_id, household_name, kHeadOrSpouse};
  if (member_at_ != 0) AddToHousehold(run_, MemberBytes(member_), member_at_, place, tax_option_);
  // Tests the buffer and not spouse_at_, because MakeHouseholdRecord may have cleared the spouse
  // while the record number stayed set.
  if (HoldsPerson(spouse_)) AddToHousehold(run_, MemberBytes(spouse_), spouse_at_, place, tax_option_);
  place.role = kOtherMember;
  AddOtherMembers(member_id, place);
  // Written back as it is, so that it carries the version-2 stamp and date.
  if (address_at_ != 0) data_set_.DsStoreAt(AddressBytes(address_), kAddress, address_at_);
}

// Head and address are both read before anything is logged, since each one's message names the
// other.
void HouseholdBuilder::ReadPeople(std::int32_t address_id, std::int32_t member_id) {
  member_at_ = ReadOrClear(data_set_, member_, kMember, member_id);
  address_at_ = ReadOrClear(data_set_, address_, kAddress, address_id);
  if (address_at_ == 0) run_.log.WriteLine("Address for " + FullName(member_) + " was not found!");
  if (member_at_ == 0) {
    run_.log.WriteLine("Head of HouseHold for Address" + Get(address_, storage::address::kLine1) + " " +
                       Get(address_, storage::address::kCity) + " was not found!");
  }
  // FindSpouse may find no relation, and the spouse of the previous pair would then stay in the
  // buffer and join this household.
  spouse_.fill(0);
  spouse_id_ = 0;
  spouse_at_ = 0;
  // The record is read only when a relation was found, so having no spouse is not logged, but a
  // spouse relation without its record is. The search uses the ID from the relation and so works
  // for a missing head too.
  if (FindSpouse(data_set_, spouse_type_, member_id, spouse_id_) &&
      (spouse_at_ = ReadOrClear(data_set_, spouse_, kMember, spouse_id_)) == 0) {
    run_.log.WriteLine("Spouse for " + FullName(member_) + " was not found!");
  }
}

void HouseholdBuilder::MakeHouseholdRecord(std::int32_t address_id) {
  household_.fill(0);
  std::span<std::uint8_t> household = MemberBytes(household_);
  storage::StartRecord(household, kMember, run_.conversion_date);
  Set(household, member::kKind, member::kHousehold);
  // The dates need an explicit kNoDate because the zero fill does not give that value.
  for (int i = 0; i < member::kDateCount; ++i) {
    Set(household, Nth(member::kUserDate, i, member::kDateStride), kNoDate);
    Set(household, Nth(member::kFurtherDate, i, member::kDateStride), kNoDate);
  }
  if (member_at_ != 0) {
    // Clearing the buffer here keeps the spouse out of both the salutation below and the household
    // in Build.
    if (HoldsPerson(spouse_) &&
        LivesElsewhere(data_set_, spouse_id_, Get(address_, storage::header::kId))) {
      spouse_.fill(0);
    }
    Set(household, member::kText45, Salutation(member_, spouse_));
  } else if (HoldsPerson(spouse_)) {
    // The head is missing, so the spouse is greeted alone, with an empty buffer in the place of a
    // partner.
    Set(household, member::kText45, Salutation(spouse_, Buffer{}));
  } else {
    // Nobody of the household is known: the record keeps only its kind and dates.
    return;
  }
  Set(household, member::kAddressId, address_id);
  // From the head; when the head is missing these stay empty.
  Set(household, member::kHouseholdName, Get(member_, member::kLastName));
  Set(household, member::kTelephone, Get(member_, member::kTelephone));
  Set(household, member::kFirstListCode, Get(member_, member::kFirstListCode));
}

// Takes the left-hand members of the relations that have the head on the right. It works from the
// head's ID alone, so members are placed even when the head's record is missing.
void HouseholdBuilder::AddOtherMembers(std::int32_t member_id, const HouseholdPlace& place) {
  Buffer other{};
  std::int32_t other_id = 0;
  for (bool more = FirstRelationFor(data_set_, kMemberToMember, member_id, RelationKey::kByRight, other_id); more;
       more = NextRelationFor(data_set_, kMemberToMember, member_id, RelationKey::kByRight, other_id)) {
    // The mark turns before the member is handled, so that what the log says about it is
    // counted with it.
    run_.progress.Tick();
    // The spouse already has its role from Build and would be turned into kOtherMember here; one
    // living elsewhere is left alone too.
    if (other_id != spouse_id_) {
      if (std::int32_t other_at = ReadOrClear(data_set_, other, kMember, other_id); other_at != 0) {
        AddToHousehold(run_, MemberBytes(other), other_at, place, tax_option_);
      } else {
        run_.log.WriteLine("");
      }
    }
    // Checked once per relation, so a household without a name logs this line as many times as it
    // has other members.
    if (place.household_name.empty()) {
      run_.log.WriteLine("A Household record was added for an unknown household structure.");
    }
  }
}

}  // namespace

std::uint16_t SpouseRelationType(DataSet& data_set) {
  Buffer names{};
  if (!data_set.DsReadById(names, storage::kDefault, kRelationshipNamesDefault)) return 0;
  for (int i = 0; i < kRelationshipCount; ++i) {
    // The whole name has to match apart from case: "sPoUsE" does, "Spouses" does not.
    if (UpperCase(Get(names, Nth(kRelationshipName, i, kRelationshipNameStride))) == "SPOUSE") {
      return static_cast<std::uint16_t>(i + 1);
    }
  }
  return 0;
}

// Overwrites any earlier placement, so a person reached through several relations ends in the
// household built last.
void AddToHousehold(ConversionRun& run, storage::RecordBytes person, std::int32_t record_number,
                    const HouseholdPlace& place, std::uint8_t tax_option) {
  Set(person, member::kAddressId, place.address_id);
  Set(person, member::kHouseholdRole, place.role);
  Set(person, member::kHouseholdId, place.household_id);
  Set(person, member::kHouseholdName, place.household_name);
  // For example, " 123456789 " becomes "123-45-6789".
  if (tax_option == 0) Set(person, member::kTaxId, NormaliseTaxIdentification(Get(person, member::kTaxId)));
  if (!run.data_set.DsStoreAt(person, kMember, record_number)) {
    run.log.WriteLine("Could NOT add " + Get(person, member::kFirstName) + " " + Get(person, member::kLastName) +
                      " to their Household  -  relations and address are missing.");
  }
}

void ModifyMembersIntoHouseholds(ConversionRun& run) {
  const std::uint16_t spouse_type = SpouseRelationType(run.data_set);
  const std::uint8_t tax_option = TaxOption(run.data_set);
  run.progress.BeginInlineStep("Modifying Members into version 2 structures.");
  HouseholdBuilder builder(run, spouse_type, tax_option);
  RelationPair pair;  // by right: (address, member)
  // One household is made per relation, not per address: two members related to the same address
  // give two households.
  for (bool more = FirstRelationOfType(run.data_set, kMemberToAddress, RelationKey::kByRight, pair); more;
       more = NextRelationOfType(run.data_set, kMemberToAddress, RelationKey::kByRight, pair)) {
    builder.Build(pair.first, pair.second);
  }
  run.progress.EndStepSuccessful();
}

}  // namespace kirva::conversion
