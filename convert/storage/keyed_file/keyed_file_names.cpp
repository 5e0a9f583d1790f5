/*
 * Builds the file name of one part of a keyed file by cutting the base name, choosing the data or
 * index half and setting the extension.
 */
#include <algorithm>
#include <string>

#include "convert/storage/keyed_file/keyed_file_names.h"

namespace kirva {
namespace {

constexpr size_t kMaxBaseName = 64;

// The extension replaces the text after the dot of the last path component, or is appended.
std::string WithExtension(std::string name, std::string_view extension) {
  size_t component = name.find_last_of("\\/:");
  size_t start = component == std::string::npos ? 0 : component + 1;
  size_t dot = name.find('.', start);
  if (dot == std::string::npos) {
    name += '.';
  } else {
    name.erase(dot + 1);
  }
  name += extension;
  return name;
}

}  // namespace

std::string KfFileName(std::string_view name, std::string_view extension) {
  // The cut comes before the split, so in a long pair it shortens the index half first.
  std::string base(name.substr(0, std::min(name.size(), kMaxBaseName)));
  size_t separator = base.find(';');
  if (separator != std::string::npos) {
    base.erase(std::remove(base.begin(), base.end(), ' '), base.end());
    // Removing blanks may have moved the semicolon, so its position is looked up again.
    separator = base.find(';');
    bool indexName = extension == "IDX" || extension == "idx";
    base = indexName ? base.substr(separator + 1) : base.substr(0, separator);
  }
  return WithExtension(std::move(base), extension);
}

}  // namespace kirva
