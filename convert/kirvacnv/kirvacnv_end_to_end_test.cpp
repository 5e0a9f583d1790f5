// kirvacnv run for real on version-1 sets written with the project's writers: the refusals, the
// incomplete set, old version-2 files that cannot be removed, a complete conversion checked
// record by record through kirvadb, unreadable records, the keep directory and its advice after
// a completed and after a killed run, and the output on a pipe against the final screen.
#include "convert/kirvacnv/kirvacnv_test_support.h"

#include <sys/stat.h>

#include <algorithm>
#include <set>

#include "convert/conversion/version1/version1_layouts.h"
#include "convert/conversion/version1/version1_records.h"
#include "convert/kirvacnv/conversion_driver.h"
#include "convert/kirvacnv/version1_keep.h"
#include "convert/kirvacnv/version1_sample_set.h"
#include "platform/screen/recording_screen.h"

namespace kirva::conversion::testing {
namespace {

using nlohmann::json;

// One record of every kind, joined as version 1 joins them: a household of three at one
// address, a group with a meeting and its attendance, two funds, a contribution in each stored
// layout, the deposit that holds them, a pledge of eight funds, and two records of kinds their
// files do not have.
v1::Version1RecordSet EveryKind() {
  v1::Version1RecordSet set;
  v1::Member ada;
  ada.id = 11;
  ada.sex = 2;
  // Ada and Charles carry flag 1 and Byron 0; the full conversion test expects household roles 1,
  // 1 and 2 for them.
  ada.household_flag = 1;
  ada.first_list_code = 1;
  ada.envelope = "1011";
  // Nine digits between blanks; the conversion is expected to trim and punctuate them to
  // 123-45-6789.
  ada.tax_id = " 123456789 ";
  ada.last_name = "Lovelace";
  ada.first_name = "Ada";
  ada.telephone = "(612) 555-0101";
  ada.dates[0] = "12/10/1915";
  ada.notes = "Likes numbers.";
  // A copy of Ada, so that the last name, envelope and telephone agree within the household and
  // only the differences are set.
  v1::Member charles = ada;
  charles.id = 12;
  charles.sex = 1;
  charles.first_name = "Charles";
  charles.tax_id = "";
  // Leaves Ada as the one member with notes, so that together with the choir's exactly two Note
  // records are expected.
  charles.notes.reset();
  v1::Member byron = charles;
  byron.id = 13;
  byron.household_flag = 0;
  byron.first_name = "Byron";
  set.AddMember(ada).AddMember(charles).AddMember(byron);
  set.AddAddress({21, "1 Analytical Way", "", "Northfield", "MN", "55057", ""});
  // The values are type, left ID and right ID. Only Ada (11) is tied to address 21; Charles and
  // Byron are tied to her by types 2 and 102, and still all three must end with address_id 21.
  set.AddRelation({103, 11, 21}).AddRelation({2, 12, 11}).AddRelation({102, 13, 11});

  v1::Group choir;
  choir.id = 31;
  choir.name = "Choir";
  choir.notes = "Sings on Sundays.";
  set.AddGroup(choir);
  // Type 100 ties the choir to Charles. It is one of the two relation types that must still exist
  // after the conversion.
  set.AddRelation({100, 31, 12});
  v1::Meeting practice;
  practice.id = 41;
  practice.group_id = 31;
  practice.date = "03/04/1993";
  practice.time = "07:30 pm";
  practice.place = "Choir loft";
  set.AddMeeting(practice);
  // The IDs are the record's own, then member 12, group 31 and meeting 41, all of which exist in
  // this set.
  set.AddAttendance({51, 12, 31, 41, "03/04/1993", 'P'});

  v1::Fund general;
  general.id = 61;
  general.name = "General Fund";
  general.code = 100;
  general.posting_year_start = "01/01/1993";
  general.posting_period = 4;  // monthly
  v1::Fund building = general;
  building.id = 62;
  building.name = "Building Fund";
  building.code = 200;
  set.AddFund(general).AddFund(building);

  // The amounts agree: fund lines of 20 and 10 make the total of 30, paid by one check of 30.
  v1::Contribution gift;
  gift.id = 71;
  gift.member_id = 11;
  gift.date = "03/07/1993";
  gift.envelope = "1011";
  gift.total = 30;
  gift.payments[0] = {2, 30, "Check 1234", ""};
  gift.fund_lines = {{61, 20, 0}, {62, 10, 0}};
  v1::Contribution older = gift;
  older.id = 72;
  older.member_id = 12;
  older.total = 5;
  older.payments[0] = {1, 5, "", ""};
  older.fund_lines = {{61, 5, 0}};
  set.AddContribution(gift).AddOlderContribution(older);
  // Sums up both contributions: payments of 5 and 30 make 35, fund 61 receives 20 + 5 = 25 and
  // fund 62 receives 10. Changing a gift means changing these figures too.
  v1::Deposit deposit;
  deposit.id = 81;
  deposit.date = "03/08/1993";
  deposit.state = 1;
  deposit.number = 1;
  deposit.total = 35;
  deposit.payments = {{1, 5}, {2, 30}};
  deposit.funds = {{61, 25}, {62, 10}};
  set.AddDeposit(deposit);
  // Type 112 ties the deposit to its contributions and type 113 ties the funds to the deposit.
  // Both types are gone after the conversion, when each contribution names its deposit in
  // deposit_id.
  set.AddRelation({112, 81, 71}).AddRelation({112, 81, 72}).AddRelation({113, 61, 81}).AddRelation({113, 62, 81});

  v1::Pledge pledge;
  pledge.id = 91;
  pledge.member_id = 11;
  pledge.date = "12/27/1992";
  pledge.envelope = "1011";
  // Funds 61 and 62 take turns with monthly amounts from 10 to 17. These add up to 108, so twelve
  // months give a pledge total of 1296.
  for (int f = 0; f < 8; ++f) {
    pledge.funds.push_back({f % 2 == 0 ? 61 : 62, 10.0 + f, "01/03/1993", "12/26/1993", 4});  // monthly
    pledge.total += 12 * (10.0 + f);
  }
  set.AddPledge(pledge);

  // A proper address record whose kind byte, at offset 4, is overwritten with a kind MEM_ADD does
  // not have. AddStored takes the finished bytes, since the typed calls would set a valid kind.
  v1::StoredRecord unknown = v1::PackAddress({22, "Nowhere", "", "", "", "", ""});
  unknown[4] = 9;
  set.AddStored("MEM_ADD", unknown);
  v1::StoredRecord unknown_fund = v1::PackFund(general);
  unknown_fund[4] = 3;
  set.AddStored("ATT_REC", unknown_fund);
  return set;
}

// The first list is taken by value, so the caller's list stays unchanged.
std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}


// The lines expected below the banner in a run without trouble: 19 of them, or 30 with
// renumbering. They follow the order of the calls in Convert, so a step moved there must be moved
// here.
std::vector<std::string> CompletedScreen(bool renumbered) {
  std::vector<std::string> lines = {"Converting old system data files", "Old system data was successfully converted!"};
  for (const char* name : {"MEM_ADD", "GRP_FND", "ATT_REC", "MEM_REL"}) {
    lines.push_back(std::string("Converting old data file:  ") + name);
    lines.push_back(std::string(name) + " was successfully converted!");
  }
  // Renumbering adds 11 lines, two for the index and the relations and one for each of nine record
  // types, between the file scans and the modifying steps.
  if (renumbered) {
    lines.push_back("Building temporary index:  SUCCESSFUL!");
    lines.push_back("Modifying relations:  SUCCESSFUL!");
    for (const char* type : {"Member", "Address", "Meeting", "Group", "Contribution", "Deposit", "Pledge",
                             "Attendance", "Fund"}) {
      lines.push_back(std::string("Correcting links for: ") + type + " records. SUCCESSFUL!");
    }
  }
  for (const char* step : {"Modifying Pledge data into version 2 structures.", "Modifying Members into version 2 structures.",
                           "Modifying Contribution data into version 2 structures.",
                           "Modifying Deposit data into version 2 structures.",
                           "Modifying Fund Posting data into version 2 structures.",
                           "Modifying Meeting data into version 2 structures.",
                           "Clearing outdated version 1 relations."}) {
    lines.push_back(std::string(step) + " SUCCESSFUL!");
  }
  lines.push_back("");
  lines.push_back("Conversion of version 1 data to version 2 data - COMPLETED.");
  return lines;
}

TEST_F(KirvacnvTest, ACommandLineThatIsNotTheTokenIsRefusedAndTouchesNothing) {
  struct Case {
    std::vector<std::string> arguments;
    std::optional<std::string> token_setting;
    bool refused;
  };
  const Case cases[] = {
      {{}, std::nullopt, true},
      {{"k2c"}, std::nullopt, true},
      {{"K2C", "K2C"}, std::nullopt, true},
      {{"K2CX"}, std::nullopt, true},
      {{"K2C"}, "ABC", true},   // the setting replaces the default
      {{"ABC"}, "ABC", false},
      {{"K2C"}, "ABCD", false},  // a setting that is not three characters is not used
  };
  WriteSet(EveryKind());
  auto before = FilesIn(data_);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments) + " " + c.token_setting.value_or("-"));
    // Without MEM_ADD.DAT an accepted token ends at the presence check, also touching nothing.
    fs::rename(data_ / "MEM_ADD.DAT", root_ / "MEM_ADD.DAT");
    ProgramRun run = Convert(c.arguments, {{"KIRVA_TOKEN", c.token_setting}});
    fs::rename(root_ / "MEM_ADD.DAT", data_ / "MEM_ADD.DAT");
    EXPECT_EQ(run.exit_code, 0);
    std::vector<std::string> lines = run.Lines();
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4), Banner());
    EXPECT_EQ(lines[4] == "This program MUST be executed from Kirva.EXE", c.refused) << run.output;
    if (c.refused) {
      EXPECT_EQ(lines.size(), 5u);
    }
    EXPECT_EQ(FilesIn(data_), before);
    EXPECT_FALSE(fs::exists(data_ / "V1KEEP"));
    EXPECT_FALSE(fs::exists(bin_ / "Errors.Log"));
  }
}

