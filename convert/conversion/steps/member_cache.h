// The member record last read by the pledge and contribution steps: consecutive records of one
// member (they come in member order) read the member once. A member that cannot be read leaves
// the cache empty, so every record that names it is looked up, and reported, on its own. The
// empty cache stands for member ID 0, which names no member: no read, an empty name.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "convert/storage/data_set/data_set.h"

namespace kirva::conversion {

class MemberCache {
 public:
  explicit MemberCache(storage::DataSet& data_set) : data_set_(data_set) {}

  // Makes the member with this ID the cached one; false when it had to be read and could not
  // (the cache is then empty). A call for the cached ID reads nothing.
  bool Fetch(std::int32_t member_id);
  // The cached member's last name; empty when the cache is empty.
  std::string LastName() const;

 private:
  storage::DataSet& data_set_;
  std::array<std::uint8_t, storage::kRecordBufferSize> member_{};
  std::int32_t id_ = 0;
};

}  // namespace kirva::conversion
