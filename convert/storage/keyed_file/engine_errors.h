// Error codes of the keyed file engine, their classes, and the reporter that turns a failed
// operation into up to three lines of text for the program's display procedure.
// The reporter never fails; the one error it treats as fatal (class 4, codes 10070..10080) ends
// the program with exit code 0 after the engine's exit handler has closed every open file. Such
// ends (and the fixed-exit stops of the data-set layer) go through StopProgram, which first tells
// the program's stop procedure, so that a program with a user in front of it says what stopped.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace kirva {

// Codes below 10000 come from DOS calls, codes from 10000 from the engine's own checks.
enum KfErrorCode : uint16_t {
  kKfOk = 0,
  kKfMessageFileBase = 9500,  // 9500 + n: error n writing the rebuild's message file
  kKfPathNotFound = 9900,
  kKfTooManyOpenFiles = 9901,
  kKfFileNotFound = 9903,
  kKfInvalidHandle = 9904,
  kKfInvalidAccess = 9908,
  kKfTooFewBuffers = 10000,
  kKfUndoneRecordAdd = 10001,
  kKfUndoneRecordDelete = 10002,
  kKfUndoneKeyAdd = 10003,
  kKfUndoneKeyDelete = 10004,
  kKfInUse = 10010,
  kKfRecordTooShort = 10020,
  kKfNoMemoryDescriptors = 10030,
  kKfNoMemoryVariableBuffer = 10040,
  kKfTooManyIndexes = 10050,
  kKfBadKeyLength = 10055,
  kKfHeaderTooManyIndexes = 10060,
  kKfShortRead = 10070,
  kKfShortWrite = 10075,
  kKfNotOpen = 10080,
  kKfNoMemoryFileBlock = 10090,
  kKfNoMemory = 10100,
  kKfCriticalError = 10110,
  kKfPageSizeNoKeyLength = 10120,
  kKfPageSizeKeyLengthRange = 10121,
  kKfKeyTooLong = 10125,
  kKfWriteRecordZero = 10130,
  kKfRecordNumberRange = 10135,
  kKfDosError = 10140,
  kKfCommitFailed = 10150,
  kKfCloseFailed = 10160,
  kKfIndexNumberRange = 10164,
  kKfBrokenChain = 10170,
  kKfReplayFailed = 10180,
  kKfKeyNotFound = 10200,
  kKfPartialRead = 10205,
  kKfNoKeyAtLeast = 10210,
  kKfDeleteKeyNotFound = 10220,
  kKfKeyExists = 10230,
  kKfNoKeyAbove = 10240,
  kKfEndOfIndex = 10250,
  kKfForwardNoPosition = 10255,
  kKfBeginningOfIndex = 10260,
  kKfBackNoPosition = 10265,
  kKfSearchDirectionZero = 10270,
  kKfSharingFailure = 10355,
  kKfReadOnlyDosError = 10397,
  kKfRebuildRenameFailed = 10399,
  kKfRebuildNoSave = 10410,
  kKfRebuildNoMemory = 10411,
  kKfRebuildRecordTooLong = 10412,
  kKfRebuildBadRecord = 10415,
  kKfCopyNoMemory = 10420,
  kKfReplayReadOnly = 10430,
  kKfInvalidBlock = 10445,
  kKfStartedTwice = 10450,
  kKfNotStarted = 10455,
  kKfRebuildProgressFailed = 10460,
  kKfRebuildBothFiles = 10465,
  kDsArchiveRefused = 20001,
};

// 0 none; 1 not found; 2 path or drive; 3 undone from the journal; 4 anything else.
int ErrorClassOf(uint16_t code);

// The three lines of a message; empty strings where the table gives nothing.
struct ErrorMessage {
  std::string title;   // at most 60 characters
  std::string detail;  // at most 60
  std::string advice;  // at most 120
  bool empty() const { return title.empty() && detail.empty() && advice.empty(); }
};

// The message table row for `code`; `dosError` is the first DOS error number recorded during the
// failed operation (it tells "too many open files" apart for code 10140).
ErrorMessage MessageForCode(uint16_t code, uint16_t dosError);

using DisplayProcedure = std::function<void(const ErrorMessage&, int errorClass, uint16_t code)>;
// The procedure that shows the lines; kirvacnv installs none, so the lines are built and dropped.
void SetDisplayProcedure(DisplayProcedure display);

// Builds the lines for a failed operation and hands them to the display procedure. Not-found and
// path results (class 2 or less) and code 0 produce nothing unless the general-error flag is set.
// Class 4 with a code in 10070..10080 ends the program with exit code 0.
void Report(int errorClass, uint16_t code);

// A state the engine and the layers on it cannot go on from: the program ends with a fixed exit
// code. `file` names the file the failed operation worked on ("" when none is known).
struct ProgramStop {
  int exitCode = 0;
  uint16_t code = 0;  // the engine's error code behind the stop, 0 when none
  std::string file;
  std::string what;   // what happened, in words
};
using StopProcedure = std::function<void(const ProgramStop&)>;
// The procedure told of a stop before the program ends; kirvacnv installs none. It may end the
// program itself with an exit code of its own; when it returns, the program ends with exitCode.
void SetStopProcedure(StopProcedure stop);
[[noreturn]] void StopProgram(const ProgramStop& stop);
// The file the operation that is reported next worked on; a stop of the reporter names it.
void SetReportedFile(const std::string& file);

// True when `errorClass` is 0 and the general-error flag is clear; otherwise reports the current
// engine error with that class and returns false.
bool Check(int errorClass);

// The general-error flag: set by a layer that could not undo a half-done change.
void SetGeneralError();
bool GeneralError();

}  // namespace kirva
