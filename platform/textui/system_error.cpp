/*
 * Asks the user whether a failed DOS call should be repeated and hands the answer to the DOS layer
 * through its critical-error hook. The prompt looks up the program when it is called, builds a
 * dialog around the wording from SystemErrorText, runs it with RunBox and maps the closing command
 * to retry or fail.
 */
#include "platform/textui/system_error.h"

#include <memory>

#include "platform/textui/button.h"
#include "platform/textui/commands.h"
#include "platform/textui/desktop.h"
#include "platform/textui/dialog.h"
#include "platform/textui/message_box.h"
#include "platform/textui/program.h"
#include "platform/textui/static_text.h"

namespace textui {

std::string SystemErrorText(dos::DosError error, char drive) {
  std::string d = drive != 0 ? std::string(1, drive) : std::string();
  switch (error) {
    case dos::kWriteProtected: return "Disk is write-protected in drive " + d;
    case dos::kUnknownUnit: return "Critical disk error on drive " + d;
    // Drive 0 means a device, so the wording changes from the disk to the printer.
    case dos::kDriveNotReady: return drive != 0 ? "Disk is not ready in drive " + d : "Printer not ready";
    case dos::kCrcError: return "Data error on drive " + d;
    case dos::kSeekError: return "Seek error on drive " + d;
    case dos::kSectorNotFound: return "Sector not found on drive " + d;
    case dos::kOutOfPaper: return "Printer out of paper";
    case dos::kWriteFault: return drive != 0 ? "Write fault on drive " + d : "Write fault on the printer";
    case dos::kReadFault: return "Read fault on drive " + d;
    case dos::kGeneralFailure: return drive != 0 ? "Disk is not formatted or damaged in drive " + d
                                                 : "Device failure";
    default: break;
  }
  return drive != 0 ? "Critical disk error on drive " + d : "Critical device error";
}

dos::CriticalAnswer SystemErrorPrompt(dos::DosError error, char drive) {
  Program* p = Program::Instance();
  // Nobody can answer here, and a retry might meet the same error again without end.
  if (p == nullptr || p->Aborted()) return dos::CriticalAnswer::kFail;
  Point s = p->GetDesktop() != nullptr ? p->GetDesktop()->Size() : p->Size();
  const int w = 50, h = 8;
  // Centred on the desktop: 80 by 23 cells put the corner at column 15, row 7.
  Dialog d(Rect((s.x - w) / 2, (s.y - h) / 2, (s.x - w) / 2 + w, (s.y - h) / 2 + h), "System Error");
  // The leading character 3 makes LayoutText centre the line. The field is one row of 44 cells and
  // the longest message takes 43, so a longer one would wrap out of sight.
  d.Insert(std::make_unique<StaticText>(Rect(3, 2, w - 3, 3), "\x03" + SystemErrorText(error, drive)));
  d.Insert(std::make_unique<Button>(Rect(12, 4, 24, 6), "~R~etry", cmOK, bfDefault));
  d.Insert(std::make_unique<Button>(Rect(26, 4, 38, 6), "Cancel", cmCancel));
  uint16_t answer = RunBox(d);
  return answer == cmOK ? dos::CriticalAnswer::kRetry : dos::CriticalAnswer::kFail;
}

void InstallSystemErrorPrompt() { dos::SetCriticalErrorPrompt(SystemErrorPrompt); }

void RemoveSystemErrorPrompt() { dos::SetCriticalErrorPrompt(nullptr); }

}  // namespace textui
