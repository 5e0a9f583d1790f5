// kirvadb: a tool for people who look after a version-2 data set.
//   kirvadb check [DIR]                 checks KIRVA_1..KIRVA_4 read-only; exit 0 only when sound
//   kirvadb dump [DIR] [--type NAME]    every live record as one JSON object per line
//   kirvadb rebuild DIR                 opens the data set as its own open does: the indexes of a
//                                       file whose index file is absent (or unusable) are built
//   kirvadb sample DIR [--seed N] [--members N]
//                                       writes a new sample data set into DIR (replacing one)
//   kirvadb export DIR FILE.sqlite [--force]
//   kirvadb export DIR --csv OUTDIR [--force]
//                                       the whole data set as SQLite tables or CSV files
// DIR is a host directory (default: the current one).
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
#include "convert/storage/keyed_file/keyed_file_engine.h"
#include "convert/storage/data_set/record_types.h"
#include "convert/kirvadb/sample_data_set.h"
#include "platform/dos/drive_table.h"

namespace {

using namespace kirva;
using namespace kirva::storage;

constexpr int kExitProblems = 1;
constexpr int kExitUsage = 2;

void PrintUsage(std::ostream& out) {
  out << "usage: kirvadb check [DIR]\n"
               "       kirvadb dump [DIR] [--type NAME]\n"
               "       kirvadb rebuild DIR\n"
               "       kirvadb sample DIR [--seed N] [--members N]\n"
               "       kirvadb export DIR FILE.sqlite [--force]\n"
               "       kirvadb export DIR --csv OUTDIR [--force]\n"
               "       kirvadb --help | --version\n";
}

int Usage() {
  PrintUsage(std::cerr);
  return kExitUsage;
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
  if (args.size() > 1) return Usage();
  if (!EnterDirectory(args.empty() ? "." : args[0], false)) return kExitProblems;
  if (!StartEngine()) return kExitProblems;
  DataSetCheck check = CheckDataSet("");
  KfShutdown();
  for (const std::string& line : check.lines) std::cout << line << "\n";
  if (!check.ok) {
    std::cout << "data set has problems\n";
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
      if (!type) {
        std::cerr << "kirvadb: no record type named " << args[i] << "\n";
        return kExitUsage;
      }
    } else if (!directory && args[i].rfind("--", 0) != 0) {
      directory = args[i];
    } else {
      return Usage();
    }
  }
  if (!EnterDirectory(directory.value_or("."), false)) return kExitProblems;
  if (!StartEngine()) return kExitProblems;
  std::string error;
  bool ok = DumpDataSet("", type, std::cout, error);
  KfShutdown();
  if (!ok) std::cerr << "kirvadb: " << error << "\n";
  return ok ? 0 : kExitProblems;
}

int Rebuild(const std::vector<std::string>& args) {
  if (args.size() != 1) return Usage();
  if (!EnterDirectory(args[0], false)) return kExitProblems;
  DataSetRebuild rebuild = RebuildDataSet();
  for (const std::string& line : rebuild.lines) std::cout << line << "\n";
  if (!rebuild.ok) {
    std::cerr << "kirvadb: " << rebuild.error << "\n";
    return kExitProblems;
  }
  return 0;
}

int Sample(const std::vector<std::string>& args) {
  if (args.empty() || args[0].rfind("--", 0) == 0) return Usage();
  SampleOptions options;
  for (std::size_t i = 1; i < args.size(); ++i) {
    std::optional<int> value = i + 1 < args.size() ? NumberArgument(args[i + 1]) : std::nullopt;
    if (!value) return Usage();
    if (args[i] == "--seed") {
      options.seed = static_cast<std::uint32_t>(*value);
    } else if (args[i] == "--members") {
      options.members = *value;
    } else {
      return Usage();
    }
    ++i;
  }
  if (!EnterDirectory(args[0], true)) return kExitProblems;
  for (int file = 1; file <= kDataSetFileCount; ++file) {
    for (const char* extension : {".DAT", ".IDX", ".DIA", ".SAV", ".MSG"}) {
      DeleteFileQuietly("KIRVA_" + std::to_string(file) + extension);
    }
  }
  DataSet data_set;
  if (!data_set.DsStart() || !data_set.DsOpen()) {
    std::cerr << "kirvadb: the data set does not open: error " << data_set.error_code() << "\n";
    return kExitProblems;
  }
  SampleSummary summary = GenerateSampleDataSet(data_set, options);
  bool closed = data_set.DsClose();
  data_set.DsStop();
  if (!summary.ok || !closed) {
    std::cerr << "kirvadb: writing the sample data set failed: error " << data_set.error_code() << "\n";
    return kExitProblems;
  }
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
      return Usage();
    } else {
      names.push_back(arg);
    }
  }
  if (names.size() != 2) return Usage();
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
  if (!StartEngine()) return kExitProblems;
  const bool sound = CheckDataSet("").ok;
  if (!sound && !force) {
    KfShutdown();
    std::cerr << "kirvadb: the data set has problems (kirvadb check " << names[0]
              << " tells which); use --force to export it anyway\n";
    return kExitProblems;
  }
  if (!sound) std::cerr << "kirvadb: the data set has problems; exporting it anyway, as --force asks\n";
  std::string failure;
  const bool ok = csv ? ExportDataSetToCsv("", output, failure) : ExportDataSetToSqlite("", output, failure);
  KfShutdown();
  if (!ok) {
    std::cerr << "kirvadb: " << failure << "\n";
    return kExitProblems;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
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
  return Usage();
}
