// The restore engine's steps as the command runs them, over a set in a directory: a restore
// cancelled in the progress dialog leaves every data file as it was and no temporary file
// behind; a finished one replaces the existing files, a read-only one among them, with their
// stored contents, dates and attributes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dos/directory_search.h"
#include "platform/dos/dos_entries.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_test_fixture.h"
#include "tools/backup/engines/backup_engine.h"
#include "tools/backup/engines/backup_messages.h"
#include "tools/backup/engines/replacement_record.h"
#include "tools/backup/engines/restore_engine.h"
#include "tools/backup/engines/restore_messages.h"

namespace kirva::backup {
namespace {

class QuietBackup : public BackupEngine {
 public:
  bool DiskPrompt(uint16_t) override { return true; }
  int Question(int) override { return kAnswerYes; }
  void Warning(int) override {}
  bool Progress(ProgressAction, std::string_view) override { return true; }
};

class ScriptedRestore : public RestoreEngine {
 public:
  int cancel_at_done = 0;  // the file whose Done report answers Cancel; 0: never
  int done = 0;
  std::vector<std::string> temporary_files_seen;

  bool DiskPrompt(uint16_t) override { return true; }
  void Warning(int) override {}
  bool Progress(ProgressAction action, std::string_view) override {
    if (action != ProgressAction::kDone) return true;
    ++done;
    for (const BackupFileEntry& entry : table()) {
      if (!entry.temporary_path.empty() && dos::GetFileAttributes(entry.temporary_path).ok()) {
        temporary_files_seen.push_back(entry.temporary_path);
      }
    }
    return done != cancel_at_done;
  }
};

class RestoreEngineTest : public dos::testing::DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    MakeHostFile("c/data/KIRVA_1.DAT", std::string(20000, 'm') + "members");
    MakeHostFile("c/data/KIRVA_2.DAT", "groups");
    MakeHostFile("c/data/bin/KIRVACLR.DAT", "colours");
    ASSERT_EQ(dos::SetFileAttributes("C:\\DATA\\KIRVA_2.DAT", dos::kAttrReadOnly), dos::kOk);
    QuietBackup backup;
    ASSERT_TRUE(backup.Init("C:\\DATA", "D:\\", BackupFileList()));
    ASSERT_EQ(backup.status().code(), 0);
    original_ = Snapshot();
    // The data set changes after the backup.
    ASSERT_EQ(dos::SetFileAttributes("C:\\DATA\\KIRVA_2.DAT", dos::kAttrArchive), dos::kOk);
    MakeHostFile("c/data/KIRVA_1.DAT", "changed members");
    MakeHostFile("c/data/KIRVA_2.DAT", "changed groups");
    MakeHostFile("c/data/bin/KIRVACLR.DAT", "changed colours");
    ASSERT_EQ(dos::SetFileAttributes("C:\\DATA\\KIRVA_2.DAT", dos::kAttrReadOnly), dos::kOk);
    changed_ = Snapshot();
  }

  // Name, DOS stamp, attributes and contents of each data file.
  std::vector<std::string> Snapshot() {
    std::vector<std::string> files;
    for (const char* name : {"KIRVA_1.DAT", "KIRVA_2.DAT", "BIN\\KIRVACLR.DAT"}) {
      const std::string path = std::string("C:\\DATA\\") + name;
      dos::DirectorySearch search;
      if (search.First(path, dos::kAttrReadOnly | dos::kAttrArchive) != dos::kOk) {
        files.push_back(std::string(name) + " missing");
        continue;
      }
      std::string content(search.entry().size, '\0');
      dos::File f;
      if (f.Open(path, dos::kOpenRead) == dos::kOk) f.Read({reinterpret_cast<uint8_t*>(content.data()), content.size()});
      files.push_back(std::string(name) + " " + std::to_string(DosFileTime(search.entry().stamp)) + " " +
                      std::to_string(search.entry().attributes & dos::kAttrReadOnly) + " " + content);
    }
    return files;
  }

  bool AnyTemporaryFile() {
    for (const char* pattern : {"C:\\DATA\\~RESTORE.*", "C:\\DATA\\BIN\\~RESTORE.*"}) {
      const auto found = dos::FindAll(pattern, dos::kAttrAll);
      if (found.ok() && !found.value.empty()) return true;
    }
    return false;
  }

