/*
 * Turns topics into the bytes of a help file. Add checks one topic and stores it as a finished
 * object; Build then joins the header, the objects in number order and the index. A refused topic
 * leaves the earlier ones untouched, because the object is stored only after the last check.
 */
#include "tools/help/help_file_writer.h"

#include <limits>

#include "common/byte_fields.h"

#include "tools/help/help_format.h"

namespace kirva::help {
namespace {

void PutWord(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.resize(out.size() + 2);
  WriteU16(out, out.size() - 2, value);
}

void PutLongint(std::vector<std::uint8_t>& out, std::int32_t value) {
  out.resize(out.size() + 4);
  WriteI32(out, out.size() - 4, value);
}

}  // namespace

bool HelpFileWriter::Add(std::uint16_t number, const std::vector<HelpParagraph>& paragraphs,
                         const std::vector<HelpCrossRef>& cross_refs, std::string* error) {
  // This limit also keeps the entry count in Build at 32768 or less, which fits its word.
  if (number > kHighestTopicNumber) {
    *error = "topic number " + std::to_string(number) + " is above " + std::to_string(kHighestTopicNumber);
    return false;
  }
  // Both counts are stored as words; 65536 would be cut to 0.
  if (paragraphs.size() > std::numeric_limits<std::uint16_t>::max() ||
      cross_refs.size() > std::numeric_limits<std::uint16_t>::max()) {
    *error = "topic " + std::to_string(number) + " has too many paragraphs or cross references";
    return false;
  }
  std::vector<std::uint8_t> object;
  PutWord(object, kTopicObjectType);
  PutWord(object, static_cast<std::uint16_t>(paragraphs.size()));
  for (const HelpParagraph& p : paragraphs) {
    if (p.text.size() > std::numeric_limits<std::uint16_t>::max()) {
      *error = "a paragraph of topic " + std::to_string(number) + " is longer than 65535 bytes";
      return false;
    }
    PutWord(object, static_cast<std::uint16_t>(p.text.size()));
    object.push_back(p.wrap ? 1 : 0);
    object.insert(object.end(), p.text.begin(), p.text.end());
  }
  PutWord(object, static_cast<std::uint16_t>(cross_refs.size()));
  for (const HelpCrossRef& ref : cross_refs) {
    // The offset is a signed 16-bit value, so only the lower bound needs a check.
    if (ref.offset < 1) {
      *error = "a cross reference of topic " + std::to_string(number) + " is not at an offset from 1 to 32767";
      return false;
    }
    PutWord(object, ref.topic);
    PutWord(object, static_cast<std::uint16_t>(ref.offset));
    object.push_back(ref.length);
  }
  topics_[number] = std::move(object);
  return true;
}

std::vector<std::uint8_t> HelpFileWriter::Build() const {
  std::vector<std::uint8_t> out;
  PutWord(out, kSignatureWord1);
  PutWord(out, kSignatureWord2);
  PutLongint(out, 0);  // not used by the reader
  PutLongint(out, 0);  // index position, set below
  // One entry for each number up to the highest: topics 0 and 5 give six entries, no topics give
  // none.
  const std::size_t count = topics_.empty() ? 0 : static_cast<std::size_t>(topics_.rbegin()->first) + 1;
  // 0 marks a number without text; no topic can start there, since the header does.
  std::vector<std::int32_t> positions(count, 0);
  for (const auto& [number, object] : topics_) {
    positions[number] = static_cast<std::int32_t>(out.size());
    out.insert(out.end(), object.begin(), object.end());
  }
  // Known only now that the topics are in place.
  WriteI32(out, kIndexPositionOffset, static_cast<std::int32_t>(out.size()));
  PutWord(out, kIndexObjectType);
  PutWord(out, static_cast<std::uint16_t>(count));
  for (std::int32_t position : positions) PutLongint(out, position);
  return out;
}

}  // namespace kirva::help
