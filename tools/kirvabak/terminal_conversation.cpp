#include "tools/kirvabak/terminal_conversation.h"

#include <ostream>

#include "common/cp437.h"
#include "tools/backup/engines/backup_messages.h"

namespace kirva::backup {

TerminalConversation::TerminalConversation(LineReader read_line, std::ostream& out, bool yes)
    : read_line_(std::move(read_line)), out_(out), yes_(yes) {}

std::string TerminalConversation::Plain(const std::string& text) {
  std::string lines;
  for (char c : text) {
    if (c == '\r') {
      lines += '\n';
    } else if (c != '\x03') {
      lines += c;
    }
  }
  return Cp437ToUtf8(lines);
}

void TerminalConversation::Show(const std::string& title, const std::string& text) {
  if (text.empty()) return;
  out_ << title << ": " << Plain(text) << '\n' << std::flush;
}

void TerminalConversation::Line(const std::string& text) { out_ << Cp437ToUtf8(text) << '\n' << std::flush; }

void TerminalConversation::Write(const std::string& text) { out_ << text << std::flush; }

std::optional<std::string> TerminalConversation::Answer() {
  std::optional<std::string> line = read_line_ ? read_line_() : std::nullopt;
  if (!line) return std::nullopt;
  while (!line->empty() && (line->back() == '\r' || line->back() == '\n' || line->back() == ' ')) line->pop_back();
  return line;
}

bool TerminalConversation::Confirm(const std::string& text) {
  out_ << Plain(text) << "\n[Enter] OK, [Esc/c] Cancel: " << std::flush;
  for (;;) {
    const auto line = Answer();
    if (!line) {
      out_ << '\n';
      return false;
    }
    if (line->empty() || *line == "y" || *line == "Y" || *line == "k" || *line == "K") return true;
    if (*line == "\x1b" || *line == "c" || *line == "C" || *line == "n" || *line == "N") return false;
    out_ << "[Enter] OK, [Esc/c] Cancel: " << std::flush;
  }
}

int TerminalConversation::Ask(const std::string& text, int enter_answer) {
  const char* const choices =
      enter_answer == kAnswerNo ? "[y] Yes, [Enter/n] No, [Esc/c] Cancel: " : "[Enter/y] Yes, [n] No, [Esc/c] Cancel: ";
  out_ << Plain(text) << "\n" << choices << std::flush;
  if (yes_) {
    out_ << "y\n" << std::flush;
    return kAnswerYes;
  }
  for (;;) {
    const auto line = Answer();
    if (!line) {
      out_ << '\n';
      return kAnswerCancel;
    }
    if (line->empty()) return enter_answer == kAnswerNo ? kAnswerNo : kAnswerYes;
    if (*line == "y" || *line == "Y") return kAnswerYes;
    if (*line == "n" || *line == "N") return kAnswerNo;
    if (*line == "\x1b" || *line == "c" || *line == "C") return kAnswerCancel;
    out_ << choices << std::flush;
  }
}

}  // namespace kirva::backup
