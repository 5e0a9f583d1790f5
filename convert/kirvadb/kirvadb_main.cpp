// kirvadb: a tool for people who look after a version-2 data set.
//   kirvadb check [DIR]                 checks KIRVA_1..KIRVA_4 read-only; exit 0 only when sound
//   kirvadb dump [DIR] [--type NAME]    every live record as one JSON object per line
//   kirvadb rebuild DIR [--force]       opens the data set as its own open does: the indexes of a
//                                       file whose index file is absent (or unusable) are built;
//                                       with --force, or when the check fails, every file is
//                                       rebuilt from its data file
//   kirvadb sample DIR [--seed N] [--members N] [--force]
//                                       writes a new sample data set into DIR (replacing one
//                                       only with --force)
//   kirvadb export DIR FILE.sqlite [--force]
//   kirvadb export DIR --csv OUTDIR [--force]
//                                       the whole data set as SQLite tables or CSV files
// DIR is a host directory (default: the current one).
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "convert/storage/data_set/data_set.h"
#include "kirva_version.h"
#include "convert/kirvadb/data_set_check.h"
#include "convert/kirvadb/data_set_dump.h"
#include "convert/kirvadb/data_set_export.h"
#include "convert/kirvadb/data_set_rebuild.h"
#include "convert/storage/keyed_file/dos_services.h"
#include "convert/storage/keyed_file/engine_errors.h"
#include "convert/storage/keyed_file/keyed_file_engine.h"
#include "convert/storage/data_set/record_types.h"
#include "convert/kirvadb/sample_data_set.h"
#include "convert/kirvadb/stop_message.h"
#include "convert/kirvadb/work_files.h"
#include "platform/dos/drive_table.h"

namespace {

using namespace kirva;
using namespace kirva::storage;

constexpr int kExitProblems = 1;
constexpr int kExitUsage = 2;

void PrintUsage(std::ostream& out) {
  out << "usage: kirvadb check [DIR]\n"
               "       kirvadb dump [DIR] [--type NAME]\n"
               "       kirvadb rebuild DIR [--force]\n"
               "       kirvadb sample DIR [--seed N] [--members N] [--force]\n"
               "       kirvadb export DIR FILE.sqlite [--force]\n"
               "       kirvadb export DIR --csv OUTDIR [--force]\n"
               "       kirvadb --help | --version\n";
}

// A wrong command line: one line saying what is wrong, and where to read more.
int Usage(const std::string& what) {
  std::cerr << "kirvadb: " << what << "\nTry 'kirvadb --help'.\n";
  return kExitUsage;
}

// The directory of the data set, as the user named it: every message about its files names it.
std::string& DataSetDirectory() {
  static std::string directory;
  return directory;
}

// Whether the directory entered holds any file of a version-2 data set.
bool HasDataSetFile() {
  for (int file = 1; file <= kDataSetFileCount; ++file) {
    for (const char* extension : {".DAT", ".IDX", ".SAV"}) {
      if (FileExists("KIRVA_" + std::to_string(file) + extension)) return true;
    }
  }
  return false;
}

// When the directory entered holds no version-2 data set, says so (and that a version-1 set
// there is kirvacnv's to convert).
bool HoldsDataSet() {
  if (HasDataSetFile()) return true;
  std::cerr << "kirvadb: no version-2 data set in " << DataSetDirectory();
  bool version1 = false;
  for (const char* name : {"MEM_ADD.DAT", "GRP_FND.DAT", "ATT_REC.DAT", "MEM_REL.DAT"}) version1 = version1 || FileExists(name);
  if (version1) std::cerr << "; it holds a version-1 data set, which kirvacnv converts to version 2";
  std::cerr << "\n";
  return false;
}

// The data set's files are named as the DOS programs name them, in the current directory of
// drive C:, which becomes the chosen host directory (whatever its host name looks like).
bool EnterDirectory(const std::string& directory, bool create) {
  std::error_code error;
  if (create) std::filesystem::create_directories(directory, error);
  std::filesystem::path path = std::filesystem::absolute(directory, error);
  if (!error && !std::filesystem::exists(path, error) && !error) {
    error = std::make_error_code(std::errc::no_such_file_or_directory);
  }
  if (!error && !std::filesystem::is_directory(path, error)) error = std::make_error_code(std::errc::not_a_directory);
  if (error) {
    std::cerr << "kirvadb: cannot use directory " << directory << ": " << error.message() << "\n";
    return false;
  }
  DataSetDirectory() = directory;
  InstallStopMessage(directory);
  dos::SetDriveTable({{'C', dos::DriveKind::kHost, path.string()}});
  return true;
}

bool StartEngine() {
  KfStartup(static_cast<std::int32_t>(std::max<std::int64_t>(0, FreeMemoryFigure() - 50000)), false);
  if (!KfOk()) {
    std::cerr << "kirvadb: the keyed file engine does not start: error " << KfErrorCode() << "\n";
    return false;
  }
  return true;
}

std::optional<int> NumberArgument(const std::string& text) {
  char* end = nullptr;
  long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value < 0 || value > 10000000) return std::nullopt;
  return static_cast<int>(value);
}

