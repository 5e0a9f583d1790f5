// kirvadb as a user runs it: repairs that name every record they leave out, outputs that are
// whole or absent (kills, a full disk, planted links), and the messages of a wrong command line.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "convert/kirvadb/data_set_export.h"
#include "convert/kirvadb/sample_data_set.h"
#include "convert/kirvadb/stop_message.h"
#include "convert/storage/data_set/data_set_test_support.h"
#include "convert/storage/data_set/record_types.h"

namespace kirva::storage::testing {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every regular file under `directory` with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& directory) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(directory)) {
    if (entry.is_regular_file()) files[fs::relative(entry.path(), directory).string()] = Read(entry.path());
  }
  return files;
}

class KirvadbProgramTest : public DataSetTest {
 protected:
  void SetUp() override {
    DataSetTest::SetUp();
    program_ = std::string(KIRVA_BINARY_DIR) + "/bin/kirvadb";
    if (!fs::exists(program_)) GTEST_SKIP() << "kirvadb is not built";
    set_ = root_ + "/set";
    ASSERT_EQ(Kirvadb({"sample", set_, "--members", "40", "--seed", "3"}).status, 0);
  }

  // In a child: becomes kirvadb with `args`, its output going to the files `out` and `err`.
  [[noreturn]] void Exec(const std::vector<std::string>& args, const std::string& out, const std::string& err) {
    if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(126);
    std::vector<char*> argv{program_.data()};
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(program_.c_str(), argv.data());
    _exit(127);
  }

  // Runs kirvadb with `args`; `file_limit` > 0 makes writes beyond that many bytes fail as on
  // a full disk.
  Outcome Kirvadb(const std::vector<std::string>& args, long file_limit = 0) {
    Outcome run;
    const std::string out = root_ + "/stdout.txt";
    const std::string err = root_ + "/stderr.txt";
    pid_t child = fork();
    if (child == 0) {
      if (file_limit > 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{static_cast<rlim_t>(file_limit), static_cast<rlim_t>(file_limit)};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      Exec(args, out, err);
    }
    int status = 0;
    waitpid(child, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = Read(out);
    run.err = Read(err);
    return run;
  }

  // Starts kirvadb and kills it after `delay` (when it has not ended before).
  void KillAfter(const std::vector<std::string>& args, std::chrono::microseconds delay) {
    pid_t child = fork();
    if (child == 0) {
      Exec(args, "/dev/null", "/dev/null");
    }
    std::this_thread::sleep_for(delay);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
  }

  void PokeSet(const std::string& name, std::size_t offset, std::uint8_t value) {
    std::fstream file(set_ + "/" + name, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(static_cast<std::streamoff>(offset));
    file.put(static_cast<char>(value));
  }
  std::int32_t LongOf(const std::string& name, std::size_t offset) {
    std::string bytes = Read(set_ + "/" + name);
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes[offset + i]);
    return static_cast<std::int32_t>(value);
  }
  void PokeLong(const std::string& name, std::size_t offset, std::int32_t value) {
    for (int i = 0; i < 4; ++i) PokeSet(name, offset + i, static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i)));
  }
  static int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

  std::string program_;
  std::string set_;
};

// --- repair ---

