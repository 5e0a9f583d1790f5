/*
 * Turns error numbers into fixed messages by way of two constant tables, one for each numbering,
 * which share a single search template. The same number means different things in the two: 2 is a
 * missing file in one and a missing address mark in the other, so a caller must pick the function
 * by where the code came from. A number without an entry gets a message built around it.
 */
#include "tools/backup/engines/error_texts.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace kirva::backup {

namespace {

// The view points at a string literal, which lives as long as the program; the public functions
// return copies.
struct CodeText {
  int code;
  std::string_view text;
};

// Texts exactly as the user sees them, spelling included.
constexpr CodeText kDosTexts[] = {
    {1, "Invalid Function."},
    {2, "File Not Found."},
    {3, "Path Not Found."},
    {4, "No File Handles Available."},
    {5, "Access Denied."},
    {6, "Invalid File Handle."},
    {7, "Memory Control Block Destroyed."},
    {8, "Insufficent Memory."},
    {9, "Invalid Memory Block."},
    {10, "Invalid Environment."},
    {11, "Invalid Format."},
    {12, "Invalid Access."},
    {13, "Invalid Data."},
    {15, "Invalid Drive"},
    {16, "Attempt To Remove Current Directory."},
    {17, "Attempt To Rename Across Drives."},
    {18, "No More Files."},
    {100, "Disk Read Error"},
    {101, "Disk Write Error"},
    {102, "File Not Assigned"},
    {103, "File Not Open"},
    {104, "File Not Open For Input"},
    {105, "File Not Open For Output"},
    {106, "Invalid Numeric Format"},
    {150, "Disk Write Protected."},
    {151, "Unknown Unit."},
    {152, "Drive Not Ready."},
    {153, "Unknown Command."},
    {154, "CRC Error in Data."},
    {155, "Bad Requested Structure Length."},
    {156, "Disk Seek Error."},
    {157, "Unknown Media Type."},
    {158, "Sector Not Found."},
    {159, "Out Of Paper."},
    {160, "Device Write Fault."},
    {161, "Device Read Fault."},
    {162, "General Failure."},
    {163, "Sharing Violation."},
    {164, "Lock Violation."},
    {165, "Invalid Disk Change."},
    {166, "File Control Block Unavailable."},
    {167, "Sharing Buffer Overflow."},
    {168, "Code Page Mismatch."},
    {169, "End of Input File."},
    {170, "Disk Full."},
    {181, "Unsupported Network Request."},
};

// The keys must stay within 0..255, since DiskErrorText passes in a byte. Gaps such as 5 and 7
// fall through to the unknown text.
constexpr CodeText kDiskTexts[] = {
    {1, "Invalid command"},
    {2, "Address mark not found"},
    {3, "Disk write protected"},
    {4, "Sector not found"},
    {6, "Floppy disk removed"},
    {8, "DMA overrun"},
    {9, "DMA crossed 64KB boundary"},
    {12, "Media type not found"},
    {16, "Uncorrectable CRC error"},
    {32, "Controller failed"},
    {64, "Seek failed"},
    {128, "Disk timed out"},
    {250, "Format aborted"},
    {251, "Invalid media type"},
    {252, "Too many bad sectors"},
    {253, "Disk bad"},
    {254, "Invalid drive or type"},
    {255, "Insufficient memory"},
};

// Taking the array by reference lets N be deduced, so tables of different lengths share this code.
// Entries are compared one by one, so a table may have gaps and need not be sorted; of two entries
// with the same code the first would win. Null means no entry, as for 14 in the DOS table.
template <size_t N>
const CodeText* Lookup(const CodeText (&table)[N], int code) {
  const auto it = std::find_if(std::begin(table), std::end(table), [code](const CodeText& e) { return e.code == code; });
  return it == std::end(table) ? nullptr : it;
}

}  // namespace

std::string DosErrorText(int code) {
  // Zero has no entry and would otherwise read "Unknown error occurred #0."
  if (code == 0) return "";
  if (const CodeText* entry = Lookup(kDosTexts, code)) return std::string(entry->text);
  return "Unknown error occurred #" + std::to_string(code) + ".";
}

std::string DiskErrorText(uint8_t code) {
  if (code == 0) return "";
  if (const CodeText* entry = Lookup(kDiskTexts, code)) return std::string(entry->text);
  // The byte is promoted to int here, so 5 appears as the digit.
  return "Unknown error " + std::to_string(code);
}

}  // namespace kirva::backup
