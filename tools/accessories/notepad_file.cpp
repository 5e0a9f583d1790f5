/*
 * Moves the notepad's text between disk, editor buffer and printer. Loading reads a file whole,
 * widens bare line feeds to CR LF pairs and returns the text with a LineEnds tag; the caller has
 * to hand that tag back on saving, because it decides whether the carriage returns are dropped
 * again. Saving goes through dos::FileSave and takes the backup's name from BackupFileName.
 * Outcomes are reported as status values or a bool, and nothing is remembered between calls.
 */
#include "tools/accessories/notepad_file.h"

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "common/cp437.h"
#include "platform/dos/dos_entries.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_system.h"
#include "platform/dos/file_save.h"

namespace accessories {
namespace {

constexpr char kCr = 13;
constexpr char kLf = 10;
constexpr std::uint8_t kFormFeed = 12;

// Nothing is copied: the span points into the string, which must stay alive until the write is
// done.
std::span<const std::uint8_t> Bytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// True when the bytes hold a line feed and none of their line feeds follows a carriage return.
bool EndsLinesWithLfOnly(const std::string& bytes) {
  bool any = false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != kLf) continue;
    // One CR LF settles it. In "a\r\nb\nc" a widened bare LF could not be told from the real pair
    // when saving, so mixed files are left alone.
    if (i > 0 && bytes[i - 1] == kCr) return false;
    any = true;
  }
  return any;
}

// A failed query counts as not read-only, so a first save of a file that does not exist yet gets
// past this check.
bool IsReadOnly(const std::string& path) {
  dos::DosResult<std::uint8_t> attributes = dos::GetFileAttributes(path);
  return attributes.ok() && (attributes.value & dos::kAttrReadOnly) != 0;
}

// The four-iterator std::equal also compares lengths, so a mere prefix does not match. Case is
// folded for a-z alone; other bytes must be identical.
bool SameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    return up(x) == up(y);
  });
}

bool HasLetter(std::string_view s, char from, char to) {
  return std::any_of(s.begin(), s.end(), [=](char c) { return c >= from && c <= to; });
}
bool AllLower(std::string_view s) { return HasLetter(s, 'a', 'z') && !HasLetter(s, 'A', 'Z'); }

// The case of the .BAK name: the file's name spelled as on the host (p3.txt -> p3, Report.txt ->
// Report), or for a file seen under an alias, lower case when the host name is; true when the
// extension goes in lower case too (the host's extension, or its base name without one, is).
bool SpellLikeHostName(const std::string& host_name, std::string& name) {
  if (SameName(host_name, name)) {
    name = host_name;
    const std::size_t dot = host_name.find('.');
    const std::string_view host_extension = dot == std::string::npos ? std::string_view() : std::string_view(host_name).substr(dot + 1);
    // For Report.txt the extension "txt" gives .bak although the name keeps its capital; README
    // has no extension, so its base name decides and gives .BAK.
    return AllLower(host_extension.empty() ? std::string_view(host_name).substr(0, dot) : host_extension);
  }
  // An alias shares no spelling with the host name, so one capital anywhere in the host name keeps
  // the alias in upper case.
  if (!AllLower(host_name)) return false;
  for (char& c : name) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  return true;
}

}  // namespace

NotepadBufferSizes NotepadBufferSizesFor(std::uint32_t free_memory) {
  // Tested before the subtraction below, which is unsigned and would wrap to a huge size.
  if (free_memory < kNotepadMemoryReserve) return {};
  // For 100000 free bytes this is (100000 - 20480) / 2 = 39760, and the clipboard gets 13253; for
  // 655360 the half is 317440 and the cap applies.
  const std::uint32_t size = std::min((free_memory - kNotepadMemoryReserve) / 2, kNotepadMaxBuffer);
  if (free_memory - size < kNotepadMemoryReserve) return {};
  return {size, size / 3};
}

EditorText TextFromFileBytes(std::string bytes) {
  if (!EndsLinesWithLfOnly(bytes)) return {std::move(bytes), LineEnds::kCrLf};
  std::string text;
  // One extra byte per line feed is exactly what the loop adds.
  text.reserve(bytes.size() + static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), kLf)));
  for (char c : bytes) {
    if (c == kLf) text.push_back(kCr);
    text.push_back(c);
  }
  return {std::move(text), LineEnds::kLfOnly};
}

