// A generator of realistic version-1 data sets, the input of the demo, the end-to-end tests and
// the conversion benchmark: members in households (heads with their addresses, spouses and
// children joined by relations), groups with their members, meetings with attendance, funds,
// contributions with fund lines and payments, Sunday deposits with their relations, pledges
// (some of more than six funds), and the two chunk files with the system settings. The same
// options give the same set. Written through the version-1 record-file and chunk-file writers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "convert/conversion/version1/chunk_settings_builder.h"
#include "convert/conversion/version1/version1_writer.h"

namespace kirva::conversion {

struct Version1SampleOptions {
  std::uint32_t seed = 1;
  int members = 300;
  int contributions = -1;  // -1: about ten per member
  bool renumbering = true;  // the DATA 6 flag: the conversion renumbers the IDs
};

struct Version1Sample {
  v1::Version1RecordSet records;
  UserSettings user;  // USERSET.DAT
  DataSettings data;  // DATASET.DAT
};

Version1Sample BuildVersion1Sample(const Version1SampleOptions& options);

// Writes the four record files (with their index files) and the two chunk files into
// `directory` (a DOS path, "" for the current directory); false when a file could not be
// written. The access password is stored with the shift of KIRVA_PASSWORD_SHIFT.
bool WriteVersion1Sample(const Version1Sample& sample, const std::string& directory);

}  // namespace kirva::conversion
