// The relation types of the data set: each code joins a left-hand and a right-hand record type
// and has a name for the log. Codes 1 to 10 are the relationships between members (their names
// are the data set's relationship names); codes of 99 and above join other kinds of records.
// The outdated types are those that only the conversion uses; they are removed at its end.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kirva::conversion {

inline constexpr std::uint16_t kGroupToGroup = 99;
inline constexpr std::uint16_t kMemberToMember = 102;   // left: a household member, right: its head
inline constexpr std::uint16_t kMemberToAddress = 103;  // left: member, right: address
inline constexpr std::uint16_t kDepositedContribution = 111;
inline constexpr std::uint16_t kDepositToContribution = 112;
inline constexpr std::uint16_t kFundToDeposit = 113;
inline constexpr std::uint16_t kFundToPledge = 115;
inline constexpr std::uint16_t kExportedDeposit = 116;

// The relationships between two members have the codes 1 to this.
inline constexpr std::uint16_t kRelationshipCount = 10;

// A right-hand type of this value or above is not a record of the data set and is never
// renumbered.
inline constexpr int kNotRenumberedType = 14;

struct RelationTypeInfo {
  std::string_view name;
  int left_type;   // record type of the left-hand ID
  int right_type;  // record type of the right-hand ID; kNotRenumberedType: not a record
};

// The type's description; none for a code whose record types are unknown.
std::optional<RelationTypeInfo> FindRelationType(std::uint16_t code);

// Removed at the end of the conversion, in this order.
inline constexpr std::array<std::uint16_t, 11> kOutdatedRelationTypes = {102, 103, 110, 114, 111, 112,
                                                                         113, 115, 116, 120, 121};

}  // namespace kirva::conversion