// At a terminal the refusal ends with a hint; on a pipe (the main application) it is the refusal
// line alone. Help and version are answered on stdout with exit code 0, also by kirvav1.
TEST_F(KirvacnvTest, AtATerminalTheRefusalTellsHowToRunTheProgram) {
  for (const bool terminal : {true, false}) {
    SCOPED_TRACE(terminal);
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, {"--frobnicate"}, {"K2C", "--help"}}) {
      screen::RecordingScreen screen(terminal);
      EXPECT_EQ(RunConversion(arguments, screen), 0);
      std::vector<std::string> expected = Joined(Banner(), {"This program MUST be executed from Kirva.EXE"});
      if (terminal) expected.push_back("kirvacnv --help tells how to run it.");
      EXPECT_EQ(screen.rows(), expected);
    }
  }
  for (const char* program : {"kirvacnv", "kirvav1"}) {
    SCOPED_TRACE(program);
    const fs::path path = fs::path(KIRVA_BINARY_DIR) / "bin" / program;
    ProgramRun help = RunProgram(path, {"--help"}, data_);
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.output.find(std::string(program) == "kirvav1" ? "kirvav1 sample DIR" : "Usage: kirvacnv TOKEN"),
              std::string::npos)
        << help.output;
    ProgramRun version = RunProgram(path, {"--version"}, data_);
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.output.rfind(std::string(program) + " ", 0), 0u) << version.output;
    EXPECT_EQ(version.Lines().size(), 1u);
  }
  // A wrong command line of kirvav1 stays a usage error.
  EXPECT_EQ(RunProgram(fs::path(KIRVA_BINARY_DIR) / "bin" / "kirvav1", {"--frobnicate"}, data_).exit_code, 2);
}

