/*
 * Turns the version-1 settings into the Default records of the new data set. The first reading
 * fills one settings object, and the full set of records is built from it in memory before the
 * first store. Later readings, between the stores, refill that object but leave the built records
 * alone. The run gets its results only after the last store.
 */
#include "convert/conversion/steps/old_system_data.h"

#include <memory>

#include "convert/conversion/steps/old_system_data_password.h"
#include "convert/conversion/steps/old_system_data_reading.h"
#include "convert/conversion/steps/old_system_data_records.h"
#include "convert/conversion/version1/chunk_file.h"
#include "platform/dos/dos_clock.h"

namespace kirva::conversion {

OldSystemDataSettings OldSystemDataSettings::FromEnvironment() {
  OldSystemDataSettings settings;
  settings.password_shift = PasswordShiftSetting();
  settings.general_password = GeneralPasswordSetting();
  return settings;
}

void ConvertOldSystemData(ConversionRun& run) { ConvertOldSystemData(run, OldSystemDataSettings::FromEnvironment()); }

// Takes the password shift and general password from the caller and does not look at the
// environment for them.
void ConvertOldSystemData(ConversionRun& run, const OldSystemDataSettings& settings) {
  run.progress.BeginTitledStep("Converting old system data files");

  auto version1 = std::make_unique<VersionOneSettings>();
  // Declared after version1, whose data6 it is given, so it is destroyed first.
  ChunkFile unit([&run](std::string_view line) { run.progress.Line(line); }, version1->data6);
  bool renumbering = true;
  // Every Reading reads both files again and leaves the same values; the records are built from
  // the first.
  auto reading = [&] {
    run.progress.Tick();
    ReadVersionOneSettings(unit, *version1, settings.password_shift, renumbering);
  };

  reading();
  // The change date is the run's, while today and now come from the clock, so the two dates can
  // differ.
  DefaultRecordInputs inputs;
  inputs.change_date = run.conversion_date;
  inputs.today = dos::TodayDayNumber();
  inputs.now = dos::NowSecondOfDay();
  inputs.general_password = settings.general_password;
  BuiltDefaults built = BuildDefaultRecords(*version1, inputs);
  if (built.attendance_codes_replaced) {
    run.log.WriteLine(kAttendanceCodesModified1);
    run.log.WriteLine(kAttendanceCodesModified2);
  }

  // A store that fails has been reported by the data-set layer; the others still go in.
  auto store = [&](std::int32_t id) { run.data_set.DsStoreDefault(built.records.at(id), id); };
  reading();
  store(100);
  store(1);
  reading();
  store(2);
  store(4);
  reading();
  store(3);
  store(5);
  reading();
  store(6);
  store(7);
  reading();
  store(8);
  reading();
  store(10);
  // The settings table: 50 entries at five a record fill ten records.
  for (std::int32_t id = 11; id <= 20; ++id) store(id);
  reading();

  run.progress.EndStep("Old system data was successfully converted!");
  run.renumbering = renumbering;
  run.system_data = built.kept;
}

}  // namespace kirva::conversion
