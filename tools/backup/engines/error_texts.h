// The texts the backup and restore show for error codes: DosErrorText for DOS and run-time file
// error numbers (the operation status codes 1..255 and beyond), DiskErrorText for the result
// codes of the floppy formatter (BIOS disk status codes and the formatter's own 250..255).
// Code 0 gives the empty text in both; unknown codes give "Unknown error ..." with the number.
#pragma once

#include <cstdint>
#include <string>

namespace kirva::backup {

std::string DosErrorText(int code);
// The code is a byte.
std::string DiskErrorText(uint8_t code);

}  // namespace kirva::backup
