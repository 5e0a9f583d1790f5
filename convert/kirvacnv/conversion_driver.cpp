/*
 * Runs a whole conversion in the current directory, from the launch check to the closing summary.
 * Run turns away a wrong launch, an incomplete version-1 set or an unusable keep directory before
 * it deletes old version-2 files and calls Convert. Convert passes the record files through their
 * converters into a new data set, then closes and reopens that set and lets the modification steps
 * rework it. A ConversionRun carries the data set, the log and the counters from step to step,
 * while the driver's own members gather what is told at the end.
 */
#include "convert/kirvacnv/conversion_driver.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "convert/conversion/progress/error_log.h"
#include "convert/conversion/progress/progress_display.h"
#include "convert/conversion/steps/address_converter.h"
#include "convert/conversion/steps/attendance_converter.h"
#include "convert/conversion/steps/contribution_converter.h"
#include "convert/conversion/steps/contribution_step.h"
#include "convert/conversion/steps/conversion_run.h"
#include "convert/conversion/steps/deposit_converter.h"
#include "convert/conversion/steps/deposit_step.h"
#include "convert/conversion/steps/fund_converter.h"
#include "convert/conversion/steps/fund_posting_step.h"
#include "convert/conversion/steps/group_converter.h"
#include "convert/conversion/steps/household_step.h"
#include "convert/conversion/steps/meeting_converter.h"
#include "convert/conversion/steps/meeting_step.h"
#include "convert/conversion/steps/member_converter.h"
#include "convert/conversion/steps/old_system_data.h"
#include "convert/conversion/steps/outdated_relations.h"
#include "convert/conversion/steps/pledge_converter.h"
#include "convert/conversion/steps/pledge_split_step.h"
#include "convert/conversion/steps/pledge_step.h"
#include "convert/conversion/steps/relation_converter.h"
#include "convert/conversion/steps/renumbering.h"
#include "convert/conversion/version1/record_file_scan.h"
#include "convert/conversion/version1/version1_layouts.h"
#include "convert/kirvacnv/conversion_summary.h"
#include "convert/kirvacnv/launch_settings.h"
#include "convert/kirvacnv/record_kind_dispatch.h"
#include "convert/kirvacnv/version1_keep.h"
#include "convert/kirvacnv/version1_set.h"
#include "convert/kirvacnv/work_files.h"
#include "convert/storage/data_set/data_set.h"
#include "convert/storage/data_set/record_types.h"
#include "convert/storage/keyed_file/dos_services.h"
#include "convert/storage/temporary_index/temporary_index.h"
#include "platform/dos/dos_directories.h"
#include "platform/dos/dos_entries.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_memory.h"
#include "platform/dos/dos_system.h"

