/*
 * Pins the wording of both text functions code by code. The expected strings are written out here
 * instead of being taken from the tables, so a changed letter or a dropped period fails a test. A
 * deliberate change of a message therefore has to be made in both places.
 */
#include "tools/backup/engines/error_texts.h"

#include <gtest/gtest.h>

namespace kirva::backup {
namespace {

TEST(ErrorTexts, DosTexts) {
  struct Case {
    int code;
    const char* text;
  };
  // Lists every entry of the DOS table and probes the edges of its gaps: 14 between two entries,
  // 19 and 99, 107 and 149, 171 and 180, then 182 after the last one. An entry added there by
  // accident would replace the expected fallback text. 1003 shows that the code is not cut down to
  // a byte, which would turn it into 235.
  const Case cases[] = {
      {0, ""},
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
      {14, "Unknown error occurred #14."},
      {15, "Invalid Drive"},
      {16, "Attempt To Remove Current Directory."},
      {17, "Attempt To Rename Across Drives."},
      {18, "No More Files."},
      {19, "Unknown error occurred #19."},
      {99, "Unknown error occurred #99."},
      {100, "Disk Read Error"},
      {101, "Disk Write Error"},
      {102, "File Not Assigned"},
      {103, "File Not Open"},
      {104, "File Not Open For Input"},
      {105, "File Not Open For Output"},
      {106, "Invalid Numeric Format"},
      {107, "Unknown error occurred #107."},
      {149, "Unknown error occurred #149."},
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
      {171, "Unknown error occurred #171."},
      {180, "Unknown error occurred #180."},
      {181, "Unsupported Network Request."},
      {182, "Unknown error occurred #182."},
      {255, "Unknown error occurred #255."},
      {1003, "Unknown error occurred #1003."},
  };
  // The result is a std::string, so this compares characters and not pointers. The streamed code
  // names the failing case, as the loop goes on after a failure.
  for (const Case& c : cases) EXPECT_EQ(DosErrorText(c.code), c.text) << c.code;
}

TEST(ErrorTexts, DiskTexts) {
  struct Case {
    uint8_t code;
    const char* text;
  };
  // The fallback is checked at 5 and 7, which lie between entries, and at 249, just below the
  // block that starts at 250.
  const Case cases[] = {
      {0, ""},
      {1, "Invalid command"},
      {2, "Address mark not found"},
      {3, "Disk write protected"},
      {4, "Sector not found"},
      {5, "Unknown error 5"},
      {6, "Floppy disk removed"},
      {7, "Unknown error 7"},
      {8, "DMA overrun"},
      {9, "DMA crossed 64KB boundary"},
      {12, "Media type not found"},
      {16, "Uncorrectable CRC error"},
      {32, "Controller failed"},
      {64, "Seek failed"},
      {128, "Disk timed out"},
      {249, "Unknown error 249"},
      {250, "Format aborted"},
      {251, "Invalid media type"},
      {252, "Too many bad sectors"},
      {253, "Disk bad"},
      {254, "Invalid drive or type"},
      {255, "Insufficient memory"},
  };
  // Without the cast the byte would be streamed as a character instead of a number.
  for (const Case& c : cases) EXPECT_EQ(DiskErrorText(c.code), c.text) << int(c.code);
}

}  // namespace
}  // namespace kirva::backup
