/*
 * Rebuilds missing indexes by opening the data set in repair mode and closing it again; the open
 * does the actual work. Which .IDX and .MSG files exist is noted beforehand, and the report lines
 * are derived from that.
 */
#include "convert/kirvadb/data_set_rebuild.h"

#include <array>

#include "convert/storage/data_set/record_types.h"
#include "convert/storage/keyed_file/dos_services.h"

namespace kirva::storage {

DataSetRebuild RebuildDataSet(DataSetOptions options) {
  DataSetRebuild result;
  std::array<bool, kDataSetFileCount> had_index{};
  std::array<bool, kDataSetFileCount> had_message{};
  auto name_of = [&](int file) { return options.path_prefix + "KIRVA_" + std::to_string(file); };
  for (int file = 1; file <= kDataSetFileCount; ++file) {
    // A .SAV without its .DAT is the copy of a rebuild that was cut short: the open goes on from it.
    if (!FileExists(name_of(file) + ".DAT") && !FileExists(name_of(file) + ".SAV")) {
      result.error = "KIRVA_" + std::to_string(file) + ".DAT is missing; nothing was changed";
      return result;
    }
    // This has to be noted before the open, which builds absent indexes and so removes the
    // difference.
    had_index[file - 1] = FileExists(name_of(file) + ".IDX");
    had_message[file - 1] = FileExists(name_of(file) + ".MSG");
  }
  options.read_only = false;
  options.repair = true;
  options.create_missing = false;
  DataSet data_set(options);
  if (!data_set.DsStart() || !data_set.DsOpen()) {
    result.error = "the data set does not open: error " + std::to_string(data_set.error_code());
    data_set.DsStop();
    return result;
  }
  bool closed = data_set.DsClose();
  data_set.DsStop();
  for (int file = 1; file <= kDataSetFileCount; ++file) {
    std::string label = "KIRVA_" + std::to_string(file);
    result.lines.push_back(label + (had_index[file - 1] ? ": indexes present" : ": indexes built"));
    // Only a .MSG file that is new since the open is reported; one that was there before gets no
    // line, even if it has grown.
    if (!had_message[file - 1] && FileExists(name_of(file) + ".MSG")) {
      result.lines.push_back(label + ".MSG: records whose keys collided were taken out of the file and written there");
    }
  }
  // Tested after the lines are filled, so a failed close still hands back the report along with
  // the error.
  if (!closed) {
    result.error = "the data set did not close cleanly: error " + std::to_string(data_set.error_code());
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace kirva::storage
