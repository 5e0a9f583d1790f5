/*
 * Sorts engine error codes into classes 0 to 4, words them as messages, and decides whether a
 * failure is passed over, displayed or ends the program. Check is the usual way in: it takes a
 * class, picks up the engine's current code and hands both to Report, which finds the text and
 * calls the installed display procedure. The two procedures, the reported file name and the
 * general error flag are process-wide state, so they must be set before the failure they are meant
 * for.
 */
#include "convert/storage/keyed_file/engine_errors.h"

#include <cstdlib>
#include <utility>

#include "convert/storage/keyed_file/keyed_file_engine.h"

namespace kirva {
namespace {

constexpr uint16_t kDosTooManyOpenFiles = 4;

// Being a function-local static, the procedure is constructed on first use, so installing one does
// not depend on the initialization order of other files. It stays empty until set, hence the test
// before each call.
DisplayProcedure& Display() {
  static DisplayProcedure display;
  return display;
}

StopProcedure& Stop() {
  static StopProcedure stop;
  return stop;
}

std::string& ReportedFile() {
  static std::string file;
  return file;
}

bool& GeneralErrorFlag() {
  static bool flag = false;
  return flag;
}

const char kIoProblems[] = "Input/Output file problems.";
const char kCannotWrite[] = "Cannot write to database file.";
const char kNotReady[] = "The drive is not ready.";
const char kCloseDoor[] = "Close the drive door.";
const char kNoMemory[] = "Not enough memory.";
const char kFreeMemory[] = "Free up memory by closing windows or removing TSR's.";
const char kEraseIdx[] = "Erase database *.IDX files and try again.";
const char kNoRebuild[] = "Could not perform rebuild.";

ErrorMessage TooManyFiles() {
  return {"Too many open files.", "Not enough file handles.",
          "Increase the \"FILES=\" statement in Config.sys."};
}

// Both ends are included.
bool Between(uint16_t code, uint16_t low, uint16_t high) { return code >= low && code <= high; }

}  // namespace

// The early returns take precedence, and whatever no test names falls to class 4: 10397 gives 2,
// 10005 gives 3, 10075 gives 4.
int ErrorClassOf(uint16_t code) {
  if (code == 0) return 0;
  if (code == 9903 || Between(code, 10200, 10299) || code == 10410) return 1;
  switch (code) {
    case 9900: case 10110: case 10306: case 10330: case 10332: case 10335: case 10355:
    case 10397: case 10399:
      return 2;
    default:
      break;
  }
  if (Between(code, 10001, 10009)) return 3;
  return 4;
}

// The DOS error matters only for 10140, where 4 selects the advice on file handles. A code without
// a row yields an empty message, which Report does not display.
ErrorMessage MessageForCode(uint16_t code, uint16_t dosError) {
  // Rows are tried from the top; the first match decides.
  if (code == 10) return {"The data file may be corrupt.", "", ""};
  if (code == 8000) return {"The data file header is corrupt.", "", ""};
  if (code == 9650) return {kCannotWrite, "The disk is write protected.", "Remove the write protection."};
  if (code == 9652) return {kCannotWrite, kNotReady, kCloseDoor};
  // This range also covers 9650 and 9652, so it has to stay below their rows.
  if (Between(code, 9500, 9899)) return {kIoProblems, "", ""};
  if (code == 9901) return TooManyFiles();
  if (Between(code, 9904, 9908)) return {"General corruption of database file.", "", ""};
  if (Between(code, 10001, 10005)) return {kIoProblems, "", ""};
  if (code == 10030 || code == 10040 || code == 10090 || code == 10100)
    return {"Could not perform operation.", kNoMemory, kFreeMemory};
  if (Between(code, 10070, 10080))
    return {"Read/Write error.", "Index files are incorrect.",
            "Delete your KIRVA_?.IDX files and restart Kirva."};
  if (code == 10110) return {kCannotWrite, kNotReady, kCloseDoor};
  if (code == 10140) {
    if (dosError == kDosTooManyOpenFiles) return TooManyFiles();
    return {"DOS error encountered.", "Possibly invalid path or file name or access denied.", ""};
  }
  if (code == 10180) return {"Attempt to repair database failed.", "", kEraseIdx};
  if (code == 10410 || Between(code, 10412, 10415) || code == 10460)
    return {kNoRebuild, "Possibly due to internal corruption.", kEraseIdx};
  if (code == 10411) return {kNoRebuild, kNoMemory, kFreeMemory};
  if (code == 10445) return {"Memory error or Internal database descriptor corrupted.", "", kEraseIdx};
  if (code == 20001)
    return {"Can not add new records to an Archive data set.", "",
            "Enter New records in the current data set, then Archive to this Archive data set."};
  return {};
}

void SetDisplayProcedure(DisplayProcedure display) { Display() = std::move(display); }

void SetStopProcedure(StopProcedure stop) { Stop() = std::move(stop); }

// The stop procedure runs first and may return; the exit then ends the process regardless, so
// callers need not handle a return.
void StopProgram(const ProgramStop& stop) {
  if (Stop()) Stop()(stop);
  std::exit(stop.exitCode);
}

void SetReportedFile(const std::string& file) { ReportedFile() = file; }

void Report(int errorClass, uint16_t code) {
  bool& general = GeneralErrorFlag();
  // Without a general error, classes 0 to 2 stay silent here, and Check's false result is the
  // caller's only sign of them.
  if (!general && (errorClass <= 2 || code == 0)) return;
  ErrorMessage message = MessageForCode(code, KfDosError());
  if (general) {
    if (!message.empty()) {
      message.title = "Detected a general database error.";
      message.advice = "Suggest reprocessing data.";
    }
    // Cleared so that one general error alters a single report.
    general = false;
  }
  if (!message.empty() && Display()) Display()(message, errorClass, code);
  // A read or write that came up short means the index files cannot be trusted any more: the
  // program stops here, and the exit handler closes the files that are still open.
  if (errorClass == 4 && Between(code, 10070, 10080)) {
    StopProgram({0, code, ReportedFile(), "a read or write came up short, so the index files cannot be trusted"});
  }
}

// A pending general error makes even class 0 return false, and the report it triggers clears the
// flag, so the next check of class 0 succeeds.
bool Check(int errorClass) {
  if (errorClass == 0 && !GeneralErrorFlag()) return true;
  Report(errorClass, KfErrorCode());
  return false;
}

void SetGeneralError() { GeneralErrorFlag() = true; }
bool GeneralError() { return GeneralErrorFlag(); }

}  // namespace kirva
