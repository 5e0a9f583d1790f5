// A walk over one key of a record type in key order, for steps that read and store records on
// the way: every step looks the next entry up from the key it stands on, so stores in between
// (also of other records of the same file) cannot lose its place.
#pragma once

#include <cstdint>
#include <string>

#include "convert/storage/data_set/data_set.h"

namespace kirva::conversion {

class IndexWalk {
 public:
  IndexWalk(storage::DataSet& data_set, int type, int key_number)
      : data_set_(data_set), type_(type), key_number_(key_number) {}

  // The smallest entry; false when the key is empty.
  bool First() { return data_set_.DsFirst(type_, key_number_, key_, record_number_); }
  // The first entry not below `key`.
  bool FirstAtLeast(std::string key) {
    key_ = std::move(key);
    return data_set_.DsFindAtLeast(type_, key_number_, key_, record_number_);
  }
  // The entry after the current one; false at the end.
  bool Next() { return data_set_.DsFindAbove(type_, key_number_, key_, record_number_); }

  const std::string& key() const { return key_; }
  std::int32_t record_number() const { return record_number_; }

 private:
  storage::DataSet& data_set_;
  int type_;
  int key_number_;
  std::string key_;
  std::int32_t record_number_ = 0;
};

}  // namespace kirva::conversion