// A live record whose first four bytes are damaged while the indexes still name it: the rebuild
// lists it, keeps its bytes in the .MSG and fails; the set it leaves checks sound. The same when
// the file was left set aside as its .SAV by a rebuild that was cut short.
TEST_F(KirvadbProgramTest, RebuildListsADamagedRecordKeepsItAndFails) {
  const std::string before = Kirvadb({"dump", set_}).out;
  for (bool set_aside : {false, true}) {
    SCOPED_TRACE(set_aside ? "from the .SAV" : "from the .DAT");
    ASSERT_EQ(Kirvadb({"sample", set_, "--members", "40", "--seed", "3", "--force"}).status, 0);
    const std::int32_t length = 213;
    PokeSet("KIRVA_3.DAT", 5 * length + 1, 0x5A);  // record 5: first four bytes no longer 0
    const std::string slot = Read(set_ + "/KIRVA_3.DAT").substr(5 * length + 4, length - 4);
    if (set_aside) fs::rename(set_ + "/KIRVA_3.DAT", set_ + "/KIRVA_3.SAV");
    if (!set_aside) {
      Outcome check = Kirvadb({"check", set_});
      EXPECT_EQ(check.status, 1);
      EXPECT_NE(check.out.find("kirvadb rebuild " + set_ + " rebuilds every index"), std::string::npos) << check.out;
    }
    Outcome rebuild = Kirvadb({"rebuild", set_});
    EXPECT_EQ(rebuild.status, 1) << rebuild.out << rebuild.err;
    EXPECT_NE(rebuild.out.find("KIRVA_3 record 5 left out: its first four bytes are not 0"), std::string::npos)
        << rebuild.out;
    EXPECT_NE(rebuild.out.find("KIRVA_3.MSG"), std::string::npos) << rebuild.out;
    EXPECT_NE(rebuild.err.find("1 record(s) could not be put back"), std::string::npos) << rebuild.err;
    const std::string messages = Read(set_ + "/KIRVA_3.MSG");
    EXPECT_NE(messages.find("Data not readable\r\nRecord 5: "), std::string::npos);
    EXPECT_NE(messages.find(slot), std::string::npos);
    EXPECT_FALSE(fs::exists(set_ + "/KIRVA_3.SAV"));
    EXPECT_EQ(Kirvadb({"check", set_}).status, 0);
    EXPECT_EQ(Lines(Kirvadb({"dump", set_}).out), Lines(before) - 1);
    // A second rebuild keeps the first one's .MSG.
    EXPECT_EQ(Kirvadb({"rebuild", set_, "--force"}).status, 0);
    EXPECT_NE(Read(set_ + "/KIRVA_3.MSG").find(slot), std::string::npos);
    fs::remove(set_ + "/KIRVA_3.MSG");
  }
}

// A data file cut short inside its last slot: the rebuild keeps the part it has in the .MSG and
// says so, and the records before it are all there.
TEST_F(KirvadbProgramTest, RebuildKeepsASlotTheEndOfTheFileCutsShort) {
  const std::string path = set_ + "/KIRVA_2.DAT";
  const std::uintmax_t size = fs::file_size(path);
  const std::int32_t records = static_cast<std::int32_t>(size / 312 - 1);
  const std::string last = Read(path).substr(size - 312, 312 - 7);
  fs::resize_file(path, size - 7);
  Outcome rebuild = Kirvadb({"rebuild", set_});
  EXPECT_EQ(rebuild.status, 1);
  EXPECT_NE(rebuild.out.find("KIRVA_2 record " + std::to_string(records) + " left out: the file ends inside it (305 of 312 bytes)"),
            std::string::npos)
      << rebuild.out;
  EXPECT_NE(Read(set_ + "/KIRVA_2.MSG").find(last), std::string::npos);
  EXPECT_EQ(Kirvadb({"check", set_}).status, 0);
}

