/*
 * Turns an opened help file into a readable listing. DumpHelpFile walks the index and reads each
 * topic it points to, and DumpTopic writes that topic's paragraphs with the references marked in
 * the text, then the references as a list. Everything is appended to the one string in the
 * listing, and a topic that cannot be read adds to a count instead of ending the run.
 */
#include "tools/help/help_dump.h"

#include <cstdio>

#include "common/cp437.h"
#include "tools/help/help_format.h"

namespace kirva::help {
namespace {

// Code page 437 characters show as their glyphs; controls, the backslash and the no-break
// blank 255 (invisible as a glyph) as \xNN.
void AppendByte(std::string& out, char c) {
  // Plain char may be signed, and bytes from 128 up would then be negative and fail the range
  // tests below.
  const auto b = static_cast<unsigned char>(c);
  if (b >= 32 && b < 127 && c != '\\') {
    out.push_back(c);
  } else if (b >= 128 && b < 255) {
    out += EncodeUtf8(Cp437GlyphToUnicode(b));
  } else {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", b);
    out += hex;
  }
}

void DumpTopic(std::uint16_t number, std::int32_t position, const HelpTopic& topic, std::string& out) {
  out += "topic " + std::to_string(number) + " at " + std::to_string(position) + ": " +
         std::to_string(topic.paragraphs().size()) + " paragraphs, " +
         std::to_string(topic.cross_refs().size()) + " cross references\n";
  // Runs on through all paragraphs, line ends included, because reference offsets count from the
  // start of the topic and not of the paragraph.
  std::int64_t text_position = 0;
  int paragraph_number = 0;
  for (const HelpParagraph& p : topic.paragraphs()) {
    out += "  paragraph " + std::to_string(++paragraph_number) + (p.wrap ? ", wrapped, " : ", unwrapped, ") +
           std::to_string(p.text.size()) + " bytes\n    |";
    for (std::size_t i = 0; i < p.text.size(); ++i, ++text_position) {
      for (const HelpCrossRef& ref : topic.cross_refs()) {
        // Offsets count from 1. A reference with offset 26 and length 6 opens before position 25
        // and closes after position 26 - 1 + 6 - 1 = 30.
        if (ref.offset - 1 == text_position) out += "{";
      }
      if (p.text[i] == kLineEnd) {
        // A new row starts only if more text follows, so the line end that closes a paragraph does
        // not add an empty row.
        out += (i + 1 < p.text.size()) ? "\n    |" : "";
      } else {
        AppendByte(out, p.text[i]);
      }
      for (const HelpCrossRef& ref : topic.cross_refs()) {
        if (ref.offset - 1 + ref.length - 1 == text_position) out += ":" + std::to_string(ref.topic) + "}";
      }
    }
    out += "\n";
  }
  int ref_number = 0;
  for (const HelpCrossRef& ref : topic.cross_refs()) {
    out += "  cross reference " + std::to_string(++ref_number) + ": topic " + std::to_string(ref.topic) +
           ", offset " + std::to_string(ref.offset) + ", length " + std::to_string(ref.length) + "\n";
  }
}

}  // namespace

HelpFileListing DumpHelpFile(HelpFile& file) {
  HelpFileListing listing;
  if (!file.found()) {
    listing.text = "no help data\n";
    return listing;
  }
  std::string& out = listing.text;
  out = "help data at " + std::to_string(file.base()) + ", index at " +
                    std::to_string(file.index_position()) + ", " + std::to_string(file.index().size()) +
                    " index entries\n";
  // The index may have more entries than there are valid topic numbers; stopping at the highest
  // one also keeps the cast to 16 bits exact.
  for (std::size_t n = 0; n < file.index().size() && n <= kHighestTopicNumber; ++n) {
    // Zero or less marks a number without a topic, which is not an error and is not listed.
    if (file.index()[n] <= 0) continue;
    out += "\n";
    // ReadTopic and not GetTopic, which would put the no-help text in place of a damaged topic and
    // hide the failure.
    const std::optional<HelpTopic> topic = file.ReadTopic(static_cast<std::uint16_t>(n));
    if (topic) {
      DumpTopic(static_cast<std::uint16_t>(n), file.index()[n], *topic, out);
    } else {
      out += "topic " + std::to_string(n) + " at " + std::to_string(file.index()[n]) + ": unreadable\n";
      ++listing.unreadable_topics;
    }
  }
  return listing;
}

}  // namespace kirva::help
