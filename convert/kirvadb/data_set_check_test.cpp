/*
 * Runs the read-only check and the JSON dump over small generated data sets. A sample is stored
 * through the engine and closed first, so the check sees the files as a finished session leaves
 * them. Some tests then damage the files by writing single bytes, moving files, editing an index
 * or killing a process that is storing, and search the report for the expected finding. The last
 * test runs the built program and goes by its exit codes and output.
 */
#include "convert/kirvadb/data_set_check.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "convert/kirvadb/data_set_dump.h"
#include "convert/storage/data_set/data_set_test_support.h"
#include "convert/storage/data_set/record_keys.h"
#include "convert/kirvadb/sample_data_set.h"

namespace kirva::storage::testing {
namespace {

class DataSetCheckTest : public DataSetTest {
 protected:
  // The seed is fixed, so the same member count gives the same records on each call. Tests compare
  // their own counts with summary_, which is set only when the generator succeeds.
  void MakeSample(int members) {
    DataSet& ds = Open();
    SampleSummary summary = GenerateSampleDataSet(ds, SampleOptions{.seed = 3, .members = members, .sundays = 4});
    ASSERT_TRUE(summary.ok) << ds.error_code();
    summary_ = summary;
    Close();
  }
  // CheckDataSet needs a started engine, and the sample's own session has ended by now, so the
  // engine is started and shut down around this one call.
  DataSetCheck Check() {
    KfStartup(0, false);
    DataSetCheck check = CheckDataSet("");
    KfShutdown();
    return check;
  }
  static std::string Joined(const DataSetCheck& check) {
    std::string text;
    for (const std::string& line : check.lines) text += line + "\n";
    return text;
  }
  SampleSummary summary_;
};

TEST_F(DataSetCheckTest, ASampleDataSetIsSound) {
  MakeSample(40);
  EXPECT_GE(summary_.stored[kMember], 40);
  for (int type : {kAddress, kMeeting, kGroup, kContribution, kDeposit, kPledge, kFundPosting, kAttendance, kFund,
                   kRelation}) {
    EXPECT_GT(summary_.stored[type], 0) << TypeInfo(type).name;
  }
  DataSetCheck check = Check();
  EXPECT_TRUE(check.ok) << Joined(check);
  // 4 file lines plus 4 + 2 + 6 + 4 = 16 index lines make 20.
  EXPECT_EQ(check.lines.size(), 4u + 4 + 2 + 6 + 4);  // a line per file and per index
  EXPECT_NE(Joined(check).find("KIRVA_2 index 2 (Contribution key 2)"), std::string::npos);
}

TEST_F(DataSetCheckTest, TheSameSeedGivesTheSameDataSet) {
  // Dumps the files, then empties the directory so that the next MakeSample starts from nothing.
  // The engine is shut down before the files are removed. The lambda returns a string, so it can
  // use EXPECT_TRUE but not ASSERT_TRUE, which returns without a value.
  auto dump = [this] {
    KfStartup(0, false);
    std::ostringstream out;
    std::string error;
    EXPECT_TRUE(DumpDataSet("", std::nullopt, out, error)) << error;
    KfShutdown();
    for (const auto& entry : std::filesystem::directory_iterator(root_)) std::filesystem::remove(entry.path());
    return out.str();
  };
  MakeSample(20);
  std::string first = dump();
  MakeSample(20);
  std::string second = dump();
  // Two empty dumps would also be equal, so the size is tested first.
  EXPECT_GT(first.size(), 10000u);
  EXPECT_EQ(first, second);
  // Every line is one JSON object naming its type; every type of the sample is there.
  std::set<std::string> types;
  std::istringstream lines(first);
  for (std::string line; std::getline(lines, line);) {
    // With exceptions turned off, a malformed line gives a discarded value, which is not an
    // object, and the next assertion can print the line.
    nlohmann::json json = nlohmann::json::parse(line, nullptr, false);
    ASSERT_TRUE(json.is_object()) << line;
    types.insert(json["type"].get<std::string>());
  }
  EXPECT_EQ(types.size(), 13u);
}

TEST_F(DataSetCheckTest, MissingAndStrayEntriesAreFound) {
  MakeSample(10);
  KfStartup(0, false);
  KfFileBlock block = nullptr;
  KfOpen(block, "KIRVA_3", false, false, false, false);
  ASSERT_TRUE(KfOk());
  std::int32_t number = 0;
  std::string key;
  // After the reset, one step forward gives the first entry of the index. It fills both number and
  // key, which together name the entry to remove.
  KfResetCursor(block, 6);  // Fund key 1
  KfStepForward(block, 6, number, key);
  ASSERT_TRUE(KfOk());
  KfRemoveKey(block, 6, number, key);
  // The new entry carries the same record number under a key the record does not have. One entry
  // goes and one comes, so the number of entries stays the same and only comparing entries with
  // records shows the damage, once from each side.
  KfInsertKey(block, 6, number, IdKey(99999));
  ASSERT_TRUE(KfOk());
  KfClose(block);
  KfShutdown();
  DataSetCheck check = Check();
  EXPECT_FALSE(check.ok);
  std::string text = Joined(check);
  EXPECT_NE(text.find("KIRVA_3 index 6 (Fund key 1)"), std::string::npos) << text;
  EXPECT_NE(text.find("has no entry"), std::string::npos) << text;
  EXPECT_NE(text.find("matches no live record's key"), std::string::npos) << text;
}

TEST_F(DataSetCheckTest, AFileNotClosedCleanlyFailsWithoutBeingRepaired) {
  MakeSample(10);
  Poke("KIRVA_1.DAT", 20, 1);
  // Taken after the poke, so the comparison at the end shows that the check left the changed byte
  // as it was.
  std::vector<std::uint8_t> before = Bytes("KIRVA_1.DAT");
  DataSetCheck check = Check();
  EXPECT_FALSE(check.ok);
  EXPECT_NE(Joined(check).find("error 10010 (not closed cleanly"), std::string::npos) << Joined(check);
  EXPECT_EQ(Bytes("KIRVA_1.DAT"), before);
}

// Each damaged state says what it is and what the next open will do; nothing is changed.
TEST_F(DataSetCheckTest, TellsWhatIsWrongWithAFile) {
  MakeSample(10);
  std::filesystem::copy(root_, root_ + "-good", std::filesystem::copy_options::recursive);
  struct Case {
    const char* what;
    std::function<void()> damage;
    // A piece of text the report must contain. Where it begins with "1 problem(s)" after the file
    // name, it also fixes that the damage is reported once and brings no further findings.
    const char* line;
  };
  // The stamp case shows how a poked byte turns up in the report: 513 is 2 * 256 + 1, stored low
  // byte first, so writing 5 over the low byte gives 2 * 256 + 5 = 517.
  const std::vector<Case> cases = {
      {"missing", [&] { std::filesystem::remove(Host("KIRVA_3.DAT")); }, "KIRVA_3: 1 problem(s)\n  does not open: error 9903 (the .DAT is missing)"},
      {"cut short", [&] { std::filesystem::rename(Host("KIRVA_3.DAT"), Host("KIRVA_3.SAV")); },
       "error 9903 (the .DAT is missing and the .SAV holds the records of a rebuild that was cut short"},
      {"left beside", [&] { std::filesystem::copy_file(Host("KIRVA_3.DAT"), Host("KIRVA_3.SAV")); },
       "KIRVA_3.SAV is left beside KIRVA_3.DAT"},
      {"type code", [&] { Poke("KIRVA_3.DAT", 213 + 7, 77); }, "record 1 of kind 5 (Fund) has type code 77"},
      {"layout stamp", [&] { Poke("KIRVA_3.DAT", 213 + 12, 5); },
       "record 1 has layout stamp 517, every stored record has 513"},
      {"duplicates flag", [&] { Poke("KIRVA_3.IDX", 20, 1); },
       "index 1 (Address key 1) is marked as allowing duplicate keys; every index of the data set is unique"},
      {"free count", [&] { Poke("KIRVA_3.DAT", 4, 5); },
       "KIRVA_3: 1 problem(s)\n  deleted-record chain holds 0 slots, its header says 5"},
  };
  for (const Case& c : cases) {
    // Each case starts again from the good copy, so the damage of one case can't show up in the
    // report of the next.
    std::filesystem::remove_all(root_);
    std::filesystem::copy(root_ + "-good", root_, std::filesystem::copy_options::recursive);
    c.damage();
    DataSetCheck check = Check();
    EXPECT_FALSE(check.ok) << c.what;
    EXPECT_NE(Joined(check).find(c.line), std::string::npos) << c.what << "\n" << Joined(check);
  }
  // The copy lies beside root_, not inside it, so clearing root_ does not remove it.
  std::filesystem::remove_all(root_ + "-good");
}

TEST_F(DataSetCheckTest, DumpWritesOneJsonObjectPerRecord) {
  MakeSample(10);
  KfStartup(0, false);
  std::ostringstream out;
  std::string error;
  ASSERT_TRUE(DumpDataSet("", kFund, out, error)) << error;
  KfShutdown();
  std::istringstream lines(out.str());
  int funds = 0;
  for (std::string line; std::getline(lines, line);) {
    nlohmann::json json = nlohmann::json::parse(line);
    EXPECT_EQ(json["type"], "Fund");
    EXPECT_EQ(json["file"], "KIRVA_3");
    EXPECT_TRUE(json["record"].is_number());
    EXPECT_TRUE(json["name"].is_string());
    ++funds;
  }
  EXPECT_EQ(funds, summary_.stored[kFund]);
}

// A child stores records until it is killed; the next open rebuilds what it left behind.
TEST_F(DataSetCheckTest, AProcessKilledWhileStoringLeavesADataSetThatRebuildsSound) {
  MakeSample(10);
  // The child writes one byte here when enough records are stored, so the parent waits for real
  // progress and not for a guessed time.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    DataSet ds(TestOptions());
    // The child leaves through _exit so that it never runs the parent's test framework or exit
    // handlers. Codes 3, 4 and 5 tell which step failed; each of them makes the WIFSIGNALED
    // assertion in the parent fail.
    if (!ds.DsStart() || !ds.DsOpen()) _exit(3);
    // The limit lies far above the signal at 3000, so that the child is still storing when the
    // kill arrives, yet it ends by itself if no kill comes.
    for (int i = 0; i < 200000; ++i) {
      Record gift = Make(kContribution);
      Set(gift, contribution::kMemberId, 1 + i % 50);
      Set(gift, contribution::kDate, kTestToday + i);
      if (!ds.DsStore(gift, kContribution)) _exit(4);
      if (i == 3000) {
        char byte = 1;
        if (write(ready[1], &byte, 1) != 1) _exit(5);
      }
    }
    _exit(0);
  }
  // With the parent's write end closed, read returns 0 if the child dies early; otherwise it would
  // wait for ever.
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  kill(child, SIGKILL);
  int status = 0;
  // Reaps the child, so it can't write to the files any more when the check starts.
  waitpid(child, &status, 0);
  close(ready[0]);
  ASSERT_TRUE(WIFSIGNALED(status));