// An index entry that names record 0 (here the one of Default record 1, read by every open):
// the data set's open stops with a message naming the file; kirvadb rebuild repairs the index.
TEST_F(KirvadbProgramTest, AnIndexEntryNamingRecordZeroStopsWithAMessageAndRebuildMendsIt) {
  const std::size_t page = 62 * 4 + 564;  // every index of KIRVA_1 has keys of 4 bytes
  const std::size_t row = 4 * page;
  const std::size_t default_index = 2 * page;  // index 3: Default key 1
  const std::int32_t root = LongOf("KIRVA_1.IDX", default_index + 16);
  ASSERT_GT(root, 0);
  PokeLong("KIRVA_1.IDX", root * row + default_index + 6, 0);  // its first entry: ID 1
  dos::SetDriveTable({{'C', dos::DriveKind::kHost, set_}});
  EXPECT_EXIT(
      {
        InstallStopMessage("/the/set");
        DataSet data_set(TestOptions());
        if (data_set.DsStart()) data_set.DsOpen();
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "kirvadb: /the/set/KIRVA_1: stopped: record number 0 .*\nkirvadb: kirvadb rebuild --force /the/set rebuilds every index");
  Outcome rebuild = Kirvadb({"rebuild", set_});
  EXPECT_EQ(rebuild.status, 0) << rebuild.out << rebuild.err;
  EXPECT_NE(rebuild.out.find("every file is rebuilt from its data file"), std::string::npos) << rebuild.out;
  EXPECT_EQ(Kirvadb({"check", set_}).status, 0);
}

// A header whose record count was lowered hides the records behind it: the dump says it is not
// complete and fails; rebuild takes the hidden records back.
TEST_F(KirvadbProgramTest, DumpOfALoweredCountFailsAndRebuildTakesTheRecordsBack) {
  const int records = Lines(Kirvadb({"dump", set_}).out);
  PokeLong("KIRVA_2.DAT", 8, LongOf("KIRVA_2.DAT", 8) - 3);
  Outcome dump = Kirvadb({"dump", set_});
  EXPECT_EQ(dump.status, 1);
  EXPECT_NE(dump.err.find("KIRVA_2.DAT holds 3 slot(s) past the"), std::string::npos) << dump.err;
  EXPECT_EQ(Lines(dump.out), records - 3);  // every record it could read is there
  EXPECT_EQ(Kirvadb({"check", set_}).status, 1);
  EXPECT_EQ(Kirvadb({"rebuild", set_}).status, 0);
  dump = Kirvadb({"dump", set_});
  EXPECT_EQ(dump.status, 0) << dump.err;
  EXPECT_EQ(Lines(dump.out), records);
}

// A damaged index that still opens is replaced by rebuild --force (and by a plain rebuild, as
// the check fails).
TEST_F(KirvadbProgramTest, RebuildForceRebuildsEveryIndex) {
  Outcome rebuild = Kirvadb({"rebuild", set_, "--force"});
  EXPECT_EQ(rebuild.status, 0) << rebuild.err;
  EXPECT_NE(rebuild.out.find("KIRVA_4: rebuilt from its data file"), std::string::npos) << rebuild.out;
  EXPECT_EQ(Kirvadb({"rebuild", set_}).out.find("rebuilt"), std::string::npos);
}

// --- whole or absent ---

// A CSV and an SQLite export killed at any moment leave the old output as it was (or the new
// one complete); the next run leaves no work file behind.
TEST_F(KirvadbProgramTest, AKilledExportLeavesTheOldOutputWhole) {
  const std::string csv = root_ + "/csv";
  const std::string database = root_ + "/set.sqlite";
  // The old outputs come from another set than the new, so that old and new tell apart.
  const std::string other = root_ + "/other";
  ASSERT_EQ(Kirvadb({"sample", other, "--members", "60", "--seed", "4"}).status, 0);
  ASSERT_EQ(Kirvadb({"export", set_, "--csv", csv}).status, 0);
  ASSERT_EQ(Kirvadb({"export", set_, database}).status, 0);
  const auto old_tables = Snapshot(csv);
  const std::string old_database = Read(database);
  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Kirvadb({"export", other, "--csv", root_ + "/new"}).status, 0);
  ASSERT_EQ(Kirvadb({"export", other, root_ + "/new.sqlite"}).status, 0);
  const auto full = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  const auto new_tables = Snapshot(root_ + "/new");
  std::mt19937 random(11);
  for (int round = 0; round < 6; ++round) {
    std::chrono::microseconds delay(std::uniform_int_distribution<long>(0, full.count() / 2)(random));
    KillAfter({"export", other, "--csv", csv, "--force"}, delay);
    KillAfter({"export", other, database, "--force"}, delay);
    const auto tables = Snapshot(csv);
    EXPECT_TRUE(tables == old_tables || tables == new_tables) << "round " << round;
    const std::string now = Read(database);
    EXPECT_TRUE(now == old_database || now.size() == fs::file_size(root_ + "/new.sqlite")) << "round " << round;
    // The next runs take the killed runs' work files away.
    ASSERT_EQ(Kirvadb({"export", set_, "--csv", csv, "--force"}).status, 0);
    ASSERT_EQ(Kirvadb({"export", set_, database, "--force"}).status, 0);
    for (const auto& entry : fs::directory_iterator(root_)) {
      EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos) << entry.path();
    }
    EXPECT_TRUE(Snapshot(csv) == old_tables);
  }
}

