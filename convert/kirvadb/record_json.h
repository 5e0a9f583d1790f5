// A version-2 record as a JSON object: its header (type name, ID, kind, stamp, date of change)
// and every field of its type decoded: texts as UTF-8, dates as ISO dates ("1993-06-15") or
// null, money as numbers, repeated groups as arrays (only the entries in use where the record
// counts them). Note texts are unscrambled. Default records carry the fields the layer knows
// (the counters of ID 1) and their other bytes as hex.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "convert/storage/data_set/record_fields.h"

namespace kirva::storage {

nlohmann::ordered_json RecordToJson(ConstRecordBytes record, int type);

// An ISO date for a day number, or null for -1 and anything outside the calendar.
nlohmann::ordered_json DateToJson(std::int32_t day_number);

// The visitor of record_visit.h that writes the fields of a record into a JSON object.
class JsonFields {
 public:
  explicit JsonFields(nlohmann::ordered_json& out) : out_(out) {}

  void Text(const char* name, std::string value) { out_[name] = std::move(value); }
  void Date(const char* name, std::int32_t day_number) { out_[name] = DateToJson(day_number); }
  void Integer(const char* name, std::int64_t value) { out_[name] = value; }
  void Real(const char* name, double value) { out_[name] = value; }

  template <typename Fill>
  void Array(const char* name, int count, Fill entry) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (int i = 0; i < count; ++i) {
      nlohmann::ordered_json item = nlohmann::ordered_json::object();
      JsonFields fields(item);
      entry(fields, i);
      list.push_back(item.size() == 1 && item.contains("value") ? item["value"] : item);
    }
    out_[name] = list;
  }

 private:
  nlohmann::ordered_json& out_;
};

}  // namespace kirva::storage
