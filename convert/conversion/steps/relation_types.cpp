#include "convert/conversion/steps/relation_types.h"

#include "convert/storage/data_set/record_types.h"

namespace kirva::conversion {

std::optional<RelationTypeInfo> FindRelationType(std::uint16_t code) {
  using storage::kAddress;
  using storage::kContribution;
  using storage::kDeposit;
  using storage::kFund;
  using storage::kGroup;
  using storage::kMember;
  using storage::kPledge;
  // Every relationship code 1 to 10 may be named in the data set (the spouse among them), so
  // all ten join two members, not only the six the version-1 data set names.
  if (code >= 1 && code <= kRelationshipCount) return RelationTypeInfo{"Member to Member", kMember, kMember};
  switch (code) {
    case kGroupToGroup: return RelationTypeInfo{"Group to Group", kGroup, kGroup};
    case 100:
    case 101:
    case 104: return RelationTypeInfo{"Group to Member", kGroup, kMember};
    case kMemberToMember: return RelationTypeInfo{"Member to Member", kMember, kMember};
    case kMemberToAddress: return RelationTypeInfo{"Member to Address", kMember, kAddress};
    case kDepositedContribution: return RelationTypeInfo{"Deposited Contribution", kContribution, kMember};
    case kDepositToContribution: return RelationTypeInfo{"Deposit to Contribution", kDeposit, kContribution};
    case kFundToDeposit: return RelationTypeInfo{"Fund to Deposit", kFund, kDeposit};
    case kFundToPledge: return RelationTypeInfo{"Fund to Pledge", kFund, kPledge};
    case kExportedDeposit: return RelationTypeInfo{"Exported Deposit", kDeposit, kNotRenumberedType};
    default: return std::nullopt;
  }
}

}  // namespace kirva::conversion
