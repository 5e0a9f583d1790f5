// The prompts, questions and messages of kirvabak on a terminal: each box of the system becomes
// its text (line breaks kept, the centring mark dropped, code page 437 shown as UTF-8) followed
// by the choices, answered with one line: "y" for OK or Yes, "n" for No (Cancel where there is
// no No), Esc or "c" for Cancel, and an empty line (Enter) for the button the box has focused:
// OK or Yes, but No for the questions that open on No (erase the disk, restore from a DOS
// shell), so that Enter never erases or overwrites what the box advises against; the end of
// input answers Cancel.
// With `yes` every Yes/No question is answered Yes without reading, and the first disk prompt
// is taken as answered OK (the disk is in the drive, as for a scheduled job); later disk
// prompts still read a line, since only someone at the drive can change the disk, and the end
// of input there is remembered (InputEndedAt) so that the run's one error can name the disk.
// Two streams: `data` takes only the listing and the results (Line, Show of an Information
// box), `talk` every prompt, question, warning, error and progress line, so that the data can
// be piped while the user answers at the terminal.
// With `live` (`talk` is a terminal) Status shows one line that is rewritten in place and
// cleared before any other output; without it Status shows nothing.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

namespace kirva::backup {

// An interrupt (SIGINT, SIGTERM, SIGHUP) ends a run as a cancel does, so that it leaves what a
// cancel leaves: the handlers only note the signal, a prompt waiting for input sees the end of
// its input, and the engines' next progress report cancels. InterruptSignal is the signal
// noted, 0 while none came.
void InstallInterruptHandlers();
int InterruptSignal();

class TerminalConversation {
 public:
  using LineReader = std::function<std::optional<std::string>()>;
  TerminalConversation(LineReader read_line, std::ostream& data, std::ostream& talk, bool yes, bool live = false);

  // A message box: its title ("Warning", "Error", "Information") and text; Information is a
  // result (data), the others go to `talk`.
  void Show(const std::string& title, const std::string& text);
  // OK / Cancel; true for OK.
  bool Confirm(const std::string& text);
  // A disk prompt (OK / Cancel) for the disk `needed` names, as "Kirvandelstrome Backup Disk
  // #2 in drive A:"; true for OK.
  bool DiskPrompt(const std::string& text, const std::string& needed);
  // The progress line (file, percent, bytes), shown in place on a live terminal.
  void Status(const std::string& text);
  // Yes / No / Cancel: 0, 1, 2; an empty line gives `enter_answer` (Yes or No, the focused
  // button).
  int Ask(const std::string& text, int enter_answer = 0);
  // One line of data (the listing, a result).
  void Line(const std::string& text);
  // One line of progress (a file done, a formatting step), to `talk`.
  void Note(const std::string& text);
  // Output to `talk` as it is, without a line break (the bell).
  void Write(const std::string& text);
  bool live() const { return live_; }
  // The disk a prompt needed when the input ended there; empty when it did not.
  const std::string& InputEndedAt() const { return input_ended_at_; }

  // The box text as terminal lines.
  static std::string Plain(const std::string& text);

 private:
  std::optional<std::string> Answer();
  // Removes the progress line, so that the next output starts at the beginning of the line.
  void ClearStatus();

  LineReader read_line_;
  std::ostream& data_;
  std::ostream& out_;  // talk
  bool yes_;
  bool live_;
  bool first_disk_prompted_ = false;
  bool input_ended_ = false;
  std::string input_ended_at_;
  std::string status_;  // the progress line on the screen, empty when none
};

}  // namespace kirva::backup
