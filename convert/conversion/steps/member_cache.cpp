/*
 * Fills a one-record buffer by member ID; LastName reads whatever the last Fetch left there.
 */
#include "convert/conversion/steps/member_cache.h"

#include "convert/storage/data_set/record_layouts.h"

namespace kirva::conversion {

bool MemberCache::Fetch(std::int32_t member_id) {
  if (member_id == id_) return true;
  member_.fill(0);
  id_ = 0;
  if (!data_set_.DsReadById(member_, storage::kMember, member_id)) {
    // Zeroed again so that nothing from a failed read reaches LastName.
    member_.fill(0);
    return false;
  }
  id_ = member_id;
  return true;
}

std::string MemberCache::LastName() const { return storage::Get(member_, storage::member::kLastName); }

}  // namespace kirva::conversion
