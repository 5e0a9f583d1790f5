// The step "Converting old system data files": reads the version-1 settings from USERSET.DAT and
// DATASET.DAT, stores them as the Default records of the version-2 data set, sets the run's
// renumbering flag and leaves in run.system_data what the later steps need (the date pattern,
// the user date names, the "unknown" codes). Problems with the chunk files appear on the screen
// and the step goes on with what it has; it always ends with its success line.
#pragma once

#include <string>

#include "convert/conversion/steps/conversion_run.h"
#include "convert/conversion/steps/old_system_data_password.h"
#include "convert/conversion/version1/chunk_settings.h"

namespace kirva::conversion {

struct OldSystemDataSettings {
  int password_shift = kDefaultPasswordShift;  // KIRVA_PASSWORD_SHIFT
  std::string general_password{kDefaultGeneralPassword};  // KIRVA_GENERAL_PASSWORD
  static OldSystemDataSettings FromEnvironment();
};

// With the settings from the environment.
void ConvertOldSystemData(ConversionRun& run);
void ConvertOldSystemData(ConversionRun& run, const OldSystemDataSettings& settings);

}  // namespace kirva::conversion