  // The command's steps up to the restore itself.
  void RestoreInto(ScriptedRestore& engine) {
    ASSERT_TRUE(engine.Init("D:\\"));
    engine.ReadSetHeader();
    engine.CheckFreeSpace("C:\\DATA");
    if (engine.status().ok()) engine.SetDestination("C:\\DATA");
    engine.RestoreAll();
  }

  std::vector<std::string> original_;
  std::vector<std::string> changed_;
};

TEST_F(RestoreEngineTest, ACancelledRestoreLeavesTheDataFilesAsTheyWere) {
  for (int cancel_at : {1, 2, 3}) {
    SCOPED_TRACE(cancel_at);
    ScriptedRestore engine;
    engine.cancel_at_done = cancel_at;
    RestoreInto(engine);
    ASSERT_EQ(engine.status().code(), kStatusUserQuit);
    EXPECT_GE(engine.temporary_files_seen.size(), static_cast<size_t>(cancel_at));  // written, then thrown away
    engine.DeleteTemporaryFiles();
    EXPECT_EQ(Snapshot(), changed_);
    EXPECT_FALSE(AnyTemporaryFile());
  }
}

TEST_F(RestoreEngineTest, AFinishedRestoreReplacesTheFilesReadOnlyOnesToo) {
  ScriptedRestore engine;
  RestoreInto(engine);
  ASSERT_EQ(engine.status().code(), 0);
  EXPECT_EQ(Snapshot(), changed_);  // nothing replaced before the renames
  // Temporary names beside each file, numbered in table order.
  EXPECT_EQ(engine.temporary_files_seen.front(), "C:\\DATA\\~RESTORE.##1");
  EXPECT_EQ(engine.temporary_files_seen.back(), "C:\\DATA\\BIN\\~RESTORE.##3");
  EXPECT_TRUE(engine.RenameTemporaryFiles());
  EXPECT_EQ(Snapshot(), original_);
  EXPECT_FALSE(AnyTemporaryFile());
}

// The destination holds something in the way of one file: nothing changes, not even the files
// that could have been replaced, and what the restore made is gone.
TEST_F(RestoreEngineTest, AReplacementThatCannotBeMadeChangesNothing) {
  ScriptedRestore engine;
  RestoreInto(engine);
  ASSERT_EQ(engine.status().code(), 0);
  ASSERT_EQ(dos::SetFileAttributes("C:\\DATA\\KIRVA_2.DAT", dos::kAttrArchive), dos::kOk);
  ASSERT_EQ(dos::DeleteFile("C:\\DATA\\KIRVA_2.DAT"), dos::kOk);
  MakeHostFile("c/data/KIRVA_2.DAT/USER.TXT", "a directory in the way");
  EXPECT_FALSE(engine.RenameTemporaryFiles());
  EXPECT_EQ(ReadHostFile("c/data/KIRVA_1.DAT"), "changed members");
  EXPECT_EQ(ReadHostFile("c/data/bin/KIRVACLR.DAT"), "changed colours");
  EXPECT_EQ(ReadHostFile("c/data/KIRVA_2.DAT/USER.TXT"), "a directory in the way");
  EXPECT_FALSE(AnyTemporaryFile());
  const auto asides = dos::FindAll("C:\\DATA\\~RESTOLD.*", dos::kAttrAll);
  EXPECT_FALSE(asides.ok() && !asides.value.empty());
}