int Check(const std::vector<std::string>& args) {
  if (args.size() > 1 || (!args.empty() && args[0].rfind("--", 0) == 0)) {
    return Usage(args.size() > 1 ? "check takes one DIR" : "check knows no option " + args[0]);
  }
  if (!EnterDirectory(args.empty() ? "." : args[0], false)) return kExitProblems;
  if (!HoldsDataSet()) return kExitProblems;
  if (!StartEngine()) return kExitProblems;
  DataSetCheck check = CheckDataSet("");
  KfShutdown();
  for (const std::string& line : check.lines) std::cout << line << "\n";
  if (!check.ok) {
    std::cout << "data set has problems; kirvadb rebuild " << DataSetDirectory()
              << " rebuilds every index from the data files (a record it cannot put back is listed and kept"
                 " in its file's .MSG)\n";
  } else if (check.files_without_indexes != 0) {
    std::cout << "data set is sound; the index files are absent and are built when the data set is next opened"
                 " (kirvadb rebuild builds them now)\n";
  } else {
    std::cout << "data set is sound\n";
  }
  return check.ok ? 0 : kExitProblems;
}

int Dump(const std::vector<std::string>& args) {
  std::optional<std::string> directory;
  std::optional<int> type;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--type" && i + 1 < args.size()) {
      type = TypeByName(args[++i]);
      if (!type) type = TypeByTableName(args[i]);
      if (!type) {
        std::string names;
        for (int code = 0; code < kRecordTypeCount; ++code) {
          if (TypeInfo(code).name[0] == '\0') continue;
          names += std::string(names.empty() ? "" : ", ") + "'" + std::string(TypeInfo(code).name) + "' (" + TableNameOf(code) + ")";
        }
        return Usage("no record type named '" + args[i] + "'; the types (and their table names) are " + names);
      }
    } else if (!directory && args[i].rfind("--", 0) != 0) {
      directory = args[i];
    } else {
      return Usage(args[i] == "--type" ? "--type needs a NAME" : "dump does not take " + args[i]);
    }
  }
  if (!EnterDirectory(directory.value_or("."), false)) return kExitProblems;
  if (!HoldsDataSet()) return kExitProblems;
  if (!StartEngine()) return kExitProblems;
  std::string error;
  bool ok = DumpDataSet("", type, std::cout, error);
  KfShutdown();
  std::cout.flush();
  if (!ok) std::cerr << "kirvadb: " << DataSetDirectory() << ": the dump is not complete: " << error << "\n";
  return ok ? 0 : kExitProblems;
}

