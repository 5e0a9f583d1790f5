/*
 * Shows message boxes as text and turns typed lines into their answers. Whatever prints calls
 * ClearStatus first, because status_ must match the progress line standing on the terminal.
 * Confirm and Ask both read through Answer, where a noted signal and the end of input look the
 * same, and DiskPrompt builds on Confirm.
 */
#include "tools/kirvabak/terminal_conversation.h"

#include <signal.h>

#include <csignal>
#include <ostream>

#include "common/cp437.h"
#include "tools/backup/engines/backup_messages.h"

namespace kirva::backup {
namespace {

// The handler can run between any two instructions, so it shares just this one object, of a type
// that is written in one piece. A later signal replaces the number, and nothing sets it back to 0.
volatile std::sig_atomic_t interrupt_signal = 0;

void NoteInterrupt(int signal) { interrupt_signal = signal; }

}  // namespace

void InstallInterruptHandlers() {
  struct sigaction action {};
  action.sa_handler = &NoteInterrupt;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a read waiting at a prompt returns, and the prompt sees the end of input.
  action.sa_flags = 0;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

int InterruptSignal() { return interrupt_signal; }

TerminalConversation::TerminalConversation(LineReader read_line, std::ostream& data, std::ostream& talk, bool yes,
                                           bool live)
    : read_line_(std::move(read_line)), data_(data), out_(talk), yes_(yes), live_(live) {}

void TerminalConversation::ClearStatus() {
  // status_ is filled only by Status on a live terminal, so a pipe gets no erase sequence from
  // here.
  if (status_.empty()) return;
  out_ << "\r\x1b[K" << std::flush;
  status_.clear();
}

void TerminalConversation::Status(const std::string& text) {
  if (!live_ || text == status_) return;
  // Carriage return, the line, and the rest of the old line erased.
  out_ << '\r' << Cp437ToUtf8(text) << "\x1b[K" << std::flush;
  status_ = text;
}

// "\x03Disk full\rRetry" becomes "Disk full" and "Retry" on two lines.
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
  // An empty text prints nothing, its title included, and leaves the progress line standing.
  if (text.empty()) return;
  ClearStatus();
  (title == "Information" ? data_ : out_) << title << ": " << Plain(text) << '\n' << std::flush;
}

void TerminalConversation::Line(const std::string& text) {
  ClearStatus();
  data_ << Cp437ToUtf8(text) << '\n' << std::flush;
}

void TerminalConversation::Note(const std::string& text) {
  ClearStatus();
  out_ << Cp437ToUtf8(text) << '\n' << std::flush;
}

void TerminalConversation::Write(const std::string& text) {
  ClearStatus();
  // The text goes out unconverted, unlike in Line and Note, so it must already be UTF-8.
  out_ << text << std::flush;
}

std::optional<std::string> TerminalConversation::Answer() {
  // Once a signal is noted the reader is not called again, so later prompts cannot block.
  std::optional<std::string> line = read_line_ && InterruptSignal() == 0 ? read_line_() : std::nullopt;
  // The signal may have arrived during the read; a line that came back all the same must not count
  // as an answer.
  if (InterruptSignal() != 0) line.reset();
  if (!line) {
    input_ended_ = true;
    return std::nullopt;
  }
  while (!line->empty() && (line->back() == '\r' || line->back() == '\n' || line->back() == ' ')) line->pop_back();
  return line;
}

bool TerminalConversation::Confirm(const std::string& text) {
  ClearStatus();
  out_ << Plain(text) << "\n[Enter] OK, [Esc/c] Cancel: " << std::flush;
  for (;;) {
    const auto line = Answer();
    if (!line) {
      out_ << '\n';
      return false;
    }
    // Whole lines are compared after Answer has trimmed trailing blanks: a single space counts as
    // Enter, while "yes" matches nothing and gets the choices again.
    if (line->empty() || *line == "y" || *line == "Y" || *line == "k" || *line == "K") return true;
    if (*line == "\x1b" || *line == "c" || *line == "C" || *line == "n" || *line == "N") return false;
    out_ << "[Enter] OK, [Esc/c] Cancel: " << std::flush;
  }
}

bool TerminalConversation::DiskPrompt(const std::string& text, const std::string& needed) {
  const bool first = !first_disk_prompted_;
  first_disk_prompted_ = true;
  if (yes_ && first) {
    ClearStatus();
    out_ << Plain(text) << "\n[Enter] OK, [Esc/c] Cancel: (--yes: the disk is taken as inserted)\n" << std::flush;
    return true;
  }
  if (Confirm(text)) return true;
  // A typed Cancel also gets this far; input_ended_ tells the two apart.
  if (input_ended_) input_ended_at_ = needed;
  return false;
}

int TerminalConversation::Ask(const std::string& text, int enter_answer) {
  const char* const choices =
      enter_answer == kAnswerNo ? "[y] Yes, [Enter/n] No, [Esc/c] Cancel: " : "[Enter/y] Yes, [n] No, [Esc/c] Cancel: ";
  ClearStatus();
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
    // The same test chose the text of the choices, so Enter does what the brackets say.
    if (line->empty()) return enter_answer == kAnswerNo ? kAnswerNo : kAnswerYes;
    if (*line == "y" || *line == "Y") return kAnswerYes;
    if (*line == "n" || *line == "N") return kAnswerNo;
    if (*line == "\x1b" || *line == "c" || *line == "C") return kAnswerCancel;
    out_ << choices << std::flush;
  }
}

}  // namespace kirva::backup