// A user's own files named like temporary ones are never touched, and a set that names such a
// file gets other temporary names: every file restores with its own bytes.
TEST_F(RestoreEngineTest, TemporaryNamesAreNeverTakenNames) {
  MakeHostFile("c/data/~RESTORE.##2", "the set's own file");
  MakeHostFile("c/data/~RESTORE.##3", "a user's file");
  MakeHostFile("c/src/KIRVA_1.DAT", "first");
  MakeHostFile("c/src/~RESTORE.##2", "the set's own file");
  MakeHostFile("c/src/KIRVA_2.DAT", "second");
  MakeHostFile("d/set2/KEEP", "");
  QuietBackup backup;
  ASSERT_TRUE(backup.Init("C:\\SRC", "D:\\SET2", {"KIRVA_1.DAT", "~RESTORE.##2", "KIRVA_2.DAT"}));
  ASSERT_EQ(backup.status().code(), 0);
  MakeHostFile("c/data/~RESTORE.##2", "changed");
  ScriptedRestore engine;
  ASSERT_TRUE(engine.Init("D:\\SET2"));
  engine.ReadSetHeader();
  engine.SetDestination("C:\\DATA");
  engine.RestoreAll();
  ASSERT_EQ(engine.status().code(), 0);
  for (const std::string& name : engine.temporary_files_seen) {
    EXPECT_NE(name, "C:\\DATA\\~RESTORE.##2");
    EXPECT_NE(name, "C:\\DATA\\~RESTORE.##3");
  }
  EXPECT_TRUE(engine.RenameTemporaryFiles());
  EXPECT_EQ(ReadHostFile("c/data/KIRVA_1.DAT"), "first");
  EXPECT_EQ(ReadHostFile("c/data/~RESTORE.##2"), "the set's own file");
  EXPECT_EQ(ReadHostFile("c/data/KIRVA_2.DAT"), "second");
  EXPECT_EQ(ReadHostFile("c/data/~RESTORE.##3"), "a user's file");
  // A failed restore deletes only what it made.
  ScriptedRestore cancelled;
  cancelled.cancel_at_done = 3;
  ASSERT_TRUE(cancelled.Init("D:\\SET2"));
  cancelled.ReadSetHeader();
  cancelled.SetDestination("C:\\DATA");
  cancelled.RestoreAll();
  cancelled.DeleteTemporaryFiles();
  EXPECT_EQ(ReadHostFile("c/data/~RESTORE.##3"), "a user's file");
  EXPECT_EQ(ReadHostFile("c/data/~RESTORE.##2"), "the set's own file");
}

// A failed restore into a directory that lacks BIN leaves no BIN behind.
TEST_F(RestoreEngineTest, AFailedRestoreLeavesNoNewDirectories) {
  MakeHostFile("c/fresh/README.TXT", "there before");
  ScriptedRestore engine;
  engine.cancel_at_done = 3;
  ASSERT_TRUE(engine.Init("D:\\"));
  engine.ReadSetHeader();
  engine.SetDestination("C:\\FRESH");
  engine.RestoreAll();
  ASSERT_EQ(engine.status().code(), kStatusUserQuit);
  engine.DeleteTemporaryFiles();
  EXPECT_FALSE(dos::GetFileAttributes("C:\\FRESH\\BIN").ok());
  const auto left = dos::FindAll("C:\\FRESH\\*.*", dos::kAttrAll);
  ASSERT_TRUE(left.ok());
  std::vector<std::string> names;
  for (const auto& entry : left.value) {
    if (entry.name != "." && entry.name != "..") names.push_back(entry.name);
  }
  EXPECT_EQ(names, std::vector<std::string>{"README.TXT"});
}

// A run ended (as by SIGKILL: no destructor, no cleanup) just before its change number `kill_at`.
constexpr int kKilled = 77;
int changes_made = 0;
int kill_at = 0;
// Before this change the last file's restored file goes, so its replacement fails.
int block_at = 0;
std::string blocked_file;
// The first change made once the record says UNDOING (0 while it has not).
std::string record_file;
int first_undoing_change = 0;
void EndRunAtChange() {
  if (++changes_made == block_at) std::filesystem::remove(blocked_file);
  if (first_undoing_change == 0 && !record_file.empty()) {
    std::ifstream in(record_file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.find("PHASE UNDOING") != std::string::npos) first_undoing_change = changes_made;
  }
  if (changes_made == kill_at) ::_exit(kKilled);
}

