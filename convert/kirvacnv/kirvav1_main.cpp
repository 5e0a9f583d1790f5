// kirvav1: writes a version-1 sample data set, the input kirvacnv converts.
//   kirvav1 sample DIR [--seed N] [--members N] [--contributions N] [--no-renumbering]
//   kirvav1 --help | --version
// DIR is a host directory (created when missing); the six version-1 files and the four index
// files are written into it, replacing older ones.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "convert/kirvacnv/version1_sample_set.h"
#include "kirva_version.h"
#include "platform/dos/drive_table.h"

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

constexpr char kUsage[] =
    "usage: kirvav1 sample DIR [--seed N] [--members N] [--contributions N] [--no-renumbering]\n"
    "       kirvav1 --help | --version\n"
    "Writes a version-1 sample data set (MEM_ADD, GRP_FND, ATT_REC and MEM_REL .DAT with their .IDX\n"
    "files, USERSET.DAT and DATASET.DAT) into DIR, created when missing, replacing older files there;\n"
    "kirvacnv converts it. The same seed gives the same set.\n";

// A wrong command line: the usage on stderr, exit code 2.
int Usage() {
  std::cerr << kUsage;
  return kExitUsage;
}

// The whole text has to be a number: strtol stops at the first character it cannot use, so "12x"
// leaves *end at 'x' and gives none. Empty text needs its own test, as strtol would leave *end at
// the terminator there. A number too large for long comes back as the largest long and fails the
// upper limit, which also keeps the cast to int exact.
std::optional<int> Number(const std::string& text) {
  char* end = nullptr;
  long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value < 0 || value > 10000000) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--help") {
    std::cout << kUsage;
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::cout << "kirvav1 " << kKirvaVersion << "\n";
    return 0;
  }
  if (args.size() < 2 || args[0] != "sample" || args[1].rfind("--", 0) == 0) return Usage();
  kirva::conversion::Version1SampleOptions options;
  for (std::size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "--no-renumbering") {
      options.renumbering = false;
      continue;
    }
    std::optional<int> value = i + 1 < args.size() ? Number(args[i + 1]) : std::nullopt;
    if (!value) return Usage();
    if (args[i] == "--seed") {
      options.seed = static_cast<std::uint32_t>(*value);
    } else if (args[i] == "--members") {
      options.members = *value;
    } else if (args[i] == "--contributions") {
      options.contributions = *value;
    } else {
      return Usage();
    }
    ++i;
  }
  std::error_code error;
  std::filesystem::create_directories(args[1], error);
  std::filesystem::path path = std::filesystem::absolute(args[1], error);
  if (error || !std::filesystem::is_directory(path, error)) {
    std::cerr << "kirvav1: cannot use directory " << args[1] << "\n";
    return kExitFailed;
  }
  dos::SetDriveTable({{'C', dos::DriveKind::kHost, path.string()}});
  kirva::conversion::Version1Sample sample = kirva::conversion::BuildVersion1Sample(options);
  if (!kirva::conversion::WriteVersion1Sample(sample, "")) {
    std::cerr << "kirvav1: writing the version-1 data set into " << args[1] << " failed\n";
    return kExitFailed;
  }
  for (const char* file : {"MEM_ADD", "GRP_FND", "ATT_REC", "MEM_REL"}) {
    std::cout << file << ": " << sample.records.records(file).size() << " records\n";
  }
  return 0;
}
