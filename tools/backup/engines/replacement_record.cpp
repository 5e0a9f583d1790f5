#include "tools/backup/engines/replacement_record.h"

#include <cstdint>
#include <cstdio>

#include "common/upper_case.h"
#include "platform/dos/dos_entries.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_path.h"
#include "tools/backup/engines/engine_paths.h"
#include "tools/backup/set_format/check_sum.h"

namespace kirva::backup {
namespace {

constexpr std::string_view kFirstLine = "KIRVA RESTORE RECORD 1";
constexpr std::string_view kLineEnd = "\r\n";
constexpr char kSeparator = '|';
// A record of the ten data-set files is well under a kilobyte; anything this large is no record.
constexpr uint32_t kLargestRecord = 64 * 1024;

constexpr std::string_view kPhaseNames[] = {"RESTORING", "REPLACING", "UNDOING"};

ReplacementChangeHook change_hook = nullptr;

uint32_t RecordSum(std::string_view bytes) {
  return ~UpdateCheckSumFast(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 0xFFFFFFFFu);
}

// The last line (without its end) of a record of `steps` steps whose lines before it are `before`.
std::string EndLine(size_t steps, std::string_view before) {
  char end[48];
  std::snprintf(end, sizeof end, "END %zu %08X", steps, static_cast<unsigned>(RecordSum(before)));
  return end;
}

// Relative, inside the directory, a name DOS can hold, and free of the separator.
bool IsRecordedName(std::string_view name, bool may_be_empty) {
  if (name.empty()) return may_be_empty;
  return name.find(kSeparator) == std::string_view::npos && StaysInside(name) && dos::ParseDosPath(name).has_value();
}

// The next line of `bytes` from `at` (without its end), or false when no whole line is left.
bool NextLine(std::string_view bytes, size_t& at, std::string_view& line) {
  const size_t end = bytes.find(kLineEnd, at);
  if (end == std::string_view::npos) return false;
  line = bytes.substr(at, end - at);
  at = end + kLineEnd.size();
  return true;
}

bool DecodeStep(std::string_view text, RecordedStep& step) {
  const size_t first = text.find(kSeparator);
  if (first == std::string_view::npos) return false;
  const size_t second = text.find(kSeparator, first + 1);
  if (second == std::string_view::npos) return false;
  step.temporary = std::string(text.substr(0, first));
  step.target = std::string(text.substr(first + 1, second - first - 1));
  step.aside = std::string(text.substr(second + 1));
  return IsRecordedName(step.temporary, false) && IsRecordedName(step.target, false) &&
         IsRecordedName(step.aside, true);
}

bool ReadWhole(const std::string& path, std::string& bytes, dos::DosError& error) {
  dos::File file;
  error = file.Open(path, dos::kOpenRead);
  if (error != dos::kOk) return false;
  const auto size = file.Size();
  if (!size.ok() || size.value > kLargestRecord) return true;  // read as damaged
  bytes.assign(size.value, '\0');
  const auto read = file.Read({reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()});
  if (!read.ok() || read.value != size.value) bytes.clear();
  return true;
}

}  // namespace

std::string EncodeReplacementRecord(const ReplacementRecord& record) {
  std::string bytes(kFirstLine);
  bytes += kLineEnd;
  bytes += "PHASE ";
  bytes += kPhaseNames[static_cast<int>(record.phase)];
  bytes += kLineEnd;
  for (const RecordedStep& step : record.steps) {
    bytes += "STEP " + step.temporary + kSeparator + step.target + kSeparator + step.aside;
    bytes += kLineEnd;
  }
  bytes += EndLine(record.steps.size(), bytes);
  bytes += kLineEnd;
  return bytes;
}

bool DecodeReplacementRecord(std::string_view bytes, ReplacementRecord& record) {
  record = {};
  size_t at = 0;
  std::string_view line;
  if (!NextLine(bytes, at, line) || line != kFirstLine) return false;
  if (!NextLine(bytes, at, line) || !line.starts_with("PHASE ")) return false;
  bool known = false;
  for (int p = 0; p < 3; ++p) {
    if (line.substr(6) == kPhaseNames[p]) {
      record.phase = static_cast<ReplacementPhase>(p);
      known = true;
    }
  }
  if (!known) return false;
  for (;;) {
    const size_t line_start = at;
    if (!NextLine(bytes, at, line)) return false;
    if (line.starts_with("STEP ")) {
      RecordedStep step;
      if (!DecodeStep(line.substr(5), step)) return false;
      record.steps.push_back(std::move(step));
      continue;
    }
    return line == EndLine(record.steps.size(), bytes.substr(0, line_start)) && at == bytes.size() &&
           !record.steps.empty();
  }
}

bool WriteReplacementRecord(const std::string& directory, const ReplacementRecord& record) {
  const std::string next = directory + std::string(kReplacementRecordNextName);
  const std::string bytes = EncodeReplacementRecord(record);
  dos::File file;
  BeforeReplacementChange();
  bool written = file.Create(next) == dos::kOk;
  if (written) {
    const auto wrote = file.Write({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    written = wrote.ok() && wrote.value == bytes.size() && file.Commit() == dos::kOk;
  }
  written = file.Close() == dos::kOk && written;
  if (written) BeforeReplacementChange();
  if (written && dos::ReplaceFile(next, directory + std::string(kReplacementRecordName)) == dos::kOk) return true;
  dos::DeleteFile(next);
  return false;
}

RecordRead ReadReplacementRecord(const std::string& directory, ReplacementRecord& record) {
  std::string bytes;
  dos::DosError error = dos::kOk;
  if (ReadWhole(directory + std::string(kReplacementRecordName), bytes, error)) {
    return DecodeReplacementRecord(bytes, record) ? RecordRead::kFound : RecordRead::kDamaged;
  }
  if (error != dos::kFileNotFound) return RecordRead::kDamaged;
  // Without the record, a next copy is whole only when it was committed and the step that puts
  // it in place was cut short; one cut short while written came before any rename (the first
  // record is in place before the first rename) and means nothing.
  if (ReadWhole(directory + std::string(kReplacementRecordNextName), bytes, error)) {
    if (DecodeReplacementRecord(bytes, record)) return RecordRead::kFound;
    dos::DeleteFile(directory + std::string(kReplacementRecordNextName));
  }
  return RecordRead::kNone;
}

std::string RecordedName(const std::string& directory, const std::string& path) {
  return UpperCase(path).starts_with(UpperCase(directory)) ? path.substr(directory.size()) : "";
}

void SetReplacementChangeHook(ReplacementChangeHook hook) { change_hook = hook; }

void BeforeReplacementChange() {
  if (change_hook != nullptr) change_hook();
}

bool RemoveReplacementRecord(const std::string& directory) {
  BeforeReplacementChange();
  dos::DeleteFile(directory + std::string(kReplacementRecordNextName));
  const dos::DosError removed = dos::DeleteFile(directory + std::string(kReplacementRecordName));
  return removed == dos::kOk || removed == dos::kFileNotFound;
}

}  // namespace kirva::backup