int Rebuild(const std::vector<std::string>& args) {
  std::optional<std::string> directory;
  bool force = false;
  for (const std::string& arg : args) {
    if (arg == "--force") {
      force = true;
    } else if (!directory && arg.rfind("--", 0) != 0) {
      directory = arg;
    } else {
      return Usage("rebuild does not take " + arg);
    }
  }
  if (!directory) return Usage("rebuild needs DIR");
  if (!EnterDirectory(*directory, false)) return kExitProblems;
  if (!HoldsDataSet()) return kExitProblems;
  DataSetRebuild rebuild = RebuildDataSet({}, force);
  for (const std::string& line : rebuild.lines) std::cout << line << "\n";
  std::cout.flush();
  if (!rebuild.ok) {
    std::cerr << "kirvadb: " << *directory << ": " << rebuild.error << "\n";
    return kExitProblems;
  }
  return 0;
}

// The new set is written into a work directory inside DIR and moved into place file by file
// only once it is complete, so a full disk or a kill while writing leaves the old set as it was.
int Sample(const std::vector<std::string>& args) {
  if (args.empty() || args[0].rfind("--", 0) == 0) return Usage("sample needs DIR");
  SampleOptions options;
  bool force = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--force") {
      force = true;
      continue;
    }
    if (args[i] != "--seed" && args[i] != "--members") return Usage("sample does not take " + args[i]);
    std::optional<int> value = i + 1 < args.size() ? NumberArgument(args[i + 1]) : std::nullopt;
    if (!value) return Usage(args[i] + " needs a number from 0 to 10000000");
    if (args[i] == "--seed") {
      options.seed = static_cast<std::uint32_t>(*value);
    } else {
      options.members = *value;
    }
    ++i;
  }
  if (!EnterDirectory(args[0], true)) return kExitProblems;
  if (HasDataSetFile() && !force) {
    std::cerr << "kirvadb: " << args[0] << " holds a data set already; use --force to replace it\n";
    return kExitProblems;
  }
  namespace fs = std::filesystem;
  const fs::path directory = fs::absolute(args[0]);
  const fs::path set_name = directory / "kirvadb-sample";
  RemoveStaleWork(set_name, ".part");
  const fs::path aside = WorkPathFor(set_name, ".part");
  std::error_code failed;
  if (!fs::create_directory(aside, failed) || failed) {
    std::cerr << "kirvadb: cannot create " << aside.string() << ": "
              << (failed ? failed.message() : "something is in its place") << "\n";
    return kExitProblems;
  }
  dos::SetDriveTable({{'C', dos::DriveKind::kHost, aside.string()}});
  // A write that comes up short stops the data-set layer: the half-written set goes with it.
  const std::string target = args[0];
  SetStopProcedure([aside, target](const ProgramStop& stop) {
    std::error_code ignored;
    fs::remove_all(aside, ignored);
    std::cerr << "kirvadb: writing the sample data set into " << target << " failed: " << stop.file << " "
              << StopText(stop) << "; the files there are as they were\n";
    std::exit(kExitProblems);
  });
  DataSet data_set;
  SampleSummary summary;
  bool written = data_set.DsStart() && data_set.DsOpen();
  if (written) {
    summary = GenerateSampleDataSet(data_set, options);
    written = data_set.DsClose() && summary.ok;
  }
  const std::uint16_t code = data_set.error_code();
  data_set.DsStop();
  if (!written) {
    std::error_code ignored;
    fs::remove_all(aside, ignored);
    const std::string words = EngineWords(code);
    std::cerr << "kirvadb: writing the sample data set into " << args[0] << " failed: error " << code
              << (words.empty() ? "" : " (" + words + ")")
              << "; the files there are as they were\n";
    return kExitProblems;
  }
  dos::SetDriveTable({{'C', dos::DriveKind::kHost, directory.string()}});
  for (int file = 1; file <= kDataSetFileCount; ++file) {
    for (const char* extension : {".DAT", ".IDX"}) {
      const std::string name = "KIRVA_" + std::to_string(file) + extension;
      fs::rename(aside / name, directory / name, failed);
      if (failed) {
        std::cerr << "kirvadb: cannot move " << (aside / name).string() << " to " << (directory / name).string()
                  << ": " << failed.message() << "\n";
        return kExitProblems;
      }
    }
    // What the old set left beside its files belongs to it, not to the new one.
    for (const char* extension : {".DIA", ".SAV", ".MSG"}) DeleteFileQuietly("KIRVA_" + std::to_string(file) + extension);
  }
  fs::remove_all(aside, failed);
  for (int type = 0; type < kRecordTypeCount; ++type) {
    if (summary.stored[type] != 0) std::cout << TypeInfo(type).name << ": " << summary.stored[type] << "\n";
  }
  return 0;
}

