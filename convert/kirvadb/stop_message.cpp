/*
 * Turns a stop of the engine into one message and an exit. The installed procedure names the place
 * and calls StopText, which in turn asks EngineWords about a nonzero code.
 */
#include "convert/kirvadb/stop_message.h"

#include <cstdlib>
#include <iostream>

#include "convert/storage/keyed_file/engine_errors.h"
#include "convert/storage/keyed_file/keyed_file_engine.h"

namespace kirva::storage {

void InstallStopMessage(const std::string& directory) {
  // The directory is captured by value, since the procedure may run long after this call's
  // argument is gone.
  SetStopProcedure([directory](const ProgramStop& stop) {
    std::string where = stop.file.empty() ? "the data set" : stop.file;
    if (!stop.file.empty() && !directory.empty()) where = directory + (directory.back() == '/' ? "" : "/") + where;
    // Flushed first so that output already written appears before the message.
    std::cout.flush();
    std::cerr << "kirvadb: " << where << ": " << StopText(stop) << "\nkirvadb: kirvadb rebuild --force " << (directory.empty() ? "DIR" : directory)
              << " rebuilds every index from the data files\n";
    std::exit(1);
  });
}

std::string EngineWords(std::uint16_t code) {
  ErrorMessage message = MessageForCode(code, KfDosError());
  std::string words = message.title;
  if (!message.detail.empty()) words += (words.empty() ? "" : " ") + message.detail;
  return words;
}

std::string StopText(const ProgramStop& stop) {
  std::string text = "stopped: " + stop.what;
  if (stop.code == 0) return text;
  const std::string words = EngineWords(stop.code);
  return text + " (error " + std::to_string(stop.code) + (words.empty() ? "" : " " + words) + ")";
}

}  // namespace kirva::storage
