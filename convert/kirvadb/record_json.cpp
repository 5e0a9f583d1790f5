/*
 * Turns a record into an ordered JSON object and supplies the note text and hex text that the
 * visitor templates call for. RecordToJson sets the type name first, then lets VisitRecord drive a
 * JsonFields that fills the same object, so the keys stand in visiting order. Dates pass through
 * DateToJson, note texts through NoteText.
 */
#include "convert/kirvadb/record_json.h"

#include <cstdio>
#include <vector>

#include "common/day_number.h"
#include "convert/kirvadb/record_visit.h"
#include "convert/storage/data_set/note_scramble.h"

namespace kirva::storage {

using Json = nlohmann::ordered_json;

namespace record_visit {

std::string NoteText(ConstRecordBytes record) {
  std::vector<std::uint8_t> text(record.begin() + note::kTextOffset,
                                 record.begin() + note::kTextOffset + note::kTextSize);
  // Unscrambles a copy in place, so the caller's record stays as it was; the end can be looked for
  // only afterwards.
  ScrambleNoteText(text, NoteScrambleKey());
  // Without a 0 or an end mark the whole field is text.
  std::size_t end = 0;
  while (end < text.size() && text[end] != 0 && text[end] != note::kEndOfText) ++end;
  return Cp437ToUtf8(std::string_view(reinterpret_cast<const char*>(text.data()), end));
}

std::string HexText(ConstRecordBytes bytes) {
  static const char* digits = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    // High half first: 0x5A gives "5a".
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

}  // namespace record_visit

Json DateToJson(std::int32_t day_number) {
  std::optional<CalendarDate> date = DateOfDayNumber(day_number);
  if (!date) return nullptr;
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date->year, date->month, date->day);
  return text;
}

Json RecordToJson(ConstRecordBytes record, int type) {
  Json out = Json::object();
  out["type"] = IsRecordType(type) && !TypeInfo(type).name.empty() ? std::string(TypeInfo(type).name)
                                                                    : "type " + std::to_string(type);
  JsonFields fields(out);
  VisitRecord(record, type, fields);
  return out;
}

}  // namespace kirva::storage
