// The household step "Modifying Members into version 2 structures.": for every "Member to
// Address" relation (by address, then member) a household record (a member record of kind 2)
// is added with the member as its head, the spouse (a relation of the spouse relation type that
// lives at the same address) beside the head, and the household's other members (the "Member to
// Member" relations whose right-hand ID is the head). Each person gets the household's ID, name
// and address and its role, and its tax identification is normalised unless Default record 6
// says otherwise. Every missing record or failed write goes to the error log; the step goes on.
#pragma once

#include <cstdint>
#include <string_view>

#include "convert/conversion/steps/conversion_run.h"
#include "convert/storage/data_set/record_fields.h"

namespace kirva::conversion {

inline constexpr std::uint8_t kHeadOrSpouse = 1;
inline constexpr std::uint8_t kOtherMember = 2;

void ModifyMembersIntoHouseholds(ConversionRun& run);

// The relationship code (1 to 10) whose name in Default record 4 reads "SPOUSE" in upper case,
// the first one when several do; 0 when none does or the record is missing.
std::uint16_t SpouseRelationType(storage::DataSet& data_set);

// Where a person is put in a household.
struct HouseholdPlace {
  std::int32_t address_id = 0;
  std::int32_t household_id = 0;
  std::string_view household_name;
  std::uint8_t role = kHeadOrSpouse;
};

// Sets the person's household fields, normalises its tax identification when `tax_option` is
// 0, and writes the person back at `record_number`, where it was read; a failed write goes to
// the error log.
void AddToHousehold(ConversionRun& run, storage::RecordBytes person, std::int32_t record_number,
                    const HouseholdPlace& place, std::uint8_t tax_option);

}  // namespace kirva::conversion
