/*
 * Tells whether a complete data set is present. NeededFiles builds the list that
 * Version1SetPresent tests through DosFileExists, while IncompleteSetLines spells out the same six
 * names for the screen, so a change to the set has to be made in both.
 */
#include "convert/kirvacnv/version1_set.h"

#include "platform/dos/dos_entries.h"

namespace kirva::conversion {

bool DosFileExists(std::string_view name) {
  if (name.empty()) return false;
  dos::DosResult<std::uint8_t> attributes = dos::GetFileAttributes(name);
  // A failed attribute call counts as absent, whatever the error.
  return attributes.ok() && (attributes.value & (dos::kAttrDirectory | dos::kAttrVolumeLabel)) == 0;
}

std::vector<std::string> NeededFiles(std::string_view directory) {
  std::vector<std::string> files;
  for (const char* name : kRecordFileNames) files.push_back(std::string(directory) + name + ".DAT");
  files.push_back(std::string(directory) + kUserSetFile);
  files.push_back(std::string(directory) + kDataSetFile);
  return files;
}

bool Version1SetPresent() {
  for (const std::string& file : NeededFiles()) {
    if (!DosFileExists(file)) return false;
  }
  return true;
}

std::vector<std::string> IncompleteSetLines() {
  std::vector<std::string> lines = {"The version 1.xx data set is NOT complete.", "The files needed are:"};
  for (const char* name : kRecordFileNames) lines.push_back(std::string("   ") + name + ".DAT");
  // Written out here, and in the reverse of the tested order.
  lines.push_back("   DATASET.DAT");
  lines.push_back("   USERSET.DAT");
  return lines;
}

}  // namespace kirva::conversion
