// The notepad's files on disk: the buffer sizes taken from the free-memory figure, loading a
// text file (read-only attribute, size limit), writing it back (with a .BAK copy of the old
// version) and sending a text to the printer LPT1. Lines are CR LF in the editor; a file whose
// lines end in LF alone (as host editors write them) is converted on load and written back with
// LF alone, so its bytes stay as they were. Every call goes through platform/dos.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace accessories {

// Memory held back for the rest of the program when the notepad takes its buffers.
inline constexpr std::uint32_t kNotepadMemoryReserve = 20480;
inline constexpr std::uint32_t kNotepadMaxBuffer = 65519;

struct NotepadBufferSizes {
  std::uint32_t text = 0;       // 0: not enough memory
  std::uint32_t clipboard = 0;  // a third of the text buffer
};
NotepadBufferSizes NotepadBufferSizesFor(std::uint32_t free_memory);

// How the lines of a file end on disk. kCrLf also stands for a file without line breaks.
enum class LineEnds { kCrLf, kLfOnly };

// A file's bytes as the editor's text: when the file has line feeds and none of them follows a
// carriage return, each becomes CR LF (LineEnds::kLfOnly); otherwise the bytes stay as they are.
struct EditorText {
  std::string text;
  LineEnds line_ends = LineEnds::kCrLf;
};
EditorText TextFromFileBytes(std::string bytes);
// The editor's text as the file's bytes: for kLfOnly every CR LF becomes LF.
std::string FileBytesFromText(std::string text, LineEnds line_ends);

enum class LoadStatus {
  kLoaded,
  kNoName,     // the name was empty: an empty text
  kNotOpened,  // missing or unreadable: an empty text, the name is forgotten
  kTooLarge,   // more than the buffer can take: an empty text
  kReadError,
};
struct LoadedFile {
  LoadStatus status = LoadStatus::kNoName;
  EditorText content;     // empty unless kLoaded
  bool read_only = false; // the file has the DOS read-only attribute
};
// Reads the file at `path` (a DOS path) whole. `capacity` is the largest text the buffer
// takes (its size less 2); a longer text, after line-end conversion, is refused as kTooLarge.
// The file's attributes are not changed.
LoadedFile LoadTextFile(const std::string& path, std::uint32_t capacity);

// The .BAK name beside `path`: its directory and base name with the extension .BAK, spelled in
// the case of the file's host name (p3.txt -> p3.bak, a file with no host name -> P3.BAK).
std::string BackupFileName(const std::string& path);

enum class SaveStatus { kSaved, kCreateError, kWriteError };
// Writes `text` (the editor's text) to `path` through dos::FileSave: into a new file beside it,
// put in place only once it is whole, with the old file's host name, owner and permissions.
// With `make_backup` the old file becomes the .BAK file (replacing an older one; a file that is
// itself named .BAK gets no copy). Any failure (a full disk, a .BAK that cannot be made) leaves
// the file and its .BAK as they were: kCreateError when the new file cannot be made, else
// kWriteError. A read-only file is neither copied nor written: kCreateError.
SaveStatus SaveTextFile(const std::string& path, std::string_view text, LineEnds line_ends, bool make_backup);

// Sends the text to LPT1 in raw mode, then a form feed. False when the device cannot be opened
// or a write fails (the critical-error prompt has had its say by then).
bool PrintText(std::string_view text);

}  // namespace accessories
