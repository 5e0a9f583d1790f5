// The error log Errors.Log of a conversion run: a DOS text file of message lines, each exactly
// the message text followed by CR LF, with no header, time stamps or prefixes. A log that could
// not be created drops every line; a line that cannot be written is lost and later lines are
// still attempted. Nothing here ever fails the run.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "convert/conversion/progress/progress_display.h"
#include "platform/dos/dos_files.h"

namespace kirva::conversion {

inline constexpr std::size_t kErrorLogNameLimit = 80;

// The log's name: the program's own directory (from its full path cut to 80 characters, as DOS
// 3 and later report it; empty under an earlier DOS or when the path is unknown) followed by
// "Errors.Log", cut to 80 characters.
std::string ErrorLogName();
std::string ErrorLogNameFor(std::string_view program_path, int dos_major_version);

class ErrorLog {
 public:
  ErrorLog() = default;
  ~ErrorLog();
  ErrorLog(const ErrorLog&) = delete;
  ErrorLog& operator=(const ErrorLog&) = delete;

  // Creates the log empty at `name` (a DOS or host path); an old log is overwritten.
  bool Create(const std::string& name);
  // Appends the text (at most 255 characters) and a line end.
  void WriteLine(std::string_view text);
  bool Close();
  bool is_open() const;

  // For a step that handles its records in another order than the one it reports them in: from
  // HoldLines on, lines wait in memory, each under the place set last by SetLinePlace (a text
  // that sorts as the records are to be reported), until WriteHeldLines writes them ordered by
  // place, lines of one place in the order they came. They count at once, as written lines do.
  void HoldLines();
  void SetLinePlace(std::string_view place) { place_.assign(place); }
  void WriteHeldLines();

  // The records the log names are counted by the record the run handles as each line is
  // written: lines written while one record is handled name that one record.
  void CountRecordsBy(const ProgressDisplay& progress) { progress_ = &progress; }
  // Lines written since the log was created (also those a log that could not be created lost),
  // and the records they name.
  std::int32_t lines() const { return lines_; }
  std::int32_t records_named() const { return records_named_; }
  // The name the log was created with.
  const std::string& name() const { return name_; }

 private:
  void Append(std::string_view text);

  dos::File file_;
  bool open_ = false;
  std::string name_;
  const ProgressDisplay* progress_ = nullptr;
  std::int32_t lines_ = 0;
  std::int32_t records_named_ = 0;
  std::int64_t last_named_ = 0;
  bool holding_ = false;
  std::string place_;
  std::vector<std::pair<std::string, std::string>> held_;
};

}  // namespace kirva::conversion
