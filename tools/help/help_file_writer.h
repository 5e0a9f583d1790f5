// Writer of help files in the layout the reader expects: header, the topics in number order,
// then the index. Used by the help compiler and by checks that need a help file.
//
// The writer refuses what the layout cannot hold (a paragraph over 65535 bytes, a reference
// offset over 32767) by returning false from Add, naming the fault in `error`.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/help/help_topic.h"

namespace kirva::help {

class HelpFileWriter {
 public:
  // Adds topic `number` (0 … 32767); a number added twice keeps the later topic.
  bool Add(std::uint16_t number, const std::vector<HelpParagraph>& paragraphs,
           const std::vector<HelpCrossRef>& cross_refs, std::string* error);

  // The complete help data; its positions start at 0.
  std::vector<std::uint8_t> Build() const;

 private:
  std::map<std::uint16_t, std::vector<std::uint8_t>> topics_;  // stored topic objects
};

}  // namespace kirva::help
