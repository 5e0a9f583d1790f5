// The help system's files on the DOS layer: the help file opened for reading as a help stream,
// and the destination of help text output (the printer device LPT1 or a text file, created
// anew or appended to).
#pragma once

#include <memory>
#include <string>

#include "tools/help/help_stream.h"
#include "tools/help/help_topic.h"

namespace kirva::help {

// The named file (a DOS path, code page 437) opened for reading only; null when it cannot be
// opened. The stream closes the file when it goes.
std::unique_ptr<HelpStream> OpenDosHelpStream(const std::string& name);

// True when a file (not a directory or volume label) of that DOS path exists.
bool DosFileExists(const std::string& name);

enum class OutputResult { kWritten, kNotOpened, kWriteFailed };

// Writes `topic` as help text to `destination` ("LPT1" or a DOS path): appended to the file
// when `append` is set, else into a new file that replaces an existing one only once the whole
// text is written (dos::FileSave), so a failed output leaves the old file as it was. A failed
// write ends the output; the destination is closed in every case.
OutputResult WriteHelpTextToDestination(HelpTopic& topic, const std::string& destination, bool append);

}  // namespace kirva::help