TEST_F(KirvacnvTest, AnIncompleteSetListsAllSixFilesAndTouchesNothing) {
  WriteSet(EveryKind());
  fs::remove(data_ / "MEM_ADD.DAT");
  auto before = FilesIn(data_);
  ProgramRun run = Convert();
  EXPECT_EQ(run.exit_code, 0);
  // There is no keep directory yet, so the list of files is not followed by advice on putting a
  // set back.
  EXPECT_EQ(run.Lines(), Joined(Banner(), {"The version 1.xx data set is NOT complete.", "The files needed are:",
                                           "   MEM_ADD.DAT", "   GRP_FND.DAT", "   ATT_REC.DAT", "   MEM_REL.DAT",
                                           "   DATASET.DAT", "   USERSET.DAT"}));
  EXPECT_EQ(FilesIn(data_), before);
  EXPECT_FALSE(fs::exists(data_ / "V1KEEP"));
}

TEST_F(KirvacnvTest, AReadOnlyOldIndexFileEndsTheRunAfterTheOtherOldFilesAreDeleted) {
  WriteSet(EveryKind());
  // Taken before the old version-2 files are added, so that it lists the version-1 files alone.
  auto version1 = FilesIn(data_);
  for (int n = 1; n <= 4; ++n) {
    for (const char* extension : {".DAT", ".IDX"}) {
      std::ofstream(data_ / ("KIRVA_" + std::to_string(n) + extension)) << "old";
    }
  }
  // Without write permission the file is read-only to DOS and its deletion fails, while the seven
  // others can be deleted.
  fs::permissions(data_ / "KIRVA_2.IDX", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  ProgramRun run = Convert();
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.Lines(), Joined(Banner(), {"The version 2.xx data set file(s) are present.",
                                           "Make sure the follow version 2.xx files are removed:",
                                           "   KIRVA_1.DAT   KIRVA_1.IDX", "   KIRVA_2.DAT   KIRVA_2.IDX",
                                           "   KIRVA_3.DAT   KIRVA_3.IDX", "   KIRVA_4.DAT   KIRVA_4.IDX"}));
  auto after = FilesIn(data_);
  EXPECT_EQ(after.count("KIRVA_2.IDX"), 1u);
  after.erase("KIRVA_2.IDX");
  EXPECT_EQ(after, version1);  // the other old files went, the version-1 set is whole
  EXPECT_FALSE(fs::exists(data_ / "V1KEEP"));
}

