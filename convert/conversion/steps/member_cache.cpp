#include "convert/conversion/steps/member_cache.h"

#include "convert/storage/data_set/record_layouts.h"

namespace kirva::conversion {

bool MemberCache::Fetch(std::int32_t member_id) {
  if (valid_ && id_ == member_id) return true;
  member_.fill(0);
  valid_ = data_set_.DsReadById(member_, storage::kMember, member_id);
  id_ = member_id;
  if (!valid_) member_.fill(0);
  return valid_;
}

std::string MemberCache::LastName() const {
  return valid_ ? storage::Get(member_, storage::member::kLastName) : std::string();
}

}  // namespace kirva::conversion