std::string FileBytesFromText(std::string text, LineEnds line_ends) {
  if (line_ends == LineEnds::kCrLf) return text;
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A CR goes only when an LF follows it directly, so "b\rc\r" keeps both of its own.
    if (text[i] == kCr && i + 1 < text.size() && text[i + 1] == kLf) continue;
    bytes.push_back(text[i]);
  }
  return bytes;
}

LoadedFile LoadTextFile(const std::string& path, std::uint32_t capacity) {
  LoadedFile loaded;
  if (path.empty()) return loaded;
  loaded.read_only = IsReadOnly(path);
  dos::File file;
  if (file.Open(path, dos::kOpenRead) != dos::kOk) {
    loaded.status = LoadStatus::kNotOpened;
    return loaded;
  }
  dos::DosResult<std::uint32_t> size = file.Size();
  if (!size.ok()) {
    loaded.status = LoadStatus::kReadError;
    return loaded;
  }
  // Compared before the string is allocated, so an oversized file is not read at all.
  if (size.value > capacity) {
    loaded.status = LoadStatus::kTooLarge;
    return loaded;
  }
  std::string bytes(size.value, '\0');
  dos::DosResult<std::uint32_t> read =
      file.Read({reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()});
  // A short read is an error too; otherwise the rest of the text would be the zero bytes it was
  // filled with.
  if (!read.ok() || read.value != size.value) {
    loaded.status = LoadStatus::kReadError;
    return loaded;
  }
  EditorText content = TextFromFileBytes(std::move(bytes));
  // Line feeds that became CR LF may take the text past the buffer.
  if (content.text.size() > capacity) {
    // Sixty bare line feeds pass the first check at a capacity of 119 but come to 120 bytes here.
    loaded.status = LoadStatus::kTooLarge;
    return loaded;
  }
  loaded.status = LoadStatus::kLoaded;
  loaded.content = std::move(content);
  return loaded;
}

std::string BackupFileName(const std::string& path) {
  // The colon counts as a separator, so A:X.Y splits into "A:" and "X.Y" and gives A:X.BAK.
  const std::size_t separator = path.find_last_of("\\/:");
  const std::size_t name_start = separator == std::string::npos ? 0 : separator + 1;
  std::string name = path.substr(name_start);
  bool lower = false;
  if (const std::optional<std::string> host = dos::HostPathOfDosPath(path)) {
    lower = SpellLikeHostName(kirva::Utf8ToCp437(host->substr(host->rfind('/') + 1)), name);
  }
  // The dot is looked for in the name part alone, which keeps C:\MY.DIR\NOTES from being cut
  // inside its directory.
  return path.substr(0, name_start) + name.substr(0, name.find('.')) + (lower ? ".bak" : ".BAK");
}

SaveStatus SaveTextFile(const std::string& path, std::string_view text, LineEnds line_ends, bool make_backup) {
  // Moving a read-only file aside would let the save replace it after all.
  if (IsReadOnly(path)) return SaveStatus::kCreateError;
  dos::FileSave save;
  if (save.Begin(path) != dos::kOk) return SaveStatus::kCreateError;
  const std::string bytes = FileBytesFromText(std::string(text), line_ends);
  // An empty text skips the write but still reaches Commit, so the file becomes empty.
  if (!bytes.empty()) {
    dos::DosResult<std::uint32_t> written = save.Write(Bytes(bytes));
    if (!written.ok() || written.value != bytes.size()) return SaveStatus::kWriteError;
  }
  return save.Commit(make_backup ? BackupFileName(path) : "") == dos::kOk ? SaveStatus::kSaved : SaveStatus::kWriteError;
}

bool PrintText(std::string_view text) {
  dos::File printer;
  if (printer.Open("LPT1", dos::kOpenWrite) != dos::kOk) return false;
  dos::DosResult<std::uint16_t> info = dos::GetDeviceInformation(printer.handle());
  if (info.ok() && (info.value & dos::kDeviceBit) != 0) {
    // The bit is added to the flags just read. In raw mode DOS passes bytes such as Ctrl+Z through
    // to the device as data.
    dos::SetDeviceInformation(printer.handle(), static_cast<std::uint16_t>(info.value | dos::kRawModeBit));
  }
  auto send = [&](std::span<const std::uint8_t> bytes) {
    // An empty text counts as sent, so the form feed still follows.
    if (bytes.empty()) return true;
    dos::DosResult<std::uint32_t> written = printer.Write(bytes);
    return written.ok() && written.value == bytes.size();
  };
  const std::uint8_t form_feed[] = {kFormFeed};
  if (!send(Bytes(text)) || !send(form_feed)) return false;
  return printer.Close() == dos::kOk;
}

}  // namespace accessories
