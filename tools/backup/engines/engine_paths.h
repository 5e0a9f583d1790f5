// Path rules the backup and restore engines share: names trimmed of spaces, relative names
// (neither starting with a backslash nor with a drive), full paths through the DOS layer, the
// trailing backslash of a directory, the drive letter of a path, whether a directory exists, and
// the test that keeps a restored name inside its destination directory.
#pragma once

#include <string>
#include <string_view>

namespace kirva::backup {

std::string Trimmed(std::string_view text);
// Neither a leading backslash (or slash) nor a colon as the second character.
bool IsRelativeName(std::string_view name);
// The full DOS path; the text itself when the DOS layer cannot expand it.
std::string ExpandedPath(std::string_view path);
// A backslash added unless the text is empty or ends in a backslash or colon.
std::string DirectoryWithBackslash(std::string path);
// The upper-case drive letter of "X:...", else the current drive's; 0 for an empty text.
char DriveLetterOf(std::string_view path);
// True when `name` is relative and every ".." in it stays at or below the directory it is
// taken from, so that directory + name can never point outside that directory.
bool StaysInside(std::string_view name);
// An existing directory, with or without its trailing backslash; the root of a drive that
// exists ("C:", "C:\\") counts, though it has no entry.
bool DirectoryExists(std::string_view path);
// The directory part of a full path, with its trailing backslash ("C:\DATA\" of
// "C:\DATA\X.DAT").
std::string DirectoryPart(std::string_view path);

}  // namespace kirva::backup
