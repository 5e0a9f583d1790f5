// The error log Errors.Log of a conversion run: a DOS text file of message lines, each exactly
// the message text followed by CR LF, with no header, time stamps or prefixes. A log that could
// not be created drops every line; a line that cannot be written is lost and later lines are
// still attempted. Nothing here ever fails the run.
#pragma once

#include <string>
#include <string_view>

#include "platform/dos/dos_files.h"

namespace kirva::conversion {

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

 private:
  dos::File file_;
  bool open_ = false;
};

}  // namespace kirva::conversion