// Runs `run` in a child process that ends before its change `at`; true when it was ended so.
template <typename Run>
bool RunKilledAt(int at, Run run) {
  const pid_t child = ::fork();
  if (child == 0) {
    changes_made = 0;
    kill_at = at;
    SetReplacementChangeHook(&EndRunAtChange);
    run();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == kKilled;
}

class InterruptedRestoreTest : public RestoreEngineTest {
 protected:
  // The data set as it was before the restore (the files changed after the backup).
  void ResetData() {
    std::filesystem::remove_all(Host("c/data"));
    MakeHostFile("c/data/KIRVA_1.DAT", "changed members");
    MakeHostFile("c/data/KIRVA_2.DAT", "changed groups");
    MakeHostFile("c/data/bin/KIRVACLR.DAT", "changed colours");
    ASSERT_EQ(dos::SetFileAttributes("C:\\DATA\\KIRVA_2.DAT", dos::kAttrReadOnly), dos::kOk);
  }
  std::vector<std::string> Contents() {
    return {ReadHostFile("c/data/KIRVA_1.DAT"), ReadHostFile("c/data/KIRVA_2.DAT"),
            ReadHostFile("c/data/bin/KIRVACLR.DAT")};
  }
  std::vector<std::string> Leftovers() {
    std::vector<std::string> names;
    for (const char* directory : {"C:\\DATA\\", "C:\\DATA\\BIN\\"}) {
      const auto found = dos::FindAll(std::string(directory) + "~*.*", dos::kAttrAll);
      if (found.ok()) {
        for (const auto& entry : found.value) names.push_back(directory + entry.name);
      }
    }
    return names;
  }
  // The next run into the directory: a restore's first step.
  RecoveryResult NextRun() {
    ScriptedRestore engine;
    EXPECT_TRUE(engine.Init("D:\\"));
    engine.SetDestination("C:\\DATA");
    return engine.recovery();
  }
};

// A restore ended before each change of its record and of its replacement in turn (the next
// run ended once more within its own recovery): the run after it leaves the old set or the new
// one whole, says which, and leaves no file of the interrupted restore.
TEST_F(InterruptedRestoreTest, AKillAtEveryChangeOfTheReplacementIsFinishedOrRolledBack) {
  const std::vector<std::string> old_set = {"changed members", "changed groups", "changed colours"};
  const std::vector<std::string> new_set = {std::string(20000, 'm') + "members", "groups", "colours"};
  int finished = 0;
  int discarded = 0;
  for (int at = 1;; ++at) {
    SCOPED_TRACE(at);
    ResetData();
    const bool killed = RunKilledAt(at, [&] {
      ScriptedRestore restore;
      RestoreInto(restore);
      if (restore.status().ok()) restore.RenameTemporaryFiles();
      ::_exit(0);
    });
    if (!killed) {
      EXPECT_EQ(Contents(), new_set);
      EXPECT_EQ(Leftovers(), std::vector<std::string>{});
      break;
    }
    // The next run is itself ended at some change of its recovery, then another run comes.
    RunKilledAt(at % 3 + 1, [&] { NextRun(); });
    const RecoveryResult recovery = NextRun();
    const auto contents = Contents();
    EXPECT_TRUE(contents == old_set || contents == new_set) << contents[0].substr(0, 20) << contents[1];
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    // The run that was itself ended may have come to the end already; the last one then finds
    // nothing to do.
    if (contents == old_set) {
      // Ended while it restored, or before the replacement's record took the restoring one's place.
      EXPECT_TRUE(recovery.outcome == RecoveryOutcome::kDiscarded || recovery.outcome == RecoveryOutcome::kNothing);
      ++discarded;
    } else {
      EXPECT_TRUE(recovery.outcome == RecoveryOutcome::kFinished || recovery.outcome == RecoveryOutcome::kNothing);
      ++finished;
    }
  }
  EXPECT_GE(discarded, 3);
  EXPECT_GT(finished, 0);
}

// A replacement that fails half-way and is ended while it puts the old files back is rolled
// back by the next run.
TEST_F(InterruptedRestoreTest, AKillWhileUndoingIsRolledBack) {
  // Once the first two files are in place (the record written and put in place, two changes
  // for each file), the last restored file goes, so its replacement fails; the kills come
  // from the first change after the record says so.
  constexpr int kBlockAt = 7;
  blocked_file = Host("c/data/bin/~RESTORE.##3");
  record_file = Host("c/data/~RESTORE.REC");
  {
    ResetData();
    ScriptedRestore probe;
    RestoreInto(probe);
    changes_made = 0;
    kill_at = 0;
    block_at = kBlockAt;
    SetReplacementChangeHook(&EndRunAtChange);
    EXPECT_FALSE(probe.RenameTemporaryFiles());
    SetReplacementChangeHook(nullptr);
  }
  const int first = first_undoing_change;
  record_file.clear();
  ASSERT_GT(first, kBlockAt);
  for (int at = first;; ++at) {
    SCOPED_TRACE(at);
    ResetData();
    ScriptedRestore restore;
    RestoreInto(restore);
    ASSERT_EQ(restore.status().code(), 0);
    block_at = kBlockAt;
    const bool killed = RunKilledAt(at, [&] {
      if (restore.RenameTemporaryFiles()) ::_exit(1);
    });
    block_at = 0;
    for (BackupFileEntry& entry : restore.table()) entry.temporary_path.clear();
    const RecoveryResult recovery = NextRun();
    EXPECT_EQ(ReadHostFile("c/data/KIRVA_1.DAT"), "changed members");
    EXPECT_EQ(ReadHostFile("c/data/KIRVA_2.DAT"), "changed groups");
    EXPECT_EQ(ReadHostFile("c/data/bin/KIRVACLR.DAT"), "changed colours");
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    EXPECT_EQ(recovery.outcome, killed ? RecoveryOutcome::kRolledBack : RecoveryOutcome::kNothing);
    if (!killed) break;
  }
}

// A damaged record renames nothing: the restore stops with the record's path, and every file
// stays where the interrupted run left it.
TEST_F(InterruptedRestoreTest, ADamagedRecordRenamesNothing) {
  for (const std::string& record : {std::string(""), std::string("KIRVA RESTORE RECORD 1\r\nPHASE DONE\r\n"),
                                    EncodeReplacementRecord({ReplacementPhase::kReplacing,
                                                             {{"~RESTORE.##1", "KIRVA_1.DAT", "~RESTOLD.##1"}}})
                                        .replace(40, 1, "X")}) {
    ResetData();
    MakeHostFile("c/data/~RESTORE.##1", "restored members");
    MakeHostFile("c/data/~RESTORE.REC", record);
    ScriptedRestore engine;
    ASSERT_TRUE(engine.Init("D:\\"));
    engine.ReadSetHeader();
    engine.SetDestination("C:\\DATA");
    EXPECT_EQ(engine.recovery().outcome, RecoveryOutcome::kDamaged);
    EXPECT_EQ(engine.recovery().path, "C:\\DATA\\~RESTORE.REC");
    EXPECT_EQ(engine.status().code(), kRestoreInvalidDestination);
    engine.RestoreAll();
    EXPECT_EQ(ReadHostFile("c/data/KIRVA_1.DAT"), "changed members");
    EXPECT_EQ(ReadHostFile("c/data/~RESTORE.##1"), "restored members");
    EXPECT_EQ(ReadHostFile("c/data/~RESTORE.REC"), record);
  }
}

TEST(ReplacementRecordTest, DecodesWhatItEncodesAndNothingElse) {
  const ReplacementRecord record{ReplacementPhase::kUndoing,
                                 {{"~RESTORE.##1", "KIRVA_1.DAT", "~RESTOLD.##1"}, {"BIN\\~RESTORE.##2", "BIN\\KIRVACLR.DAT", ""}}};
  const std::string bytes = EncodeReplacementRecord(record);
  ReplacementRecord read;
  ASSERT_TRUE(DecodeReplacementRecord(bytes, read));
  EXPECT_EQ(read.phase, ReplacementPhase::kUndoing);
  ASSERT_EQ(read.steps.size(), 2u);
  EXPECT_EQ(read.steps[1].target, "BIN\\KIRVACLR.DAT");
  EXPECT_EQ(read.steps[1].aside, "");
  // Every byte changed, and every length cut short, is seen.
  for (size_t at = 0; at < bytes.size(); ++at) {
    std::string changed = bytes;
    changed[at] ^= 0x20;
    EXPECT_FALSE(DecodeReplacementRecord(changed, read)) << at;
    EXPECT_FALSE(DecodeReplacementRecord(bytes.substr(0, at), read)) << at;
  }
  // Names a writer never writes, with a check sum that fits them.
  for (const char* name : {"C:\\KIRVA_1.DAT", "..\\KIRVA_1.DAT", "\\KIRVA_1.DAT", "A B.DAT"}) {
    const ReplacementRecord outside{ReplacementPhase::kReplacing, {{"~RESTORE.##1", name, ""}}};
    EXPECT_FALSE(DecodeReplacementRecord(EncodeReplacementRecord(outside), read)) << name;
  }
}

}  // namespace
}  // namespace kirva::backup
