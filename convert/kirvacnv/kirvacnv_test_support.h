// Harness of kirvacnv's end-to-end tests: a fresh directory per test laid out as an installation
// (BIN holding the real kirvacnv program, DATA the data set), version-1 sets written there with
// the project's own writers, the program run with its output on a pipe, and the version-2 result
// read back through kirvadb check and kirvadb dump.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "convert/conversion/version1/chunk_settings_builder.h"
#include "convert/conversion/version1/version1_writer.h"
#include "platform/dos/drive_table.h"

namespace kirva::conversion::testing {

namespace fs = std::filesystem;

struct ProgramRun {
  int exit_code = -1;
  std::string output;
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Runs `program` with `arguments` in `directory`, its standard output on a pipe. With
// `stop_after` the program is killed (SIGKILL) as soon as a whole output line equals it.
inline ProgramRun RunProgram(const fs::path& program, const std::vector<std::string>& arguments,
                             const fs::path& directory, const Environment& environment = {},
                             std::optional<std::string> stop_after = std::nullopt) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return {};
  pid_t child = fork();
  if (child == 0) {
    dup2(pipe_ends[1], STDOUT_FILENO);
    close(pipe_ends[0]);
    close(pipe_ends[1]);
    if (chdir(directory.c_str()) != 0) _exit(126);
    for (const auto& [name, value] : environment) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    std::vector<std::string> texts = {program.string()};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(pipe_ends[1]);
  ProgramRun run;
  char buffer[4096];
  for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) {
    run.output.append(buffer, static_cast<std::size_t>(n));
    if (stop_after && run.output.find("\n" + *stop_after + "\n") != std::string::npos) {
      kill(child, SIGKILL);
      break;
    }
  }
  close(pipe_ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  return run;
}

inline constexpr const char* kCompleted = "Conversion of version 1 data to version 2 data - COMPLETED.";

// The lines of a run up to its last line of the conversion's own (COMPLETED, or the whole output
// when there is none), and the run's account behind it.
inline std::vector<std::string> PartLines(std::vector<std::string> lines) {
  auto completed = std::find(lines.begin(), lines.end(), kCompleted);
  if (completed != lines.end()) lines.erase(completed + 1, lines.end());
  return lines;
}
inline std::vector<std::string> PartLines(const ProgramRun& run) { return PartLines(run.Lines()); }
inline std::vector<std::string> AccountLines(const std::vector<std::string>& lines) {
  auto completed = std::find(lines.begin(), lines.end(), kCompleted);
  if (completed == lines.end()) return {};
  return std::vector<std::string>(completed + 1, lines.end());
}

// The lines without the account's line about the log, which names where the log is (on a
// recorded screen a long path takes more than one row, up to the empty row after it).
inline std::vector<std::string> WithoutLogLine(std::vector<std::string> lines) {
  auto log_line = std::find_if(lines.begin(), lines.end(),
                               [](const std::string& line) { return line.starts_with("The error log "); });
  lines.erase(log_line, std::find(log_line, lines.end(), ""));
  return lines;
}

inline std::vector<std::uint8_t> HostBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every regular file of a directory by name, with its bytes.
inline std::map<std::string, std::vector<std::uint8_t>> FilesIn(const fs::path& directory) {
  std::map<std::string, std::vector<std::uint8_t>> files;
  if (!fs::is_directory(directory)) return files;
  for (const auto& entry : fs::directory_iterator(directory)) {
    if (entry.is_regular_file()) files[entry.path().filename().string()] = HostBytes(entry.path());
  }
  return files;
}

// The settings of a small version-1 set: relationship 2 is "Spouse", no renumbering (so the
// version-2 records keep their version-1 IDs).
inline DataSettings PlainSettings(bool renumbering = false) {
  DataSettings data;
  data.general.relationship_names = {"Parent", "Spouse"};
  data.general.code_list = {"Active", "Inactive"};
  data.general.payment_kind_names = {"Cash", "Check"};
  data.renumbering = renumbering ? 1 : 0;
  return data;
}

class KirvacnvTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = std::string(KIRVA_BINARY_DIR) + "/tests/kirvacnv_e2e_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    bin_ = root_ / "BIN";
    data_ = root_ / "DATA";
    fs::create_directories(bin_);
    fs::create_directories(data_);
    fs::path built = fs::path(KIRVA_BINARY_DIR) / "bin" / "kirvacnv";
    std::error_code error;
    fs::create_hard_link(built, bin_ / "kirvacnv", error);
    if (error) fs::copy_file(built, bin_ / "kirvacnv");
    dos::SetDriveTable({{'C', dos::DriveKind::kHost, data_.string()}});
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(data_, fs::perms::owner_all, ignored);
    fs::remove_all(root_, ignored);
  }

  // The four record files (with index files) and the two chunk files into DATA.
  void WriteSet(const v1::Version1RecordSet& set, const DataSettings& data = PlainSettings(),
                const UserSettings& user = {}) {
    ASSERT_TRUE(set.Write("", true));
    ASSERT_EQ(WriteSettingsChunkFiles(user, data, kDefaultPasswordShift, ""), dos::kOk);
  }

  ProgramRun Convert(const std::vector<std::string>& arguments = {"K2C"}, const Environment& environment = {},
                     std::optional<std::string> stop_after = std::nullopt) {
    Environment with_defaults = {{"KIRVA_TOKEN", std::nullopt}};
    with_defaults.insert(with_defaults.end(), environment.begin(), environment.end());
    return RunProgram(bin_ / "kirvacnv", arguments, data_, with_defaults, stop_after);
  }

  ProgramRun Kirvadb(const std::vector<std::string>& arguments) {
    return RunProgram(fs::path(KIRVA_BINARY_DIR) / "bin" / "kirvadb", arguments, data_);
  }

  // kirvadb check must pass; then every record of the dump.
  std::vector<nlohmann::json> CheckedDump() {
    ProgramRun check = Kirvadb({"check", data_.string()});
    EXPECT_EQ(check.exit_code, 0) << check.output;
    ProgramRun dump = Kirvadb({"dump", data_.string()});
    EXPECT_EQ(dump.exit_code, 0);
    std::vector<nlohmann::json> records;
    for (const std::string& line : dump.Lines()) records.push_back(nlohmann::json::parse(line));
    return records;
  }

  static std::vector<nlohmann::json> OfType(const std::vector<nlohmann::json>& records, const std::string& type) {
    std::vector<nlohmann::json> found;
    for (const nlohmann::json& record : records) {
      if (record["type"] == type) found.push_back(record);
    }
    return found;
  }

  static std::vector<std::string> Banner() {
    return {"KIRVANDELSTROME 2.0f Conversion Utility", "",
            "This program will convert version 1 data to version 2 data format", ""};
  }

  std::string ErrorLog() const {
    std::vector<std::uint8_t> bytes = HostBytes(bin_ / "ERRORS.LOG");
    return std::string(bytes.begin(), bytes.end());
  }

  fs::path root_, bin_, data_;
};

}  // namespace kirva::conversion::testing
