/*
 * Rebuilds the indexes of a data set by opening it with repair switched on and closing it again,
 * then turns what the open did into lines for the user. It first makes sure that each file has its
 * data, then lets a read-only check decide whether a full rebuild is needed, and only then opens
 * the set for writing. The engine runs twice in turn, once for the check and once under the
 * DataSet, never for both together.
 */
#include "convert/kirvadb/data_set_rebuild.h"

#include <array>

#include "convert/kirvadb/data_set_check.h"
#include "convert/storage/data_set/record_types.h"
#include "convert/storage/keyed_file/dos_services.h"
#include "convert/storage/keyed_file/keyed_file_engine.h"

namespace kirva::storage {

DataSetRebuild RebuildDataSet(DataSetOptions options, bool force) {
  DataSetRebuild result;
  // Noted before the open, which creates missing index files; afterwards "built" and "present"
  // could not be told apart.
  std::array<bool, kDataSetFileCount> had_index{};
  auto name_of = [&](int file) { return options.path_prefix + "KIRVA_" + std::to_string(file); };
  for (int file = 1; file <= kDataSetFileCount; ++file) {
    // A .SAV without its .DAT is the copy of a rebuild that was cut short: the open goes on from it.
    if (!FileExists(name_of(file) + ".DAT") && !FileExists(name_of(file) + ".SAV")) {
      result.error = "KIRVA_" + std::to_string(file) + ".DAT is missing; nothing was changed";
      return result;
    }
    had_index[file - 1] = FileExists(name_of(file) + ".IDX");
  }
  if (!force) {
    // Indexes that open but do not match the records would be kept by a plain open: a failed
    // check makes the rebuild take every file from its data records.
    KfStartup(static_cast<std::int32_t>(std::max<std::int64_t>(0, FreeMemoryFigure() - options.cache_bytes)), false);
    // If the engine does not start, the check is skipped and force stays false; the open below
    // then goes ahead as a plain one.
    if (KfOk()) {
      force = !CheckDataSet(options.path_prefix).ok;
      // Must come before DsStart, which starts the engine again for the data set.
      KfShutdown();
      if (force) result.lines.push_back("the check finds problems: every file is rebuilt from its data file");
    }
  }
  options.read_only = false;
  options.repair = true;
  options.create_missing = false;
  options.rebuild_all = force;
  DataSet data_set(options);
  bool opened = data_set.DsStart() && data_set.DsOpen();
  std::uint16_t open_error = data_set.error_code();
  // 0 also when DsStart itself failed, which picks the "does not start" message below.
  const int failed_file = opened ? 0 : data_set.failed_file();
  for (int file = 1; file <= kDataSetFileCount; ++file) {
    std::string label = "KIRVA_" + std::to_string(file);
    const RebuildReport& report = data_set.rebuild_report(file);
    if (data_set.rebuilt(file) && !had_index[file - 1]) {
      result.lines.push_back(label + ": indexes built");
    } else if (data_set.rebuilt(file)) {
      result.lines.push_back(label + ": rebuilt from its data file, " + std::to_string(report.copied) + " records");
    } else if (opened || file < failed_file) {
      // After a failed open only the files before the failing one get this line: with failed_file
      // 3, files 1 and 2.
      result.lines.push_back(label + (had_index[file - 1] ? ": indexes present" : ": indexes built"));
    }
    // Runs after a failed open too, so records already taken out are still named.
    for (const RebuildLeftOut& out : report.left_out) {
      result.lines.push_back(label + " record " + std::to_string(out.record) + " left out: " + out.why);
    }
    if (!report.left_out.empty()) {
      result.lines.push_back(label + ".MSG: the bytes of the " + std::to_string(report.left_out.size()) +
                             " record(s) left out are kept there");
      result.left_out += static_cast<int>(report.left_out.size());
    }
  }
  if (!opened) {
    data_set.DsStop();
    result.error = failed_file == 0 ? "the data set does not start: error " + std::to_string(open_error)
                                    : "the data set does not open: KIRVA_" + std::to_string(failed_file) + " " +
                                          OpenFailureText(name_of(failed_file), open_error);
    return result;
  }
  bool closed = data_set.DsClose();
  std::uint16_t close_error = data_set.error_code();
  data_set.DsStop();
  if (!closed) {
    result.error = "the data set did not close cleanly: error " + std::to_string(close_error);
    return result;
  }
  // Checked last: the set is closed by now and keeps its rebuilt files, but the result still
  // counts as failed.
  if (result.left_out != 0) {
    result.error = std::to_string(result.left_out) +
                   " record(s) could not be put back into the data set; they are listed above and kept in the .MSG files";
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace kirva::storage
