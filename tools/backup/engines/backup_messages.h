// The texts, sizes and focus of everything the backup shows the user: the disk prompts, the
// three questions, the warnings, the File line while a disk is formatted and the result box.
// Both user-interface layers (the dialogs of kirvatls and the terminal of kirvabak) take them
// from here, so the words are the same wherever a backup runs. Line breaks are character 13;
// character 3 at the start of a line centres it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kirva::backup {

// The procedure's own status codes (1001 and 1002 are shared with the format layer).
inline constexpr uint16_t kBackupNotWritable = 1004;     // CD-ROM destination
inline constexpr uint16_t kBackupInvalidDrive = 1005;    // empty or missing destination drive
inline constexpr uint16_t kBackupDestinationFull = 1006; // a fixed disk filled up
inline constexpr uint16_t kBackupCompressFailed = 1007;
inline constexpr uint16_t kBackupNoFiles = 1008;
inline constexpr uint16_t kBackupNoReinsert = 1003;      // a fixed disk asked for volume 1 again

// Question codes and answers.
inline constexpr int kQuestionEraseDisk = 1;
inline constexpr int kQuestionFormatDisk = 2;
inline constexpr int kQuestionOverwriteSet = 3;
inline constexpr int kAnswerYes = 0;
inline constexpr int kAnswerNo = 1;
inline constexpr int kAnswerCancel = 2;

// Warning codes.
inline constexpr int kWarningOtherFiles = 2;  // shows nothing
inline constexpr int kWarningNoSpace = 3;
inline constexpr int kWarningWrongDisk = 5;
inline constexpr int kWarningNoDisk = 6;
inline constexpr int kWarningWriteProtected = 7;
inline constexpr int kWarningUnknownProblem = 8;
inline constexpr int kWarningReinserted = 9;

// Size of the disk prompt box (both prompts, backup and restore).
inline constexpr int kDiskPromptWidth = 44;
inline constexpr int kDiskPromptHeight = 9;

// "Please reinsert ..." when disk 1 is asked for again, else "Please label a newly formatted
// disk ...", with the disk number and the drive letter.
std::string BackupDiskPromptText(int disk, bool reinsert, char drive);

struct QuestionBox {
  int width = 0;
  int height = 0;
  std::string text;
  bool focus_on_no = false;  // else the first button, Yes
};
// Code 3 shows the existing set's day number and second-of-day number as mm/dd/yy hh:mm:ss.
QuestionBox BackupQuestion(int code, int32_t existing_date = 0, int32_t existing_time = 0);

// Empty for code 2, which shows nothing.
std::string BackupWarningText(int code);

// The File line of the progress dialog while a disk is formatted (at most 40 characters).
std::string FormattingText(int track_or_result, int highest_track, int phase);

// The result box text of a finished backup: the success line, or the failure with its reason.
std::string BackupStatusText(uint16_t status);
std::string BackupResultText(uint16_t status);
inline constexpr const char* kBackupLowMemoryResult = "\x03Low memory error.\r\r\x03" "Backup was unsuccessful.";

// "mm/dd/yy" and "hh:mm:ss" of a day and second-of-day number ("??" where a part is unknown).
std::string MaskedDate(int32_t day_number);
std::string MaskedTime(int32_t second_of_day);

}  // namespace kirva::backup