// A rebuild killed at any moment or run out of room loses no record: the next rebuild takes up
// what the killed one left (the .SAV of the records, or the new data file), and every record is
// there again. When the kill left both a .SAV and a new .DAT, the rebuild refuses, saying which
// holds the records as they were; with the new .DAT moved away it goes on from the .SAV.
TEST_F(KirvadbProgramTest, AKilledOrFullRebuildLosesNoRecord) {
  const std::string before = Kirvadb({"dump", set_}).out;
  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Kirvadb({"rebuild", set_, "--force"}).status, 0);
  const auto full = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  std::mt19937 random(5);
  for (int round = 0; round < 6; ++round) {
    if (round == 5) {
      Outcome run = Kirvadb({"rebuild", set_, "--force"}, 4000);
      EXPECT_EQ(run.status, 1);
    } else {
      KillAfter({"rebuild", set_, "--force"},
                std::chrono::microseconds(std::uniform_int_distribution<long>(0, full.count())(random)));
    }
    Outcome rebuild = Kirvadb({"rebuild", set_});
    for (int file = 1; rebuild.status != 0 && file <= kDataSetFileCount; ++file) {
      const std::string base = set_ + "/KIRVA_" + std::to_string(file);
      if (fs::exists(base + ".SAV") && fs::exists(base + ".DAT")) {
        EXPECT_NE(rebuild.err.find("both exist"), std::string::npos) << rebuild.err;
        fs::rename(base + ".DAT", root_ + "/moved.DAT");
        rebuild = Kirvadb({"rebuild", set_});
      }
    }
    ASSERT_EQ(rebuild.status, 0) << "round " << round << ": " << rebuild.out << rebuild.err;
    EXPECT_EQ(Kirvadb({"check", set_}).status, 0) << "round " << round;
    EXPECT_EQ(Lines(Kirvadb({"dump", set_}).out), Lines(before)) << "round " << round;
  }
}

// The state a rebuild killed while copying leaves: the .SAV holds the records, the .DAT beside
// it is the unfinished copy (its in-use flag set). The rebuild refuses and says which file to
// move; after that it goes on from the .SAV and every record is back.
TEST_F(KirvadbProgramTest, RebuildSaysWhichOfASavAndADatIsTheUnfinishedCopy) {
  const std::string before = Kirvadb({"dump", set_}).out;
  fs::copy_file(set_ + "/KIRVA_3.DAT", set_ + "/KIRVA_3.SAV");
  fs::resize_file(set_ + "/KIRVA_3.DAT", 30 * 213);
  PokeSet("KIRVA_3.DAT", 20, 1);
  Outcome rebuild = Kirvadb({"rebuild", set_});
  EXPECT_EQ(rebuild.status, 1);
  EXPECT_NE(rebuild.err.find("KIRVA_3.DAT is the unfinished copy: move KIRVA_3.DAT away"), std::string::npos)
      << rebuild.err;
  fs::rename(set_ + "/KIRVA_3.DAT", root_ + "/unfinished.DAT");
  EXPECT_EQ(Kirvadb({"rebuild", set_}).status, 0);
  EXPECT_EQ(Lines(Kirvadb({"dump", set_}).out), Lines(before));
}

