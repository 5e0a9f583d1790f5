// Help text as it is printed or saved: the topic wrapped at 78 columns, one line per display
// line followed by carriage return and line feed, turned into plain ASCII (the upper-half block
// becomes "-", every other character below 32 or above 127 a blank).
#pragma once

#include <string>
#include <string_view>

#include "tools/help/help_topic.h"

namespace kirva::help {

inline constexpr int kOutputWidth = 78;

// Where the lines go: the printer or a text file.
class HelpTextSink {
 public:
  virtual ~HelpTextSink() = default;
  // False when the bytes could not all be written.
  virtual bool Write(std::string_view bytes) = 0;
};

char FilterHelpCharacter(char c);

// Writes every line of `topic` to `sink`, stopping at the first failed write; leaves the topic
// wrapped at the output width. False when a write failed.
bool WriteHelpText(HelpTopic& topic, HelpTextSink& sink);

}  // namespace kirva::help