TEST_F(KirvacnvTest, EveryRecordKindIsConvertedAndTheSetPassesTheCheck) {
  v1::Version1RecordSet set = EveryKind();
  WriteSet(set);
  auto version1 = FilesIn(data_);
  ProgramRun run = Convert();
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(PartLines(run), Joined(Banner(), CompletedScreen(false)));

  // The version-2 set is its four data files; every version-1 file is kept, byte for byte.
  std::set<std::string> names;
  for (const auto& [name, bytes] : FilesIn(data_)) names.insert(name);
  EXPECT_EQ(names, (std::set<std::string>{"KIRVA_1.DAT", "KIRVA_2.DAT", "KIRVA_3.DAT", "KIRVA_4.DAT"}));
  EXPECT_EQ(FilesIn(data_ / "V1KEEP"), version1);
  EXPECT_TRUE(fs::exists(bin_ / "Errors.Log"));
  EXPECT_TRUE(fs::exists(bin_ / "PlgSplit.Rec"));
  EXPECT_FALSE(fs::exists(data_ / "CNVTTEMP.IDX"));

  std::vector<json> records = CheckedDump();
  std::vector<json> members = OfType(records, "Member");
  ASSERT_EQ(members.size(), 4u);  // three persons and their household
  std::map<int, json> by_id;
  for (const json& member : members) by_id[member["id"]] = member;
  ASSERT_EQ(by_id.count(11), 1u);
  EXPECT_EQ(by_id[11]["first_name"], "Ada");
  EXPECT_EQ(by_id[11]["tax_id"], "123-45-6789");
  EXPECT_EQ(by_id[11]["household_role"], 1);
  EXPECT_EQ(by_id[12]["household_role"], 1);  // the spouse
  EXPECT_EQ(by_id[13]["household_role"], 2);
  for (int id : {11, 12, 13}) {
    EXPECT_EQ(by_id[id]["address_id"], 21);
    EXPECT_EQ(by_id[id]["household_name"], "Lovelace");
    EXPECT_EQ(by_id[id]["household_id"], by_id[11]["household_id"]);
  }
  const json& household = by_id[by_id[11]["household_id"].get<int>()];
  EXPECT_EQ(household["member_kind"], 2);
  std::vector<json> notes = OfType(records, "Note");
  ASSERT_EQ(notes.size(), 2u);  // Ada's and the choir's
  EXPECT_EQ(OfType(records, "Address").at(0)["line_1"], "1 Analytical Way");
  EXPECT_EQ(OfType(records, "Group").at(0)["name"], "Choir");
  json meeting = OfType(records, "Meeting").at(0);
  EXPECT_EQ(meeting["group_id"], 31);
  EXPECT_EQ(meeting["group_name"], "Choir");
  json attendance = OfType(records, "Attendance").at(0);
  EXPECT_EQ(attendance["meeting_id"], 41);
  EXPECT_EQ(attendance["member_id"], 12);
  std::vector<json> funds = OfType(records, "Fund");
  ASSERT_EQ(funds.size(), 2u);
  EXPECT_EQ(funds[0]["name"], "General Fund");

  std::vector<json> contributions = OfType(records, "Contribution");
  ASSERT_EQ(contributions.size(), 2u);
  for (const json& contribution : contributions) EXPECT_EQ(contribution["deposit_id"], 81);
  EXPECT_EQ(contributions[0]["payments"][0]["text_16"], "Check 1234");
  EXPECT_EQ(contributions[1]["fund_lines"][0]["amount"], 5.0);  // the older layout, expanded
  json deposit = OfType(records, "Deposit").at(0);
  EXPECT_EQ(deposit["total"], 35.0);
  EXPECT_EQ(deposit["fund_count"], 2);

  std::vector<json> pledges = OfType(records, "Pledge");
  ASSERT_EQ(pledges.size(), 2u);  // eight funds: six and a second pledge of two
  EXPECT_EQ(pledges[0]["fund_count"].get<int>() + pledges[1]["fund_count"].get<int>(), 8);
  EXPECT_FALSE(OfType(records, "Fund Posting").empty());

  // The version-1 household, address and deposit relations are gone; the others stay.
  std::set<int> relation_types;
  for (const json& relation : OfType(records, "Relation")) relation_types.insert(relation["relation_type"].get<int>());
  EXPECT_EQ(relation_types, (std::set<int>{2, 100}));
  // The records of kinds their files do not have were left out.
  EXPECT_EQ(OfType(records, "Address").size(), 1u);
  EXPECT_EQ(funds.size(), 2u);

  // The check says the indexes are absent; kirvadb rebuild builds them as the set's open would.
  EXPECT_NE(Kirvadb({"check", data_.string()}).output.find("the index files are absent"), std::string::npos);
  ProgramRun rebuild = Kirvadb({"rebuild", data_.string()});
  EXPECT_EQ(rebuild.exit_code, 0) << rebuild.output;
  EXPECT_TRUE(fs::exists(data_ / "KIRVA_3.IDX"));
  ProgramRun check = Kirvadb({"check", data_.string()});
  EXPECT_EQ(check.Lines().back(), "data set is sound");
  EXPECT_EQ(CheckedDump().size(), records.size());
}

