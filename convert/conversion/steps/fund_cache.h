// The funds' posting terms as the payment arithmetic needs them: the first day of the fund's
// posting year and its posting period code, with the fund's label. Up to 30 funds are kept after
// their first read; further funds are read every time they are asked for. A fund that cannot be
// read, and a fund without a posting-year start, count from day 0 (1 January 1600); a fund that
// cannot be read has posting period 1 (daily).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "convert/storage/data_set/data_set.h"

namespace kirva::conversion {

struct FundTerms {
  std::int32_t id = 0;
  std::int32_t posting_year_start = 0;
  std::uint8_t posting_period = 1;
  std::uint8_t byte_112 = 0;
  std::string label;  // the fund's name without surrounding blanks, " (", its code and ")"
};

class FundCache {
 public:
  static constexpr int kCapacity = 30;

  explicit FundCache(storage::DataSet& data_set) : data_set_(data_set) {}

  // The terms of the fund with this ID, valid until the next look-up.
  const FundTerms& LookUp(std::int32_t fund_id);
  void Clear() { used_ = 0; }
  int size() const { return used_; }

 private:
  storage::DataSet& data_set_;
  std::array<FundTerms, kCapacity> entries_{};
  int used_ = 0;
  FundTerms uncached_;  // the last fund read that is not kept
};

}  // namespace kirva::conversion
