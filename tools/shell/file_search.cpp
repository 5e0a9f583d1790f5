/*
 * Builds an ordered list of directories from the search places and returns the first
 * directory-plus-name path that the caller's `exists` accepts. Both searches end in one shared
 * loop, so the order of the list alone decides which copy wins.
 */
#include "tools/shell/file_search.h"

#include "tools/shell/colour_file_format.h"

namespace kirva::shell {
namespace {

std::string WithBackslash(std::string directory) {
  // "C:" stays as it is, so the candidate becomes "C:NAME.EXT", relative to that drive's current
  // directory, not its root.
  if (!directory.empty() && directory.back() != '\\' && directory.back() != ':') directory += '\\';
  return directory;
}

std::optional<std::string> FirstIn(const std::vector<std::string>& directories, const std::string& base,
                                   const FileExists& exists) {
  for (const std::string& directory : directories) {
    // An unknown place is empty; joined, it would leave a bare file name as candidate.
    if (directory.empty()) continue;
    const std::string candidate = WithBackslash(directory) + base;
    if (exists(candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace

std::string BaseNameOf(const std::string& name) {
  const std::size_t cut = name.find_last_of("\\/:");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

std::vector<std::string> PathDirectories(const std::string& path_variable) {
  std::vector<std::string> directories;
  std::size_t start = 0;
  // For "A;;B" `end` is 1, 2, then 4: the middle pass adds nothing, and `start` = 5 ends the loop.
  while (start <= path_variable.size()) {
    std::size_t end = path_variable.find(';', start);
    if (end == std::string::npos) end = path_variable.size();
    if (end > start) directories.push_back(WithBackslash(path_variable.substr(start, end - start)));
    start = end + 1;
  }
  return directories;
}

std::optional<std::string> FindFile(const std::string& name, const SearchPlaces& places, const FileExists& exists) {
  const std::string base = BaseNameOf(name);
  // A name ending in a separator, such as "C:\DIR\", leaves nothing to search for.
  if (base.empty()) return std::nullopt;
  std::vector<std::string> directories = {places.current_directory, places.program_directory};
  for (std::string& d : PathDirectories(places.path_variable)) directories.push_back(std::move(d));
  directories.push_back(places.installed_data_directory);
  return FirstIn(directories, base, exists);
}

std::optional<std::string> LocateColourFile(const SearchPlaces& places, const FileExists& exists) {
  return FirstIn({places.current_directory, places.program_directory, places.installed_data_directory},
                 colour_file::kFileName, exists);
}

}  // namespace kirva::shell