TEST_F(KirvacnvTest, WorkFilesThatCannotBeCreatedAreSaidAndTheRunGoesOn) {
  WriteSet(EveryKind());
  fs::create_directories(bin_ / "ERRORS.LOG");
  fs::create_directories(bin_ / "PLGSPLIT.REC");
  ProgramRun run = Convert();
  EXPECT_EQ(PartLines(run), Joined(Joined(Banner(), {"Error:  Error file was not created.",
                                                    "Error:  Error file was not created."}),
                                  CompletedScreen(false)));
  // Without a log there is no line about it; the account follows the last line at once.
  ASSERT_GE(AccountLines(run.Lines()).size(), 2u);
  EXPECT_EQ(AccountLines(run.Lines())[0], "");
  EXPECT_EQ(OfType(CheckedDump(), "Pledge").size(), 1u);  // the overflow funds had nowhere to go
}

// A program whose directory takes no new files (an installed one in /usr/bin; here a read-only
// drive) writes its work files into the data-set directory and says so.
TEST_F(KirvacnvTest, AProgramDirectoryWithoutRoomForFilesSendsTheWorkFilesToTheDataSet) {
  WriteSet(EveryKind());
  ProgramRun run = Convert({"K2C"}, {{"KIRVA_DRIVES", "C=/;E=cdrom:" + bin_.string()}});
  std::vector<std::string> lines = run.Lines();
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[4], "The program's directory E:\\ takes no new files: Errors.Log and PlgSplit.Rec are written "
                      "into this directory.") << run.output;
  EXPECT_EQ(PartLines(run).back(), kCompleted) << run.output;
  EXPECT_TRUE(fs::exists(data_ / "Errors.Log"));
  EXPECT_TRUE(fs::exists(data_ / "PlgSplit.Rec"));
  EXPECT_FALSE(fs::exists(bin_ / "Errors.Log"));
  EXPECT_EQ(OfType(CheckedDump(), "Pledge").size(), 2u);
}

// An installed program (SHARE/KIRVA beside its directory, as /usr/bin and /usr/share/kirva) never
// writes its work files beside itself, though its directory takes them (root runs it); a copy
// in a directory of its own (BIN without that layout) keeps them there.
TEST_F(KirvacnvTest, AnInstalledProgramWritesItsWorkFilesIntoTheDataSetDirectory) {
  struct Case {
    const char* what;
    fs::path bin;
    std::optional<fs::path> share;
    bool installed;
  };
  const Case cases[] = {
      {"installed, lower case", root_ / "usr" / "bin", root_ / "usr" / "share" / "kirva", true},
      {"installed, as DOS names", root_ / "OPT" / "BIN", root_ / "OPT" / "SHARE" / "KIRVA", true},
      {"a directory of its own", root_ / "KIRVA" / "BIN", std::nullopt, false},
      {"share without kirva", root_ / "local" / "bin", root_ / "local" / "share", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(data_)) fs::remove_all(entry.path());
    WriteSet(EveryKind());
    fs::create_directories(c.bin);
    if (c.share) fs::create_directories(*c.share);
    fs::copy_file(bin_ / "kirvacnv", c.bin / "kirvacnv", fs::copy_options::overwrite_existing);
    ProgramRun run = RunProgram(c.bin / "kirvacnv", {"K2C"}, data_, {{"KIRVA_TOKEN", std::nullopt}});
    EXPECT_EQ(run.exit_code, 0);
    std::vector<std::string> lines = PartLines(run);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines.back(), kCompleted) << run.output;
    const fs::path work = c.installed ? data_ : c.bin;
    const fs::path other = c.installed ? c.bin : data_;
    EXPECT_TRUE(fs::exists(work / "Errors.Log"));
    EXPECT_TRUE(fs::exists(work / "PlgSplit.Rec"));
    EXPECT_FALSE(fs::exists(other / "Errors.Log"));
    EXPECT_FALSE(fs::exists(other / "PlgSplit.Rec"));
    const bool said = lines[4].starts_with("The program's directory ") &&
                      lines[4].ends_with(" takes no new files: Errors.Log and PlgSplit.Rec are written into this "
                                         "directory.");
    EXPECT_EQ(said, c.installed) << lines[4];
    // The account names the log where it is.
    std::vector<std::string> account = AccountLines(run.Lines());
    ASSERT_FALSE(account.empty());
    EXPECT_EQ(account[0],
              "The error log " + (fs::canonical(work) / "Errors.Log").string() + " holds 14 lines about 2 records.");
  }
}