namespace kirva::conversion {
namespace {

constexpr int kExitCode = 0;
constexpr const char* kTemporaryIndexName = "CnvtTemp";
constexpr const char* kNoErrorFile = "Error:  Error file was not created.";
constexpr const char* kNoShell = "Could not initialize DB shell. Program aborting.";

// Scan results the screen names in words.
constexpr std::uint16_t kScanFileNotFound = 10410;
constexpr std::uint16_t kScanSaveFileLeft = 10465;

// The converters of each record file's kinds (byte 4 of a record).
constexpr KindConverter kMemAddKinds[] = {
    {v1::mem_add::kMember, ConvertMember, SummaryRow::kMembers},
    {v1::mem_add::kAddress, ConvertAddress, SummaryRow::kAddresses},
    {v1::mem_add::kMeeting, ConvertMeeting, SummaryRow::kMeetings},
};
constexpr KindConverter kGrpFndKinds[] = {
    {v1::grp_fnd::kGroup, ConvertGroup, SummaryRow::kGroups},
    {v1::grp_fnd::kContribution, ConvertContribution, SummaryRow::kContributions},
    {v1::grp_fnd::kDeposit, ConvertDeposit, SummaryRow::kDeposits},
    {v1::grp_fnd::kPledge, ConvertPledge, SummaryRow::kPledges},
};
constexpr KindConverter kAttRecKinds[] = {
    {v1::att_rec::kAttendance, ConvertAttendance, SummaryRow::kAttendance},
    {v1::att_rec::kFund, ConvertFund, SummaryRow::kFunds},
};
constexpr KindConverter kMemRelKinds[] = {
    {v1::mem_rel::kRelation, ConvertRelation, SummaryRow::kRelations},
};

// The record files in the order they are converted, with their slot lengths.
struct RecordFileRow {
  const char* name;
  std::uint32_t slot_length;
  // A view of one of the static tables above, which live as long as the program; nothing is
  // copied.
  std::span<const KindConverter> kinds;
};

// ScanRecordFiles follows this order, and CacheKilobytesForSet adds up the sizes of the same
// files, so a row added here affects both.
const RecordFileRow kRecordFiles[] = {
    {v1::mem_add::kName, v1::mem_add::kSlotLength, kMemAddKinds},
    {v1::grp_fnd::kName, v1::grp_fnd::kSlotLength, kGrpFndKinds},
    {v1::att_rec::kName, v1::att_rec::kSlotLength, kAttRecKinds},
    {v1::mem_rel::kName, v1::mem_rel::kSlotLength, kMemRelKinds},
};

// The index page cache of the run, in KB. The indexes grow with the set, and a cache that covers
// a smaller share of them makes each record cost more the larger the set is: unless
// KIRVA_CACHE_KB says otherwise, the cache takes 1 KB for every 4 KB of version-1 record files,
// never less than the data set's default nor more than 256 MB.
constexpr std::int64_t kVersion1BytesPerCacheKilobyte = 4 * 1024;
constexpr std::int64_t kMostScaledCacheKilobytes = 256 * 1024;

std::int64_t CacheKilobytesForSet() {
  // A setting that is present but empty counts as none. A real one is left to
  // CacheKilobytesSetting and does not pass through the limits below.
  if (std::optional<std::string> setting = dos::GetEnvironment("KIRVA_CACHE_KB"); setting && !setting->empty()) {
    return storage::CacheKilobytesSetting();
  }
  std::int64_t bytes = 0;
  for (const RecordFileRow& row : kRecordFiles) {
    dos::File file;
    // A file that cannot be opened or measured adds nothing to the sum; here that is no error, it
    // only makes the cache smaller.
    if (file.Open(std::string(row.name) + ".DAT", dos::kOpenRead) != dos::kOk) continue;
    if (auto size = file.Size(); size.ok()) bytes += size.value;
  }
  // Before the limits, 40 MB of record files give 41943040 / 4096 = 10240 KB. 2 GB would give
  // 524288 KB and are held to 262144.
  return std::clamp(bytes / kVersion1BytesPerCacheKilobyte, storage::kDefaultCacheKilobytes, kMostScaledCacheKilobytes);
}

std::string Version2Name(int file) { return "KIRVA_" + std::to_string(file); }

// Codes with a remedy or a plain cause get words; any other code is printed as its number, so that
// it can be looked up.
std::string ScanResultText(const std::string& name, std::uint16_t code) {
  if (code == 0) return name + " was successfully converted!";
  if (code == kScanFileNotFound) return name + ".DAT file not found";
  if (code == kScanSaveFileLeft) return name + ".SAV file must be deleted first";
  return name + " - ISAM failer: " + std::to_string(code);
}

class ConversionDriver {
 public:
  explicit ConversionDriver(screen::Screen& screen) : progress_(screen) {}

  int Run(const std::vector<std::string>& arguments) {
    WriteBanner();
    // Exactly one argument is accepted, and it must equal the launch token. The refusal comes
    // before any file is looked at.
    if (arguments.size() != 1 || arguments[0] != LaunchToken()) {
      progress_.Line("This program MUST be executed from Kirva.EXE");
      // Someone at a terminal learns how to run it; the main application reads the refusal
      // line alone from its pipe.
      if (progress_.screen().ShowsProgressMarks()) progress_.Line("kirvacnv --help tells how to run it.");
      return kExitCode;
    }
    if (!Version1SetPresent()) {
      for (const std::string& line : IncompleteSetLines()) progress_.Line(line);
      // The set can be incomplete because an earlier run moved files away, so a keep directory
      // that can be restored is named together with the way back.
      if (std::optional<std::string> keep = FindRestorableKeep()) {
        for (const std::string& line : RestoreAdviceLines(*keep)) progress_.Line(line);
      }
      return kExitCode;
    }
    // Whether the version-1 files can be kept is settled before anything is deleted.
    if (!keep_.Prepare()) {
      progress_.Line("The version 1 files cannot be kept: no keep directory " + KeepDirectoryName(0) + " ... " +
                     KeepDirectoryName(kKeepDirectoryVariants));
      progress_.Line("is free or can be made here. Nothing was converted.");
      return kExitCode;
    }
    // CheckMoves comes after Prepare because it tries the directory that Prepare settled on. From
    // here on each return calls RemoveIfEmpty first, so that no unused keep directory is left
    // behind.
    if (dos::DosError error = keep_.CheckMoves(); error != dos::kOk) {
      progress_.Line("The version 1 files cannot be moved into " + keep_.name() + " (DOS error " +
                     std::to_string(error) + "). Nothing was converted.");
      keep_.RemoveIfEmpty();
      return kExitCode;
    }
    if (!RemoveOldVersion2Files()) {
      keep_.RemoveIfEmpty();
      return kExitCode;
    }
    // A completed run ends with the line the main application knows; the keep directory is
    // named after a run that ended early, when the user needs to know where the files are.
    if (!Convert() && keep_.kept() > 0) {
      progress_.Line("The version 1 files are kept in directory " + keep_.name() + ".");
    }
    keep_.RemoveIfEmpty();
    return kExitCode;
  }

