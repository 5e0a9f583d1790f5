/*
 * Counts message lines and sends them to the log file, at once or after sorting. WriteLine counts
 * each line, then passes it to Append or, after HoldLines, keeps it with its place until
 * WriteHeldLines. Create and the destructor both go through Close, which writes held lines first.
 */
#include "convert/conversion/progress/error_log.h"

#include <algorithm>

#include "common/length_text.h"
#include "platform/dos/dos_system.h"

namespace kirva::conversion {

namespace {
constexpr std::string_view kLogFileName = "Errors.Log";
constexpr std::string_view kLineEnd = "\r\n";
}  // namespace

std::string ErrorLogNameFor(std::string_view program_path, int dos_major_version) {
  std::string directory;
  if (dos_major_version >= 3) {
    std::string_view path = program_path.substr(0, std::min(program_path.size(), kErrorLogNameLimit));
    std::size_t slash = path.find_last_of('\\');
    if (slash != std::string_view::npos) directory = std::string(path.substr(0, slash + 1));
  }
  // The cut can shorten the file name: a 75-character directory leaves only "Error".
  std::string name = directory + std::string(kLogFileName);
  return name.substr(0, std::min(name.size(), kErrorLogNameLimit));
}

std::string ErrorLogName() {
  return ErrorLogNameFor(dos::ProgramPath(), dos::GetDosVersion().major);
}

ErrorLog::~ErrorLog() { Close(); }

bool ErrorLog::Create(const std::string& name) {
  // This also ends holding, so HoldLines must come after Create.
  Close();
  name_ = name;
  lines_ = 0;
  records_named_ = 0;
  last_named_ = 0;
  open_ = file_.Create(name) == dos::kOk;
  return open_;
}

void ErrorLog::WriteLine(std::string_view text) {
  ++lines_;
  // Only the previous serial is remembered, so a record returned to later counts again; serial 0
  // counts as none.
  if (progress_ != nullptr && progress_->record_serial() != 0 && progress_->record_serial() != last_named_) {
    last_named_ = progress_->record_serial();
    ++records_named_;
  }
  if (holding_) {
    held_.emplace_back(place_, std::string(text));
    return;
  }
  Append(text);
}

void ErrorLog::Append(std::string_view text) {
  if (!open_) return;
  // Cutting before the line end is added keeps CR LF whole, at most 257 bytes together.
  std::string line = CutText(text, kMaxTextLength);
  line += kLineEnd;
  file_.Write({reinterpret_cast<const std::uint8_t*>(line.data()), line.size()});
}

void ErrorLog::HoldLines() {
  holding_ = true;
  place_.clear();
}

void ErrorLog::WriteHeldLines() {
  holding_ = false;
  std::stable_sort(held_.begin(), held_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& line : held_) Append(line.second);
  held_.clear();
  held_.shrink_to_fit();
}

bool ErrorLog::Close() {
  // Must precede clearing open_, or Append would drop the held lines.
  if (holding_) WriteHeldLines();
  if (!open_) return false;
  open_ = false;
  return file_.Close() == dos::kOk;
}

bool ErrorLog::is_open() const { return open_; }

}  // namespace kirva::conversion