// Out of room: the export, the sample and the rebuild fail and what was there stays byte for
// byte, with no work file left.
TEST_F(KirvadbProgramTest, AFullDiskLosesNothing) {
  const std::string csv = root_ + "/csv";
  const std::string database = root_ + "/set.sqlite";
  ASSERT_EQ(Kirvadb({"export", set_, "--csv", csv}).status, 0);
  ASSERT_EQ(Kirvadb({"export", set_, database}).status, 0);
  const auto tables = Snapshot(csv);
  const std::string old_database = Read(database);
  const auto set = Snapshot(set_);
  const long limit = 4000;
  Outcome run = Kirvadb({"export", set_, "--csv", csv, "--force"}, limit);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(csv), std::string::npos) << run.err;
  EXPECT_TRUE(Snapshot(csv) == tables);
  EXPECT_EQ(Kirvadb({"export", set_, database, "--force"}, limit).status, 1);
  EXPECT_EQ(Read(database), old_database);
  run = Kirvadb({"sample", set_, "--members", "300", "--force"}, limit);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("the files there are as they were"), std::string::npos) << run.err;
  EXPECT_TRUE(Snapshot(set_) == set);
  for (const auto& entry : fs::recursive_directory_iterator(root_)) {
    EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos) << entry.path();
  }
}