// The account behind the last line, against a set whose skips are known: two relations that
// cannot be stored (each the same as an earlier one), one unreadable record, two records of
// kinds their files do not have, and the second pledge of a pledge of eight funds.
TEST_F(KirvacnvTest, TheAccountCountsWhatWasReadStoredAndLoggedPerKind) {
  v1::Version1RecordSet set = EveryKind();
  set.AddRelation({103, 11, 21}).AddRelation({100, 31, 12});
  v1::Member broken;
  broken.id = 14;
  broken.last_name = "Broken";
  broken.notes = std::string(400, 'n');  // a chain of slots
  set.AddMember(broken);
  v1::Version1RecordSet::RecordHeads heads;
  ASSERT_TRUE(set.Write("", true, heads));
  ASSERT_EQ(WriteSettingsChunkFiles({}, PlainSettings(), kDefaultPasswordShift, ""), dos::kOk);
  ASSERT_TRUE(v1::BreakChain("MEM_ADD", v1::mem_add::kSlotLength, heads["MEM_ADD"].back()));

  ProgramRun run = Convert();
  EXPECT_EQ(PartLines(run), Joined(Banner(), CompletedScreen(false)));
  const std::string log = [&] {
    std::vector<std::uint8_t> bytes = HostBytes(bin_ / "Errors.Log");
    return std::string(bytes.begin(), bytes.end());
  }();
  EXPECT_NE(log.find("Could NOT convert a relation record, this is not critical.\r\n"
                     "Could NOT convert a relation record, this is not critical.\r\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(AccountLines(run.Lines()),
            (std::vector<std::string>{
                "The error log " + (fs::canonical(bin_) / "Errors.Log").string() + " holds 16 lines about 4 records.",
                "",
                "                    read from    stored in       logged as",
                "record kind         version 1    version 2   not converted",
                "members                     3            3               0",
                "addresses                   1            1               0",
                "meetings                    1            1               0",
                "groups                      1            1               0",
                "attendance                  1            1               0",
                "funds                       2            2               0",
                "contributions               2            2               0",
                "deposits                    1            1               0",
                "pledges                     1            1               0",
                "relations                  10            8               2",
                "total                      23           21               2",
                "1 second pledge holds the funds beyond the sixth of a pledge.",
                "2 records of a kind its file does not have were left out.",
                "1 unreadable record of MEM_ADD was dumped into MEM_ADD.MSG.",
            }));
}

TEST_F(KirvacnvTest, ADataSetThatCannotBeOpenedEndsTheRunWithNothingConsumed) {
  WriteSet(EveryKind());
  auto version1 = FilesIn(data_);
  fs::create_directories(data_ / "KIRVA_3.DAT");  // in the way of the new file
  ProgramRun run = Convert();
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.Lines().back(), "Could not initialize DB shell. Program aborting.");
  auto after = FilesIn(data_);
  // Looks at the version-1 files only, because the failed opening may have left new files. A
  // missing file would give an empty entry and so fail the comparison.
  for (const auto& [name, bytes] : version1) EXPECT_EQ(after[name], bytes) << name;
  // The keep directory was prepared before the opening failed and is removed again because nothing
  // was put into it.
  EXPECT_FALSE(fs::exists(data_ / "V1KEEP"));
}

TEST_F(KirvacnvTest, RenumberingGivesNewIdsAndKeepsTheLinks) {
  // Without the version-1 index files, which the conversion never needs.
  ASSERT_TRUE(EveryKind().Write("", false));
  ASSERT_EQ(WriteSettingsChunkFiles({}, PlainSettings(true), kDefaultPasswordShift, ""), dos::kOk);
  ProgramRun run = Convert();
  EXPECT_EQ(PartLines(run), Joined(Banner(), CompletedScreen(true)));
  std::vector<json> records = CheckedDump();
  std::map<std::string, int> ids;
  for (const json& member : OfType(records, "Member")) {
    if (member["member_kind"] == 0) ids[member["first_name"]] = member["id"];
  }
  EXPECT_EQ(ids.size(), 3u);
  EXPECT_NE(ids["Ada"], 11);
  json attendance = OfType(records, "Attendance").at(0);
  EXPECT_EQ(attendance["member_id"], ids["Charles"]);
  EXPECT_EQ(attendance["meeting_id"], OfType(records, "Meeting").at(0)["id"]);
  EXPECT_EQ(OfType(records, "Contribution").at(0)["member_id"], ids["Ada"]);
  EXPECT_FALSE(fs::exists(data_ / "CNVTTEMP.IDX"));
}

