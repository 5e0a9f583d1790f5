// Directories and the current place: make, remove and change directory, the current directory
// of each drive, the current drive, and full paths. A path that climbs above its drive's root
// stays at the root. Full paths and current directories read like "C:\DATA" (the root "C:\"),
// upper-cased.
#pragma once

#include <string>
#include <string_view>

#include "platform/dos/dos_error.h"

namespace dos {

// An existing entry of that name: kAccessDenied; missing parent: kPathNotFound.
DosError MakeDirectory(std::string_view path);
// Only an empty directory; the current directory of its drive: kRemoveCurrentDirectory.
DosError RemoveDirectory(std::string_view path);
// Whether new files can be made in the directory `path` (false for a host directory the user
// may not write into, a read-only drive, or a path that is no directory).
bool DirectoryAcceptsNewFiles(std::string_view path);
// Sets the current directory of the drive the path names (not the current drive).
DosError ChangeDirectory(std::string_view path);
// `drive` 0 is the current drive. kInvalidDrive for a letter not in the table.
DosResult<std::string> GetCurrentDirectory(char drive = 0);

char CurrentDrive();  // 'A'..'Z'
DosError SetCurrentDrive(char drive);

// The full form of a path (drive, root, no "." or ".."), without looking at the disk; fails
// with kInvalidDrive or kPathNotFound like the calls that would use it. Wildcards may stand in
// the last name.
DosResult<std::string> FullPath(std::string_view path);
// The same with the last name as the path spells it where that spelling is its whole 8.3 name
// (new.txt in C:\DATA\new.txt), so that a file made through it takes that case on the host;
// a longer name is cut and upper-cased as in FullPath. Lookups through either form are the same.
DosResult<std::string> FullPathAsSpelled(std::string_view path);

}  // namespace dos
