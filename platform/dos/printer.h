// The printer device LPT1 (also PRN). The setting KIRVA_LPT1 names where its output goes: a
// host file (appended to), or "|command" to pipe into that command, started when the device is
// opened and waited for when it is closed. Without the setting there is no printer: opening it
// is the critical error "drive not ready" (152), like a printer that is switched off.
#pragma once

#include <memory>

#include "platform/dos/drive_backend.h"

namespace dos {

// For the DOS layer's device names; other code opens "LPT1" through OpenFile.
DosResult<std::unique_ptr<BackendFile>> OpenPrinterDevice();

// The device that takes everything and reads nothing (NUL).
std::unique_ptr<BackendFile> OpenNullDevice();

}  // namespace dos
