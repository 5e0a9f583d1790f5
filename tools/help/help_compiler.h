// The help compiler: turns a help text source into the topics of a help file.
//
// Source format, one directive or text line per line:
//   # …                           a comment (a "#" in the first column)
//   .topic NUMBER NAME [TITLE]    starts topic NUMBER (0 … 32767) named NAME (letters, digits,
//                                 "-" and "_"); a TITLE becomes the topic's first line
//   |text                         an unwrapped line, shown as it is (the "|" is dropped)
//   (empty line)                  an empty line on the screen; also ends a wrapped paragraph
//   any other line                text of a wrapped paragraph; its lines are joined with a blank
// The source is UTF-8; every character must exist in code page 437, the help file's encoding.
// In text, {words:TARGET} is a cross reference showing "words" and leading to TARGET, a topic
// NAME or NUMBER; "{{" and "}}" stand for literal braces. Blanks inside a reference's words in a
// wrapped paragraph are stored as the no-break blank 255, so a reference never breaks across
// lines. Errors name the file, the line and the fault.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/help/help_topic.h"

namespace kirva::help {

struct CompiledTopic {
  std::uint16_t number = 0;
  std::string name;
  std::vector<HelpParagraph> paragraphs;
  std::vector<HelpCrossRef> cross_refs;
};

struct CompileResult {
  std::vector<CompiledTopic> topics;  // in source order
  std::vector<std::string> errors;    // "FILE:LINE: message"; empty when the source is sound
};

// Compiles `source`; `file_name` is used in error messages only.
CompileResult CompileHelpSource(std::string_view source, std::string_view file_name);

// Compiles and builds the complete help file; false with the errors when the source is faulty.
bool BuildHelpFile(std::string_view source, std::string_view file_name, std::vector<std::uint8_t>* file,
                   std::vector<std::string>* errors);

}  // namespace kirva::help