TEST_F(KirvacnvTest, ASecondRunAfterACompletedOneStopsAndSaysWhereTheSetIsKept) {
  WriteSet(EveryKind());
  ASSERT_EQ(Convert().exit_code, 0);
  auto converted = FilesIn(data_);
  auto kept = FilesIn(data_ / "V1KEEP");
  ProgramRun second = Convert();
  EXPECT_EQ(second.exit_code, 0);
  EXPECT_EQ(second.Lines(),
            Joined(Banner(), {"The version 1.xx data set is NOT complete.", "The files needed are:", "   MEM_ADD.DAT",
                              "   GRP_FND.DAT", "   ATT_REC.DAT", "   MEM_REL.DAT", "   DATASET.DAT", "   USERSET.DAT", "",
                              "The version 1 files of an earlier conversion are kept in directory V1KEEP.",
                              "To convert them again, move every file of V1KEEP back into this directory",
                              "and run the conversion again."}));
  EXPECT_EQ(FilesIn(data_), converted);
  EXPECT_EQ(FilesIn(data_ / "V1KEEP"), kept);

  // A set put back beside the old keep directory is converted again into a keep directory of
  // its own: the earlier one is never written over.
  WriteSet(EveryKind());
  ProgramRun third = Convert();
  EXPECT_EQ(PartLines(third).back(), kCompleted);
  EXPECT_EQ(FilesIn(data_ / "V1KEEP"), kept);
  EXPECT_EQ(FilesIn(data_ / "V1KEEP.001"), kept);
}

// Whether the version-1 files can be kept is settled before the old version-2 files are deleted:
// a refused run leaves the directory as it was.
TEST_F(KirvacnvTest, WithoutARoomForTheKeptFilesNothingIsConverted) {
  WriteSet(EveryKind());
  for (int n = 1; n <= 4; ++n) std::ofstream(data_ / ("KIRVA_" + std::to_string(n) + ".DAT")) << "old";
  for (int variant = 0; variant <= kKeepDirectoryVariants; ++variant) {
    fs::create_directories(data_ / KeepDirectoryName(variant));
    std::ofstream(data_ / KeepDirectoryName(variant) / "OLD.DAT") << "kept earlier";
  }
  auto version1 = FilesIn(data_);
  ProgramRun run = Convert();
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.Lines(), Joined(Banner(), {"The version 1 files cannot be kept: no keep directory V1KEEP ... V1KEEP.999",
                                           "is free or can be made here. Nothing was converted."}));
  EXPECT_EQ(FilesIn(data_), version1);
  EXPECT_EQ(FilesIn(data_ / "V1KEEP.999").size(), 1u);
}

TEST_F(KirvacnvTest, AKeepDirectoryTheFilesCannotBeMovedIntoIsFoundBeforeAnythingIsDeleted) {
  // A keep directory on another file system (a link the user made): no file can be renamed
  // into it.
  char pattern[] = "/dev/shm/kirvakeepXXXXXX";
  if (!fs::is_directory("/dev/shm") || mkdtemp(pattern) == nullptr) GTEST_SKIP() << "no /dev/shm";
  const fs::path elsewhere = pattern;
  struct stat here_stat {}, elsewhere_stat {};
  if (stat(data_.c_str(), &here_stat) != 0 || stat(elsewhere.c_str(), &elsewhere_stat) != 0 ||
      here_stat.st_dev == elsewhere_stat.st_dev) {
    fs::remove_all(elsewhere);
    GTEST_SKIP() << "/dev/shm is on the same file system";
  }
  WriteSet(EveryKind());
  for (int n = 1; n <= 4; ++n) std::ofstream(data_ / ("KIRVA_" + std::to_string(n) + ".IDX")) << "old";
  fs::create_directory_symlink(elsewhere, data_ / "V1KEEP");
  auto before = FilesIn(data_);
  ProgramRun run = Convert();
  std::vector<std::string> lines = run.Lines();
  ASSERT_EQ(lines.size(), Banner().size() + 1) << run.output;
  EXPECT_EQ(lines.back().rfind("The version 1 files cannot be moved into V1KEEP (DOS error ", 0), 0u)
      << lines.back();
  EXPECT_TRUE(lines.back().ends_with("). Nothing was converted.")) << lines.back();
  EXPECT_EQ(FilesIn(data_), before);
  EXPECT_TRUE(fs::is_empty(elsewhere));
  EXPECT_TRUE(fs::is_symlink(data_ / "V1KEEP"));
  fs::remove_all(elsewhere);
}