// A link planted under a table's name or a work file's name is never written through.
TEST_F(KirvadbProgramTest, APlantedLinkIsNeverWrittenThrough) {
  const std::string outside = root_ + "/outside.txt";
  { std::ofstream(outside) << "keep"; }
  const std::string csv = root_ + "/csv";
  fs::create_directories(csv);
  fs::create_symlink(outside, csv + "/member.csv");
  Outcome run = Kirvadb({"export", set_, "--csv", csv, "--force"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(fs::is_symlink(csv + "/member.csv"));
  EXPECT_GT(fs::file_size(csv + "/member.csv"), 100u);
  // A directory that holds more than tables is not replaced.
  { std::ofstream(csv + "/notes.txt") << "mine"; }
  run = Kirvadb({"export", set_, "--csv", csv, "--force"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("notes.txt"), std::string::npos) << run.err;
  EXPECT_EQ(Read(csv + "/notes.txt"), "mine");
  // A work name of a run that is gone, planted as a link: removed, not followed.
  fs::create_symlink(outside, root_ + "/.set.sqlite.part999999");
  fs::create_symlink(outside, root_ + "/.csv2.part999999");
  EXPECT_EQ(Kirvadb({"export", set_, root_ + "/set.sqlite"}).status, 0);
  EXPECT_EQ(Kirvadb({"export", set_, "--csv", root_ + "/csv2"}).status, 0);
  EXPECT_EQ(Read(outside), "keep");
  EXPECT_FALSE(fs::exists(fs::symlink_status(root_ + "/.set.sqlite.part999999")));
  // A link at the database's own name is replaced by the database, its target left alone.
  fs::create_symlink(outside, root_ + "/linked.sqlite");
  EXPECT_EQ(Kirvadb({"export", set_, root_ + "/linked.sqlite", "--force"}).status, 0);
  EXPECT_FALSE(fs::is_symlink(root_ + "/linked.sqlite"));
  EXPECT_EQ(Read(outside), "keep");
}

// --- the command line ---

TEST_F(KirvadbProgramTest, SampleRefusesToReplaceASetWithoutForce) {
  const std::string before = Read(set_ + "/KIRVA_1.DAT");
  Outcome run = Kirvadb({"sample", set_, "--seed", "9"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(set_ + " holds a data set already; use --force"), std::string::npos) << run.err;
  EXPECT_EQ(Read(set_ + "/KIRVA_1.DAT"), before);
  EXPECT_EQ(Kirvadb({"sample", set_, "--seed", "9", "--force"}).status, 0);
  EXPECT_NE(Read(set_ + "/KIRVA_1.DAT"), before);
  EXPECT_EQ(Kirvadb({"check", set_}).status, 0);
}

TEST_F(KirvadbProgramTest, DumpTakesTypeAndTableNames) {
  const std::string by_type = Kirvadb({"dump", set_, "--type", "Fund Posting"}).out;
  EXPECT_GT(Lines(by_type), 0);
  EXPECT_EQ(Kirvadb({"dump", set_, "--type", "fund_posting"}).out, by_type);
  EXPECT_EQ(Kirvadb({"dump", set_, "--type", "member_group"}).out, Kirvadb({"dump", set_, "--type", "Group"}).out);
  Outcome miss = Kirvadb({"dump", set_, "--type", "fund_postings"});
  EXPECT_EQ(miss.status, 2);
  for (const char* name : {"no record type named 'fund_postings'", "'Fund Posting' (fund_posting)", "defaults",
                           "Try 'kirvadb --help'."}) {
    EXPECT_NE(miss.err.find(name), std::string::npos) << miss.err;
  }
}

TEST_F(KirvadbProgramTest, MessagesNameThePathAndTheCause) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;  // the whole of stderr, or a part of it after '~'
  };
  const std::string empty = root_ + "/empty";
  const std::string version1 = root_ + "/v1";
  fs::create_directories(empty);
  fs::create_directories(version1);
  { std::ofstream(version1 + "/MEM_ADD.DAT") << "x"; }
  fs::create_directories(root_ + "/locked");
  fs::permissions(root_ + "/locked", fs::perms::owner_read | fs::perms::owner_exec);
  const std::vector<Case> cases = {
      {{"bogus"}, 2, "kirvadb: unknown command 'bogus'\nTry 'kirvadb --help'.\n"},
      {{"--frobnicate"}, 2, "kirvadb: unknown option '--frobnicate'\nTry 'kirvadb --help'.\n"},
      {{"check", empty}, 1, "kirvadb: no version-2 data set in " + empty + "\n"},
      {{"check", version1}, 1,
       "kirvadb: no version-2 data set in " + version1 + "; it holds a version-1 data set, which kirvacnv converts to version 2\n"},
      {{"dump", empty}, 1, "~no version-2 data set in " + empty},
      {{"rebuild", empty}, 1, "~no version-2 data set in " + empty},
      {{"check", set_, "x"}, 2, "~Try 'kirvadb --help'."},
  };
  for (const Case& c : cases) {
    Outcome run = Kirvadb(c.args);
    EXPECT_EQ(run.status, c.status) << c.args[0];
    if (c.err.front() == '~') {
      EXPECT_NE(run.err.find(c.err.substr(1)), std::string::npos) << run.err;
    } else {
      EXPECT_EQ(run.err, c.err);
    }
  }
  if (geteuid() != 0) {  // root writes anywhere
    Outcome run = Kirvadb({"export", set_, root_ + "/locked/set.sqlite"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(root_ + "/locked/set.sqlite"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("ermission denied"), std::string::npos) << run.err;
  }
  fs::permissions(root_ + "/locked", fs::perms::owner_all);
  Outcome help = Kirvadb({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.back(), '\n');
}

// Every table and column of the export is usable in SQL without quotes: no name is an SQLite
// keyword, and sqlite3 (when installed) reads every table by its bare name.
TEST_F(KirvadbProgramTest, TableAndColumnNamesNeedNoQuoting) {
  const std::string database = root_ + "/set.sqlite";
  ASSERT_EQ(Kirvadb({"export", set_, database}).status, 0);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
  std::vector<std::string> tables;
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &statement, nullptr);
  while (sqlite3_step(statement) == SQLITE_ROW) tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
  sqlite3_finalize(statement);
  EXPECT_NE(std::find(tables.begin(), tables.end(), "member_group"), tables.end());
  EXPECT_NE(std::find(tables.begin(), tables.end(), "defaults"), tables.end());
  const bool cli = std::system("command -v sqlite3 >/dev/null 2>&1") == 0;
  for (const std::string& table : tables) {
    EXPECT_EQ(sqlite3_keyword_check(table.data(), static_cast<int>(table.size())), 0) << table;
    sqlite3_prepare_v2(db, ("SELECT name FROM pragma_table_info('" + table + "')").c_str(), -1, &statement, nullptr);
    std::string columns;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      std::string column = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
      EXPECT_EQ(sqlite3_keyword_check(column.data(), static_cast<int>(column.size())), 0) << table << "." << column;
      columns += (columns.empty() ? "" : ", ") + column;
    }
    sqlite3_finalize(statement);
    if (cli) {
      const std::string command = "sqlite3 '" + database + "' 'select " + columns + " from " + table + "' >/dev/null 2>&1";
      EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }
  }
  sqlite3_close(db);
}

}  // namespace
}  // namespace kirva::storage::testing
