// Work files and directories that kirvadb makes beside what it replaces: named after what they
// become and the process that makes them (".NAME.part1234"), so that one left by a run that was
// killed is known and removed by the next run, while one of a run still going is left alone.
#pragma once

#include <filesystem>
#include <string>

namespace kirva::storage {

// The work name for `target` in its own directory: ".NAME" + `tag` + this process's number.
std::filesystem::path WorkPathFor(const std::filesystem::path& target, const std::string& tag);

// Removes every ".NAME" + `tag` + number entry beside `target` whose process is gone; a link is
// removed as a link, never followed.
void RemoveStaleWork(const std::filesystem::path& target, const std::string& tag);

// Puts the complete directory `fresh` in the place of `target` in one step: by a rename when
// `target` is absent or an empty directory, else by exchanging the two (the old one then sits
// at `fresh`, for the caller to remove). False with `error` set when it cannot.
bool PutDirectoryInPlace(const std::filesystem::path& fresh, const std::filesystem::path& target, std::string& error);

}  // namespace kirva::storage