// Export refuses to replace what is there and to export a data set that fails its check, unless
// --force says so; what it writes appears only once it is complete.
int Export(const std::vector<std::string>& args) {
  std::vector<std::string> names;
  bool force = false;
  bool csv = false;
  for (const std::string& arg : args) {
    if (arg == "--force") {
      force = true;
    } else if (arg == "--csv") {
      csv = true;
    } else if (arg.rfind("--", 0) == 0) {
      return Usage("export does not take " + arg);
    } else {
      names.push_back(arg);
    }
  }
  if (names.size() != 2) return Usage(csv ? "export --csv needs DIR and OUTDIR" : "export needs DIR and FILE.sqlite");
  const std::string& output = names[1];
  std::error_code error;
  const bool exists = std::filesystem::exists(output, error);
  const bool filled = exists && (!std::filesystem::is_directory(output, error) ||
                                 !std::filesystem::is_empty(output, error));
  if (csv ? filled && !force : exists && !force) {
    std::cerr << "kirvadb: " << output << " exists; use --force to replace " << (csv ? "its tables" : "it") << "\n";
    return kExitProblems;
  }
  if (!csv && exists && std::filesystem::is_directory(output, error)) {
    std::cerr << "kirvadb: " << output << " is a directory\n";
    return kExitProblems;
  }
  if (!EnterDirectory(names[0], false)) return kExitProblems;
  if (!HoldsDataSet()) return kExitProblems;
  if (!StartEngine()) return kExitProblems;
  // The check runs in a process of its own beside the export, which writes its work file
  // meanwhile; the verdict is awaited before anything is put in place.
  const pid_t checker = fork();
  if (checker == 0) _exit(CheckDataSet("").ok ? 0 : 1);
  bool verdict_given = false;
  bool sound = true;
  auto verdict = [&]() {
    if (verdict_given) return sound;
    verdict_given = true;
    int status = 0;
    if (checker < 0 || waitpid(checker, &status, 0) != checker) {
      sound = CheckDataSet("").ok;  // no second process: the check runs here
    } else {
      sound = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return sound;
  };
  const std::string refusal =
      "the data set has problems (kirvadb check " + names[0] + " tells which); use --force to export it anyway";
  std::string failure;
  const auto may_put_in_place = [&](std::string& why) {
    if (verdict() || force) return true;
    why = refusal;
    return false;
  };
  const bool ok = csv ? ExportDataSetToCsv("", output, failure, may_put_in_place)
                      : ExportDataSetToSqlite("", output, failure, may_put_in_place);
  verdict();
  KfShutdown();
  if (!sound && !force) {
    std::cerr << "kirvadb: " << refusal << "\n";
    return kExitProblems;
  }
  if (!sound) std::cerr << "kirvadb: the data set has problems; exported it anyway, as --force asks\n";
  if (!ok) {
    std::cerr << "kirvadb: " << failure << "\n";
    return kExitProblems;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  InstallStopMessage("");
  if (argc < 2) return Usage("a command is needed (check, dump, rebuild, sample or export)");
  std::string command = argv[1];
  if (argc == 2 && command == "--version") {
    std::cout << "kirvadb " << kKirvaVersion << "\n";
    return 0;
  }
  if (argc == 2 && command == "--help") {
    PrintUsage(std::cout);
    return 0;
  }
  std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "check") return Check(args);
  if (command == "dump") return Dump(args);
  if (command == "rebuild") return Rebuild(args);
  if (command == "sample") return Sample(args);
  if (command == "export") return Export(args);
  return Usage(command.rfind("-", 0) == 0 ? "unknown option '" + command + "'" : "unknown command '" + command + "'");
}