 private:
  void WriteBanner() {
    progress_.ClearScreen();
    progress_.Line("KIRVANDELSTROME 2.0f Conversion Utility");
    progress_.Line("");
    progress_.Line("This program will convert version 1 data to version 2 data format");
    progress_.Line("");
  }

  bool RemoveOldVersion2Files() {
    // The results of the deletions are not looked at. What counts is the second loop: a file that
    // was never there passes, while one that could not be deleted stops the run.
    for (int file = 1; file <= storage::kDataSetFileCount; ++file) {
      dos::DeleteFile(Version2Name(file) + ".DAT");
      dos::DeleteFile(Version2Name(file) + ".IDX");
    }
    for (int file = 1; file <= storage::kDataSetFileCount; ++file) {
      if (DosFileExists(Version2Name(file) + ".DAT") || DosFileExists(Version2Name(file) + ".IDX")) {
        progress_.Line("The version 2.xx data set file(s) are present.");
        progress_.Line("Make sure the follow version 2.xx files are removed:");
        // One leftover file is enough to list the names of the whole set, not just the one that
        // was found.
        for (int n = 1; n <= storage::kDataSetFileCount; ++n) {
          progress_.Line("   " + Version2Name(n) + ".DAT   " + Version2Name(n) + ".IDX");
        }
        return false;
      }
    }
    return true;
  }

  // A consumed version-1 file goes into the keep directory; one that cannot be moved stays.
  void Consume(ConversionRun& run, const std::string& file_name) {
    // Callers pass names without checking them, so a version-1 file that does not exist is passed
    // over without a log line.
    if (!DosFileExists(file_name)) return;
    dos::DosError error = keep_.Keep(file_name);
    // A failed move does not stop the run; the file stays where it is and the log says so.
    if (error != dos::kOk) {
      run.log.WriteLine(file_name + " could not be moved into " + keep_.name() + " (DOS error " +
                        std::to_string(error) + "); it stays in this directory.");
    }
  }

  // Neither file is essential: when one cannot be created the screen says so and the run goes on.
  // The two flags tell later code whether the file is there, log_created_ for WriteSummary and
  // pledge_split_open for the steps.
  void CreateWorkFiles(ConversionRun& run) {
    const WorkDirectory directory = ChooseWorkDirectory();
    if (directory.moved) {
      progress_.Line("The program's directory " + directory.program_directory +
                     " takes no new files: Errors.Log and PlgSplit.Rec are written into this directory.");
    }
    log_created_ = run.log.Create(WorkFileName(directory, kErrorLogName));
    if (!log_created_) progress_.Line(kNoErrorFile);
    run.pledge_split_name = WorkFileName(directory, kPledgeSplitName);
    run.pledge_split_open = run.pledge_split_file.Create(run.pledge_split_name) == dos::kOk;
    if (!run.pledge_split_open) progress_.Line(kNoErrorFile);
  }

  void ScanRecordFiles(ConversionRun& run) {
    for (const RecordFileRow& row : kRecordFiles) {
      std::string name = row.name;
      progress_.BeginTitledStep("Converting old data file:  " + name);
      ScanOptions options;
      // The scan calls this back with the name of each file it is done with. Capturing `run` by
      // reference is enough, as the options do not outlive this turn of the loop.
      options.consume = [this, &run](const std::string& file_name) { Consume(run, file_name); };
      ScanCounts counts;
      options.counts = &counts;
      // The scan fills `counts` through the pointer set above, so they are read only after it
      // returns. An error code ends this file alone; the next record file is still converted.
      std::uint16_t code = ScanRecordFile(name, row.slot_length, DispatchByKind(run, row.kinds, summary_), options);
      summary_.unreadable.emplace_back(name, counts.unreadable);
      // Held writes go to the files before the step's result is shown.
      run.data_set.DsWriteBack();
      progress_.EndStep(ScanResultText(name, code));
    }
  }