// A link that cannot be followed ends only its record: it is dumped and the rest of the file is
// converted (the file's line says so), whatever the link's value.
TEST_F(KirvacnvTest, AnUnreadableRecordIsDumpedToItsMessageFileAndTheRunGoesOn) {
  for (const std::int32_t link : {0, 0x7FFFFFFF, -1, 100000}) {  // 0: the head names itself
    SCOPED_TRACE(link);
    for (const auto& entry : fs::directory_iterator(data_)) fs::remove_all(entry.path());
    v1::Version1RecordSet set = EveryKind();
    v1::Version1RecordSet::RecordHeads heads;
    ASSERT_TRUE(set.Write("", true, heads));
    ASSERT_EQ(WriteSettingsChunkFiles({}, PlainSettings(), kDefaultPasswordShift, ""), dos::kOk);
    const std::int32_t byron = heads["MEM_ADD"].at(2);
    ASSERT_TRUE(v1::SetChainLink("MEM_ADD", 200, byron, link == 0 ? byron : link));
    ProgramRun run = Convert();
    EXPECT_EQ(PartLines(run), Joined(Banner(), CompletedScreen(false)));
    std::vector<std::uint8_t> dump = HostBytes(data_ / "MEM_ADD.MSG");
    std::string text(dump.begin(), dump.end());
    EXPECT_EQ(text.rfind("Data not readable\r\nDump follows\r\n", 0), 0u) << text;
    EXPECT_EQ(dump.size(), std::string("Data not readable\r\nDump follows\r\n").size() + 200 + 2);
    std::vector<json> records = CheckedDump();
    std::set<std::string> names;
    for (const json& member : OfType(records, "Member")) names.insert(member["first_name"]);
    EXPECT_EQ(names, (std::set<std::string>{"Ada", "Charles", ""}));
    EXPECT_EQ(OfType(records, "Address").size(), 1u);  // the records behind it
    EXPECT_EQ(OfType(records, "Meeting").size(), 1u);
    const std::vector<std::string> account = AccountLines(run.Lines());
    EXPECT_NE(std::find(account.begin(), account.end(), "1 unreadable record of MEM_ADD was dumped into MEM_ADD.MSG."),
              account.end());
  }
}

TEST_F(KirvacnvTest, ARunKilledHalfWayLosesNoVersion1File) {
  Version1SampleOptions options;
  options.members = 200;
  options.contributions = 3000;
  ASSERT_TRUE(WriteVersion1Sample(BuildVersion1Sample(options), ""));
  auto version1 = FilesIn(data_);
  ProgramRun killed = Convert({"K2C"}, {}, "MEM_ADD was successfully converted!");
  EXPECT_NE(killed.exit_code, 0);
  EXPECT_EQ(killed.output.find("COMPLETED"), std::string::npos);

  // What was consumed is in the keep directory, the rest is where it was: the whole set.
  auto kept = FilesIn(data_ / "V1KEEP");
  EXPECT_EQ(kept.count("MEM_ADD.DAT"), 1u);
  auto here = FilesIn(data_);
  std::map<std::string, std::vector<std::uint8_t>> together;
  for (const auto& [name, bytes] : here) {
    if (version1.count(name) != 0) together[name] = bytes;
  }
  for (const auto& [name, bytes] : kept) EXPECT_TRUE(together.emplace(name, bytes).second) << name;
  EXPECT_EQ(together, version1);

  ProgramRun again = Convert();
  std::vector<std::string> lines = again.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "The version 1 files of an earlier conversion are kept in directory V1KEEP."),
            lines.end());

  // Put back as the advice says, the set converts.
  for (const auto& [name, bytes] : kept) fs::rename(data_ / "V1KEEP" / name, data_ / name);
  ProgramRun redo = Convert();
  EXPECT_EQ(PartLines(redo).back(), kCompleted);
  EXPECT_EQ(FilesIn(data_ / "V1KEEP"), version1);
  EXPECT_EQ(OfType(CheckedDump(), "Contribution").size(), 3000u);
}

TEST_F(KirvacnvTest, OutputOnAPipeReadsLikeTheFinalScreen) {
  Version1SampleOptions options;
  options.members = 60;
  Version1Sample sample = BuildVersion1Sample(options);
  ASSERT_TRUE(WriteVersion1Sample(sample, ""));
  ProgramRun run = Convert();
  EXPECT_EQ(run.exit_code, 0);

  // The same set converted in this process on a screen that shows the progress marks.
  for (const auto& entry : fs::directory_iterator(data_)) fs::remove_all(entry.path());
  ASSERT_TRUE(WriteVersion1Sample(sample, ""));
  screen::RecordingScreen screen(true);
  EXPECT_EQ(RunConversion({"K2C"}, screen), 0);
  // The same lines, but for the log's place: the program's own directory, which is not this
  // process's.
  EXPECT_EQ(WithoutLogLine(run.Lines()), WithoutLogLine(screen.rows()));
  EXPECT_EQ(PartLines(run), Joined(Banner(), CompletedScreen(true)));
  // The marks turned on the way.
  bool marked = std::any_of(screen.writes().begin(), screen.writes().end(),
                            [](const screen::RecordingScreen::WriteEvent& write) { return write.text == "\\"; });
  EXPECT_TRUE(marked);
  EXPECT_TRUE(CheckedDump().size() > 1000u);
}

}  // namespace
}  // namespace kirva::conversion::testing
