/*
 * Collects what the process was started with (arguments, environment, files reached through the
 * DOS layer) and turns it into the values ToolsApplication is constructed from. No state is kept
 * between calls, but StartColourScheme needs the options that ReadStartOptions has parsed. Missing
 * or unusable input ends in a default value instead of an error.
 */
#include "tools/shell/startup.h"

#include "common/cp437.h"
#include "platform/dos/command_interpreter.h"
#include "platform/dos/dos_clock.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_system.h"
#include "tools/shell/colour_file.h"
#include "tools/shell/dos_places.h"
#include "tools/shell/file_search.h"

namespace kirva::shell {

std::vector<std::string> Cp437Parameters(int argc, char** argv) {
  std::vector<std::string> parameters;
  // Starts at 1 to leave out the program's own name.
  for (int i = 1; i < argc; ++i) {
    const std::string host = argv[i];
    parameters.push_back(Utf8ToCp437Exact(host).value_or(host));
  }
  return parameters;
}

StartOptions ReadStartOptions(const std::vector<std::string>& parameters) {
  StartOptions options = ParseStartOptions(parameters);
  const std::optional<std::string> found = FindFile(options.help_file_name, SearchPlacesOfProcess(), DosFileExists);
  if (found) options.help_file_name = *found;
  return options;
}

std::optional<ColourScheme> StartColourScheme(const StartOptions& options) {
  // Tested first, so keeping the standard colours costs no search and no file read.
  if (options.keep_standard_colours) return std::nullopt;
  const std::optional<std::string> path = LocateColourFile(SearchPlacesOfProcess(), DosFileExists);
  if (!path) return std::nullopt;
  return ReadColourFile(*path);
}

SavedScreen CallerScreen() {
  const std::optional<std::string> setting = dos::GetEnvironment(kScreenSetting);
  if (!setting || setting->empty()) return {};
  // A leading slash marks a host path; one without a DOS form becomes empty and gives the blank
  // screen below.
  const std::string path = setting->front() == '/' ? dos::DosPathOfHostPath(*setting).value_or("") : *setting;
  dos::File file;
  if (path.empty() || file.Open(path, dos::kOpenRead) != dos::kOk) return {};
  const dos::DosResult<std::uint32_t> size = file.Size();
  // Bounds the allocation that follows. A 4002-byte file still passes here and is turned down by
  // FromImage.
  if (!size.ok() || size.value > kSavedScreenBufferSize) return {};
  std::vector<std::uint8_t> image(size.value);
  const dos::DosResult<std::uint32_t> read = file.Read(image);
  // A short read would leave zero bytes at the end of the image, so it counts as no screen.
  if (!read.ok() || read.value != size.value) return {};
  return SavedScreen::FromImage(image);
}

FrameServices ProcessServices() {
  FrameServices services;
  services.time_of_day = [] {
    const dos::ClockReading now = dos::ReadClock();
    return TimeOfDay{now.time.hour, now.time.minute, now.time.second};
  };
  // A missing interpreter or a failed start is not reported; the child's exit code is not used.
  services.run_command_line = [](const std::string& line) { dos::RunCommandLine(line); };
  services.run_shell = [] { dos::RunInteractiveShell(); };
  services.write_standard_output = [](const std::string& text) { dos::WriteStandardOutput(text); };
  return services;
}

}  // namespace kirva::shell
