/*
 * Turns the numeric codes, day numbers and track counts of a backup run into finished display
 * strings. The functions keep no state and depend only on their arguments, so they may be called
 * in any order. The overwrite question builds on the masked date and time, and the result text
 * wraps the status text. The question, warning and status texts spell out a code they have no case
 * for as a number instead of failing.
 */
#include "tools/backup/engines/backup_messages.h"

#include "tools/backup/set_format/operation_status.h"

#include <cstdio>

#include "common/day_number.h"
#include "tools/backup/engines/error_texts.h"

namespace kirva::backup {

std::string BackupDiskPromptText(int disk, bool reinsert, char drive) {
  const std::string label = "\"Kirvandelstrome Backup Disk #" + std::to_string(disk) + "\"";
  if (reinsert) {
    return "Please reinsert the disk labeled \r\x03" + label + "\rinto drive " + std::string(1, drive) + ".";
  }
  return "Please label a newly formatted disk as \r\x03" + label + "\rand insert it in drive " +
         std::string(1, drive) + ".";
}

namespace {
// Pads with a leading zero and keeps the last two digits: 7 gives "07", 124 gives "24".
std::string TwoDigits(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value % 100);
  return text;
}
}  // namespace

std::string MaskedDate(int32_t day_number) {
  const auto date = DateOfDayNumber(day_number);
  if (!date) return "?\?/?\?/?\?";
  return TwoDigits(date->month) + "/" + TwoDigits(date->day) + "/" + TwoDigits(date->year % 100);
}

std::string MaskedTime(int32_t second_of_day) {
  const auto time = TimeOfSecondOfDay(second_of_day);
  if (!time) return "??:??:??";
  return TwoDigits(time->hour) + ":" + TwoDigits(time->minute) + ":" + TwoDigits(time->second);
}

QuestionBox BackupQuestion(int code, int32_t existing_date, int32_t existing_time) {
  switch (code) {
    case kQuestionEraseDisk:
      // The literal is split after \x03 because a hex escape takes in every hex digit that
      // follows: joined to "Do", it would swallow the D and become \x3D.
      return {53, 9, "The inserted disk already contains other files.\r\r\x03" "Do you wish to erase the disk?", true};
    case kQuestionFormatDisk:
      return {41, 9, "The inserted disk was not formatted.\r\r\x03" "Do you wish to format the disk?", false};
    case kQuestionOverwriteSet:
      return {51, 11,
              "A Kirvandelstrome backup file already exists.\r\x03" "Date: " + MaskedDate(existing_date) +
                  "  Time: " + MaskedTime(existing_time) + "\r\r\x03" "Do you want to overwrite it?",
              false};
    default:
      return {40, 9, "Unknown question #" + std::to_string(code), false};
  }
}

std::string BackupWarningText(int code) {
  switch (code) {
    case kWarningOtherFiles: return "";
    case kWarningNoSpace: return "There is not enough free disk space to do a backup.";
    case kWarningWrongDisk: return "The wrong disk was inserted.";
    case kWarningNoDisk: return "A disk was not inserted.";
    case kWarningWriteProtected: return "The disk is write protected.";
    case kWarningUnknownProblem: return "Unknown problem with destination.";
    case kWarningReinserted: return "You reinserted a backup disk.";
    default: return "Unknown warning #" + std::to_string(code);
  }
}

std::string FormattingText(int track_or_result, int highest_track, int phase) {
  char track[48];
  // Integer division rounds down, so track 39 of 79 shows 49%; the test avoids dividing by zero
  // when the highest track is 0.
  const int percent = highest_track > 0 ? track_or_result * 100 / highest_track : 0;
  std::snprintf(track, sizeof track, "Track%3d   %3d%% complete", track_or_result, percent);
  switch (phase) {
    case 0:
    case 1: return std::string("Formatting ") + track;
    case 2: return std::string("Verifying  ") + track;
    case 3: return "Writing boot and FAT";
    // In any other phase the first argument is a result, not a track: 0 is success, and otherwise
    // its low byte selects the disk error text. The prefix takes 15 of the 40 characters, leaving
    // 25 for the reason.
    default:
      if (track_or_result == 0) return "Formatted successfully";
      return ("Format failed: " + DiskErrorText(static_cast<uint8_t>(track_or_result))).substr(0, 40);
  }
}

std::string BackupStatusText(uint16_t status) {
  // DOS error codes fill 1 to 255, so they are passed on before the backup's own codes, which
  // start above 1000.
  if (status >= 1 && status <= 255) return DosErrorText(status);
  switch (status) {
    case 1001: return "Low memory error.";
    case 1002: return "User Quit.";
    case kBackupNotWritable: return "The destination drive is not writeable.";
    case kBackupInvalidDrive: return "The destination drive is invalid.";
    case kBackupDestinationFull: return "The destination drive is full.";
    case kBackupCompressFailed: return "Problem compressing the files.";
    // The files looked for are those of the source directory: the text names the source.
    case kBackupNoFiles: return "No files were found in source.";
    case kStatusTooLarge: return "The files are too large to back up (2 GB or more).";
    default: return "Unknown error occurred #" + std::to_string(status) + ".";
  }
}

std::string BackupResultText(uint16_t status) {
  // Success has to be handled here, as BackupStatusText would report 0 as an unknown error.
  if (status == 0) return "\x03" "Backup was successful.";
  return "\x03" + BackupStatusText(status) + "\r\r\x03" "Backup was unsuccessful.";
}

}  // namespace kirva::backup
