// Helpers for tests that look at floppy images from outside: a scratch directory, whole-file
// reads and writes, and the peer tools mtools and fsck.fat run as black boxes.
// Header-only, used by test programs only.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kirva::disk::testing {

struct CommandResult {
  int exitCode = -1;
  std::string output;  // standard output and standard error together
};

inline CommandResult RunCommand(const std::string& command) {
  CommandResult r;
  const std::string full = "MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null " + command + " 2>&1";
  FILE* p = ::popen(full.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  const int status = ::pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

inline bool HaveTool(const std::string& name) {
  return RunCommand("command -v " + name + " >/dev/null").exitCode == 0;
}

inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// What fsck.fat -n finds wrong with an image; empty when the image is clean. A disk whose boot
// sector has no extended parameter block keeps its label only in the root directory; fsck.fat
// then proposes copying it into the boot sector, which is no fault of the disk and not counted.
inline std::string FsckComplaints(const std::string& image) {
  CommandResult r = RunCommand("fsck.fat -n " + Quote(image));
  if (r.exitCode == 0) return {};
  if (r.exitCode != 1) return r.output.empty() ? "fsck.fat failed" : r.output;
  std::string left;
  size_t start = 0;
  bool skipNext = false;
  while (start < r.output.size()) {
    size_t end = r.output.find('\n', start);
    if (end == std::string::npos) end = r.output.size();
    const std::string line = r.output.substr(start, end - start);
    start = end + 1;
    const bool benign = line.empty() || line.rfind("fsck.fat ", 0) == 0 || line == "Leaving filesystem unchanged." ||
                        (line.find(" files, ") != std::string::npos && line.find(" clusters") != std::string::npos);
    if (skipNext) {
      skipNext = false;
      if (line.find("Auto-copying volume label") != std::string::npos) continue;
    }
    if (line.rfind("Volume label '", 0) == 0 && line.find("and label '' stored in boot sector and different.") != std::string::npos) {
      skipNext = true;
      continue;
    }
    if (!benign) left += line + "\n";
  }
  return left;
}

inline std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteWholeFile(const std::string& path, const std::vector<uint8_t>& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

inline std::vector<uint8_t> PatternBytes(size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  uint32_t x = seed * 2654435761u + 1;
  for (auto& b : v) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 16);
  }
  return v;
}

// A fresh directory under the temporary directory, removed with everything in it.
class ScratchDir {
 public:
  ScratchDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "kirva-floppy-XXXXXX").string();
    if (::mkdtemp(templ.data())) path_ = templ;
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace kirva::disk::testing
