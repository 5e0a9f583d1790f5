// Test harness for the DOS layer: a fresh temporary host tree per test with drives C: and D:
// on two of its directories, the critical-error prompt off, and verbs to make and read host files.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos/critical_error.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/drive_table.h"

namespace dos::testing {

class DosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kirvadosXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    std::filesystem::create_directories(root_ + "/c");
    std::filesystem::create_directories(root_ + "/d");
    SetDriveTable({{'C', DriveKind::kHost, root_ + "/c"}, {'D', DriveKind::kHost, root_ + "/d"}});
    SetCriticalErrorPrompt(nullptr);
    SetCriticalErrorPromptEnabled(true);
  }
  void TearDown() override {
    SetCriticalErrorPrompt(nullptr);
    std::error_code ignored;
    std::filesystem::permissions(root_, std::filesystem::perms::all, ignored);
    std::filesystem::remove_all(root_, ignored);
  }

  // `relative` under the temporary root, e.g. "c/Data/a.txt".
  std::string Host(const std::string& relative) const { return root_ + "/" + relative; }
  void MakeHostFile(const std::string& relative, const std::string& content) const {
    std::filesystem::create_directories(std::filesystem::path(Host(relative)).parent_path());
    std::ofstream(Host(relative), std::ios::binary) << content;
  }
  std::string ReadHostFile(const std::string& relative) const {
    std::ifstream in(Host(relative), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool HostExists(const std::string& relative) const { return std::filesystem::exists(Host(relative)); }
  // The first 4 KB of a file read through the DOS calls; "(none)" when it cannot be opened.
  static std::string ReadDos(const std::string& path) {
    File file;
    if (file.Open(path, kOpenRead) != kOk) return "(none)";
    std::vector<uint8_t> buffer(4096);
    const auto r = file.Read(buffer);
    return std::string(buffer.begin(), buffer.begin() + r.value);
  }

  std::string root_;
};

inline std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

}  // namespace dos::testing