  // True when the run completed.
  bool Convert() {
    // A run cut short is done again from the version-1 files kept aside, so the data files may
    // hold their writes and write them back at the end of each step.
    storage::DataSetOptions options;
    options.hold_data_writes = true;
    // The sizes must be taken now, while the record files are still in this directory; the scan
    // later hands them to Consume.
    options.cache_kilobytes = CacheKilobytesForSet();
    storage::DataSet data_set(options);
    // DsOpen is tried only when DsStart succeeded. The result is acted on after CreateWorkFiles,
    // so the log and the pledge split file are set up even when the data set cannot be opened.
    bool opened = data_set.DsStart() && data_set.DsOpen();
    ErrorLog log;
    log.CountRecordsBy(progress_);
    ConversionRun run(data_set, log, progress_);
    CreateWorkFiles(run);
    if (!opened) {
      progress_.Line(kNoShell);
      return false;
    }
    dos::MemoryReservation work_buffers(2 * kWorkBufferSize);
    if (!work_buffers.ok()) return false;
    run.conversion_date = storage::ClockToday();
    ConvertOldSystemData(run);

    // These moves wait until ConvertOldSystemData is through, so that it still finds the files in
    // this directory.
    for (const char* name : kRecordFileNames) Consume(run, std::string(name) + ".IDX");
    Consume(run, kUserSetFile);
    Consume(run, kDataSetFile);
    // The table exists only for a run that renumbers, and it is offered half of the free memory so
    // that the other half remains for the rest of the run.
    if (run.renumbering) run.id_table = storage::TmCreate(kTemporaryIndexName, dos::FreeMemory() / 2);

    ScanRecordFiles(run);
    // Taken between the scan and AddSplitPledges, so the difference counts only the pledges added
    // by the latter: 40 before and 43 after give 3 second pledges.
    const std::int32_t pledges_converted = run.counters[storage::kPledge].converted;
    AddSplitPledges(run);
    summary_.second_pledges = run.counters[storage::kPledge].converted - pledges_converted;
    data_set.DsWriteBack();

    if (run.renumbering) {
      RenumberIdsAndLinks(run);
      // The table has served its purpose once ids and links are renumbered. It is given up here,
      // before the set is reopened, so that its memory is free for the modification steps.
      if (run.id_table != nullptr) storage::TmDispose(std::move(run.id_table));
      for (int type = 0; type < storage::kRecordTypeCount; ++type) data_set.counter(type) = 0;
    }
    data_set.DsClose();
    data_set.DsStop();
    // The modification steps start on a freshly opened set. When that fails, version-1 files have
    // normally been moved already, and Run names their directory because of the false result.
    if (!data_set.DsStart() || !data_set.DsOpen()) {
      progress_.Line(kNoShell);
      return false;
    }
    // The steps run in the order listed, each on the records as the steps before it left them;
    // PostFunds, for example, comes after contributions and deposits have been modified. Writing
    // back after each one puts its held writes into the files before the next begins.
    for (void (*step)(ConversionRun&) : {ModifyPledges, ModifyMembersIntoHouseholds, ModifyContributions,
                                          ModifyDeposits, PostFunds, ModifyMeetings, ClearOutdatedRelations}) {
      step(run);
      data_set.DsWriteBack();
    }

    data_set.DsClose();
    run.log.Close();
    run.pledge_split_file.Close();
    // The flag goes down with the file, so that it does not claim an open file after the close.
    run.pledge_split_open = false;
    data_set.DsStop();
    // The indexes are deleted only after DsClose and DsStop, when the data set no longer has them
    // open. The .DAT files stay as the result.
    for (int file = 1; file <= storage::kDataSetFileCount; ++file) {
      std::string index = Version2Name(file) + ".IDX";
      if (DosFileExists(index)) dos::DeleteFile(index);
    }
    progress_.Line("");
    progress_.Line("Conversion of version 1 data to version 2 data - COMPLETED.");
    // The log was closed above, so the file is complete when its path is shown; its name and
    // counts are still read from the object.
    WriteSummary(run.log);
    return true;
  }

  // Behind the last line: where the log is, when it holds anything, and the account of the
  // records.
  void WriteSummary(const ErrorLog& log) {
    std::optional<std::string> log_path;
    // Without a log, or with an empty one, the path stays unset and SummaryLines leaves out the
    // sentence about it. Otherwise the host's path is preferred, then the full DOS path, and last
    // the name as the log was created with.
    if (log_created_ && log.lines() > 0) {
      log_path = dos::HostPathOfDosPath(log.name());
      if (!log_path) {
        const dos::DosResult<std::string> full = dos::FullPath(log.name());
        log_path = full.ok() ? full.value : log.name();
      }
    }
    for (const std::string& line : SummaryLines(summary_, log_path, log.lines(), log.records_named())) progress_.Line(line);
  }

  // These members are never reset, so a driver serves a single Run; RunConversion makes a new one
  // for each call.
  ProgressDisplay progress_;
  Version1Keep keep_;
  ConversionSummary summary_;
  bool log_created_ = false;
};

}  // namespace

int RunConversion(const std::vector<std::string>& arguments, screen::Screen& screen) {
  return ConversionDriver(screen).Run(arguments);
}

}  // namespace kirva::conversion