  // This check has to come before Open, which rebuilds the files and so removes the state being
  // tested.
  ASSERT_FALSE(Check().ok) << "the files are left in use";
  DataSet& ds = Open();  // rebuilds KIRVA_1 and KIRVA_2
  std::string key;
  std::int32_t number = 0;
  int gifts = 0;
  for (bool ok = ds.DsFirst(kContribution, 1, key, number); ok; ok = ds.DsNext(kContribution, 1, key, number)) ++gifts;
  // The byte is sent after the store with i == 3000. Counting from 0, that is 3001 new records on
  // top of the sample's own, hence strictly more than 3000.
  EXPECT_GT(gifts, 3000 + summary_.stored[kContribution]);
  Close();
  DataSetCheck check = Check();
  EXPECT_TRUE(check.ok) << Joined(check);
}

}  // namespace
}  // namespace kirva::storage::testing

namespace kirva::storage::testing {
namespace {

// The program itself: its exit codes and its output, on a directory with a long host name.
TEST_F(DataSetCheckTest, KirvadbChecksDumpsAndWritesSamples) {
  std::string program = std::string(KIRVA_BINARY_DIR) + "/bin/kirvadb";
  if (!std::filesystem::exists(program)) GTEST_SKIP() << "kirvadb is not built";
  // The blanks in the name also test the quoting in the commands below.
  std::string directory = root_ + "/a directory with a long name";
  // Each run overwrites out.txt, so it holds the output of the latest command only. The result is
  // the program's exit code, or -1 when the shell did not end normally.
  auto run = [&](const std::string& arguments) {
    std::string command = "'" + program + "' " + arguments + " > '" + root_ + "/out.txt' 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  ASSERT_EQ(run("sample '" + directory + "' --seed 2 --members 15"), 0);
  EXPECT_TRUE(std::filesystem::exists(directory + "/KIRVA_3.DAT"));
  EXPECT_EQ(run("check '" + directory + "'"), 0);
  EXPECT_EQ(run("dump '" + directory + "' --type Group"), 0);
  std::vector<std::uint8_t> out = Bytes("out.txt");
  // The dump writes one line per record, so the line ends count the groups.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 5) << "five groups";
  EXPECT_EQ(run("dump '" + directory + "' --type Nothing"), 2);
  EXPECT_EQ(run("frobnicate"), 2);
  // Opening for both input and output keeps the file's contents; output alone would cut it to
  // nothing. The byte at 20 is the one the unclean-close test pokes, and the check must now exit
  // with 1, where bad arguments gave 2.
  std::fstream file(directory + "/KIRVA_2.DAT", std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(20);
  file.put(1);
  file.close();
  EXPECT_EQ(run("check '" + directory + "'"), 1);
}

}  // namespace
}  // namespace kirva::storage::testing
