// How kirvadb tells a person that the data-set layer stopped the program (an index entry naming
// record 0, a read cut short, no ID left): one message naming the file and the engine's words,
// what repairs it, and exit status 1, instead of the layer's fixed exit code and no word.
#pragma once

#include <cstdint>
#include <string>

#include "convert/storage/keyed_file/engine_errors.h"

namespace kirva::storage {

// From now on every stop of the engine and the data-set layer says so on stderr and ends the
// program with status 1; `directory` (the data set's directory as the user named it) goes
// before the file's name.
void InstallStopMessage(const std::string& directory);

// The engine's words for error `code`: its title and detail, joined by a blank; empty when it
// has none.
std::string EngineWords(std::uint16_t code);

// What stopped, in words: "stopped: <what> (error <code> <the engine's title and detail>)".
std::string StopText(const ProgramStop& stop);

}  // namespace kirva::storage
