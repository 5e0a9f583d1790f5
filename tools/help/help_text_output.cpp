/*
 * Turns a topic into plain output lines, asked for in ascending order so that each GetLine resumes
 * where the previous one stopped.
 */
#include "tools/help/help_text_output.h"

namespace kirva::help {

char FilterHelpCharacter(char c) {
  // Where char is signed, 223 would otherwise compare as a negative number.
  const auto b = static_cast<unsigned char>(c);
  if (b == 223) return '-';
  if (b < 32 || b > 127) return ' ';
  return c;
}

bool WriteHelpText(HelpTopic& topic, HelpTextSink& sink) {
  topic.SetWidth(kOutputWidth);
  const int lines = topic.NumLines();
  for (int i = 1; i <= lines; ++i) {
    std::string line = topic.GetLine(i);
    for (char& c : line) c = FilterHelpCharacter(c);
    line += "\r\n";
    if (!sink.Write(line)) return false;
  }
  return true;
}

}  // namespace kirva::help
