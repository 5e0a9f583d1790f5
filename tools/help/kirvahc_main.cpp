// kirvahc: the help compiler. Builds a help file from a help text source, or lists a help file.
//   kirvahc SOURCE OUTPUT    compile SOURCE into the help file OUTPUT
//   kirvahc --dump FILE      print the topics of the help file FILE
// Exit code 0 on success; 1 when the source has faults, a file cannot be read or written, or a
// file to list holds no help data or a topic that cannot be read; 2 for a wrong command line. This is a build tool working on
// host files, so it uses the standard library's file streams rather than the DOS layer.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "kirva_version.h"
#include "tools/help/help_compiler.h"
#include "tools/help/help_dump.h"
#include "tools/help/help_file.h"
#include "tools/help/help_stream.h"

namespace {

bool ReadWholeFile(const char* name, std::string* bytes) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

constexpr char kUsage[] =
    "usage: kirvahc SOURCE OUTPUT    compile a help text source into a help file\n"
    "       kirvahc --dump FILE      list the topics of a help file\n"
    "       kirvahc --help | --version\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

int Dump(const char* name) {
  std::string bytes;
  if (!ReadWholeFile(name, &bytes)) {
    std::fprintf(stderr, "kirvahc: cannot read %s: %s\n", name, std::strerror(errno));
    return 1;
  }
  auto file = kirva::help::HelpFile::Open(
      std::make_unique<kirva::help::MemoryHelpStream>(std::vector<std::uint8_t>(bytes.begin(), bytes.end())));
  if (!file) {
    std::fprintf(stderr, "kirvahc: %s: the header or index of the help data cannot be read\n", name);
    return 1;
  }
  if (!file->found()) {
    std::fprintf(stderr,
                 "kirvahc: %s: no help data (no signature FBHF at the start, behind an executable image or "
                 "behind tagged blocks)\n",
                 name);
    return 1;
  }
  const kirva::help::HelpFileListing listing = kirva::help::DumpHelpFile(*file);
  std::fwrite(listing.text.data(), 1, listing.text.size(), stdout);
  if (listing.unreadable_topics > 0) {
    std::fflush(stdout);
    std::fprintf(stderr, "kirvahc: %s: %d topic(s) cannot be read\n", name, listing.unreadable_topics);
    return 1;
  }
  return 0;
}

int Compile(const char* source_name, const char* output_name) {
  std::string source;
  if (!ReadWholeFile(source_name, &source)) {
    std::fprintf(stderr, "kirvahc: cannot read %s: %s\n", source_name, std::strerror(errno));
    return 1;
  }
  std::vector<std::uint8_t> help_file;
  std::vector<std::string> errors;
  if (!kirva::help::BuildHelpFile(source, source_name, &help_file, &errors)) {
    for (const std::string& error : errors) std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::ofstream out(output_name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(help_file.data()), static_cast<std::streamsize>(help_file.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "kirvahc: cannot write %s\n", output_name);
    std::remove(output_name);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::printf("kirvahc %s\n", kKirvaVersion);
    return 0;
  }
  if (argc == 3 && std::string(argv[1]) == "--dump") return Dump(argv[2]);
  if (argc == 3 && argv[1][0] != '-') return Compile(argv[1], argv[2]);
  return Usage();
}
