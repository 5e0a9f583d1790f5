/*
 * Writes version-1 settings files, runs the conversion step on them and compares the stored
 * Default records byte for byte with images built at literal offsets. Settings structs become
 * chunks, the chunks become USERSET.DAT and DATASET.DAT, Run converts them into an open data set,
 * and Stored reads the records back. The files must therefore be written before Run, and a test
 * that runs the step in a loop closes the data set after each round. The clock is fixed for each
 * fixture test, and the two password variables are cleared around it. The tests at the end call
 * the password functions directly and need no data set.
 */
#include "convert/conversion/steps/old_system_data.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/byte_fields.h"
#include "common/day_number.h"
#include "common/length_text.h"
#include "convert/conversion/steps/old_system_data_password.h"
#include "convert/conversion/version1/chunk_file_writer.h"
#include "convert/conversion/version1/chunk_settings_builder.h"
#include "convert/storage/data_set/data_set_test_support.h"
#include "platform/dos/dos_clock.h"
#include "platform/screen/recording_screen.h"

namespace kirva::conversion {
namespace {

using storage::testing::kTestToday;
using RecordImage = std::vector<std::uint8_t>;

// Used both to write the access password and to convert it. The two must agree, or SECRET would
// not come back from the chunk.
constexpr int kShift = 13;
// Repeats the reading that SetUp gives the clock, so the two must change together. Default 1
// carries this day in its body, while the expected headers carry kTestToday.
const std::int32_t kClockDay = DayNumber(2026, 12, 22);
const std::int32_t kClockSecond = SecondOfDay(10, 30, 15);

// A Default record as the data set keeps it, written at the literal offsets of the format.
class Expected {
 public:
  // The image starts as zeros over its full length, so a byte that a test does not set is expected
  // to be 0 in the stored record. The date ends at offset 17, which is why the bodies below begin
  // at 18.
  Expected(std::int32_t id, std::size_t length) : bytes_(length, 0) {
    bytes_[4] = 3;   // Default records are kind 3 of KIRVA_1
    bytes_[7] = 12;  // type Default
    Long(8, id);
    // The low byte comes first: 1 + 2 * 256 = 513.
    bytes_[12] = 0x01;  // the stamp of a store, 513
    bytes_[13] = 0x02;
    Long(14, kTestToday);
  }
  // Writes a length byte and then the characters, leaving the rest of the field zero; "IL" at 221
  // fills 221 to 223. Nothing is checked here: the text must be shorter than 256 characters and
  // end within the record, and a shorter text written over a longer one would leave its tail.
  Expected& Text(std::size_t offset, std::string_view text) {
    bytes_[offset] = static_cast<std::uint8_t>(text.size());
    std::copy(text.begin(), text.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset) + 1);
    return *this;
  }
  Expected& Byte(std::size_t offset, std::uint8_t value) {
    bytes_[offset] = value;
    return *this;
  }
  // Stores the low byte first. The shift works on the unsigned value, so -1 becomes four bytes of
  // 255.
  Expected& Long(std::size_t offset, std::int32_t value) {
    for (int i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
    return *this;
  }
  const RecordImage& bytes() const { return bytes_; }

 private:
  RecordImage bytes_;
};

// Builds texts from character codes that are awkward in a literal. Characters are appended one by
// one, so a code 0 stays part of the text instead of ending it.
std::string Codes(std::initializer_list<int> codes) {
  std::string text;
  for (int c : codes) text += static_cast<char>(c);
  return text;
}

// The "-I" inside the options is what makes the expected date pattern day-first. The colours run
// from 100 to 131, so a shifted or swapped colour shows up in Default 10.
UserSettings TypicalUserSettings() {
  UserSettings user;
  user.user_byte = 3;
  user.notes_file = "MYNOTES.DAT";
  user.user2_byte = 9;
  user.user2_text = "Printer on LPT1";
  user.options = "/M /C-I";
  for (std::size_t i = 0; i < user.colours.size(); ++i) user.colours[i] = static_cast<std::uint8_t>(100 + i);
  return user;
}

// Empty entries are left between filled ones so that the tests see each name stay in its own slot
// instead of moving up.
DataSettings TypicalDataSettings() {
  DataSettings data;
  data.text58 = "Grace Fellowship";
  data.password = "SECRET";
  GeneralDefaults& g = data.general;
  g.user_date_names = {"Baptism", "Confirmed", "", "Joined", "", "", "", "", "", "Left"};
  g.text_110 = "217";
  g.byte_114 = 4;
  g.city = "Springfield";
  g.state = "IL";
  g.postal_code = "62701";
  g.address_lines = {"Grace Fellowship", "100 Main Street", "PO Box 7"};
  g.address_city = "Springfield";
  g.address_state = "IL";
  g.address_postal_code = "62701-0007";
  g.date = "03/15/1992";
  // The odd capitals check that "unknown" is recognised whatever its case. The second code list
  // below has two such entries, at 2 and 4, and the code kept for it is the later one.
  g.code_list = {"Member", "Visitor", "Staff", "unKnown", "Elder", "", "", "", "", ""};
  g.user_text_names = {"Employer", "Hobby", "", "", "", "Skills"};
  g.relationship_names = {"Spouse", "Child", "Parent", "", "", ""};
  g.payment_kind_names = {"Cash", "Check", "Card", "", "", "", "", "Other"};
  g.attendance[0] = {'P', "Present"};
  g.attendance[1] = {'A', "Absent"};
  g.attendance[2] = {'7', "Seven"};
  for (std::size_t i = 3; i < 10; ++i) g.attendance[i] = {' ', ""};
  // Table entries go five to a record from Default 11 on. The indexes chosen reach the first
  // record, the second (6 / 5 = 1, slot 1) and the very last slot (49 / 5 = 9, slot 4 of Default
  // 20). The values cover zero, a negative number and the largest 32-bit one.
  g.table[0] = {"Building fund", "BLD", 1500};
  g.table[1] = {"Missions", "", 0};
  g.table[6] = {"Youth", "Y", -5};
  g.table[49] = {"Last", "L", 2147483647};
  data.second_code_list = {"Red", "UNKNOWN", "Blue", "Unknown", "", "", "", "", "", ""};
  data.data4_text = "Data four";
  data.data5_byte = 7;
  data.data5_text = "Data five text";
  data.renumbering = 0;
  data.counters = {11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
  data.counters_in_use = 1;
  return data;
}

class OldSystemDataTest : public storage::testing::DataSetTest {
 protected:
  // The variables are cleared here as well as in TearDown, so that values set in the shell that
  // starts the tests cannot change a result.
  void SetUp() override {
    DataSetTest::SetUp();
    dos::SetClock([] { return dos::FixedClockReading(2026, 12, 22, 10, 30, 15); });
    unsetenv("KIRVA_PASSWORD_SHIFT");
    unsetenv("KIRVA_GENERAL_PASSWORD");
  }
  void TearDown() override {
    dos::SetClock({});
    unsetenv("KIRVA_PASSWORD_SHIFT");
    unsetenv("KIRVA_GENERAL_PASSWORD");
    DataSetTest::TearDown();
  }

  // A failed assertion ends only this helper; the calling test goes on and fails again at its
  // comparisons.
  void WriteUserSet(const std::vector<Chunk>& chunks, ChunkFileLayout layout = {}) {
    ASSERT_EQ(WriteChunkFile("USERSET.DAT", chunks, layout), dos::kOk);
  }
  void WriteDataSet(const std::vector<Chunk>& chunks, ChunkFileLayout layout = {}) {
    ASSERT_EQ(WriteChunkFile("DATASET.DAT", chunks, layout), dos::kOk);
  }
  void WriteTypical() {
    WriteUserSet(UserSetChunks(TypicalUserSettings()));
    WriteDataSet(DataSetChunks(TypicalDataSettings(), kShift));
  }

  // Runs the step on the open data set with the given settings (none: from the environment).
  void Run(std::optional<OldSystemDataSettings> settings = OldSystemDataSettings{kShift, "VISITOR"}) {
    // The screen, the progress display and the run are built anew on each call and in this order,
    // since each one is handed those before it. A second Run in the same test expects Close to
    // have been called.
    storage::DataSet& data_set = Open();
    ASSERT_TRUE(log_file_.Create("C:\\ERRORS.LOG"));
    screen_ = std::make_unique<screen::RecordingScreen>(!plain_screen_);
    progress_ = std::make_unique<ProgressDisplay>(*screen_);
    run_ = std::make_unique<ConversionRun>(data_set, log_file_, *progress_);
    run_->conversion_date = kTestToday;
    if (settings) {
      ConvertOldSystemData(*run_, *settings);
    } else {
      ConvertOldSystemData(*run_);
    }
    // Closed before ReadLog opens the same file from the host side.
    log_file_.Close();
    log_ = ReadLog();
  }

  // Looks for the log by upper-cased name, so the case the host file was created with does not
  // matter. A missing file gives "(no log)", which keeps it apart from the empty log that several
  // tests expect. Binary reading keeps the CR LF line ends.
  std::string ReadLog() const {
    for (const auto& entry : std::filesystem::directory_iterator(root_)) {
      std::string name = entry.path().filename().string();
      std::transform(name.begin(), name.end(), name.begin(), [](char c) { return static_cast<char>(std::toupper(c)); });
      if (name != "ERRORS.LOG") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream s;
      s << in.rdbuf();
      return s.str();
    }
    return "(no log)";
  }

  // Cuts the record buffer to the length belonging to the ID, so comparing with an Expected image
  // also checks that length. A missing record is reported here with its ID and the test continues.
  RecordImage Stored(std::int32_t id) {
    storage::testing::Record record{};
    EXPECT_TRUE(data_set_->DsReadById(record, storage::kDefault, id)) << "Default " << id;
    return RecordImage(record.begin(), record.begin() + storage::DefaultRecordLength(id));
  }

  // Read once by Run, so a test must set it beforehand. The members below are destroyed in reverse
  // order at the end of a test: the run goes before the progress display, and that before the
  // screen and the log it was given.
  bool plain_screen_ = false;
  ErrorLog log_file_;
  std::unique_ptr<screen::RecordingScreen> screen_;
  std::unique_ptr<ProgressDisplay> progress_;
  std::unique_ptr<ConversionRun> run_;
  std::string log_;
};

// Spelled out instead of using the constants of the header, so that a change to the logged text is
// noticed. The blank at the end of the first line and the one at the start of the second belong to
// the text.
const std::string kAttendanceLogLines =
    "Attendance abbreviation codes were modified on the General defaults screen. \r\n"
    " You may wish to change the abbreviation codes before entering new attendance information.\r\n";

// --- the typical data set, record by record ---

std::map<std::int32_t, RecordImage> TypicalDefaults() {
  std::map<std::int32_t, RecordImage> expected;
  Expected d1(1, 97);
  // Ten counters of four bytes fill 18 to 57. The five places from 58 to 77 have no version-1
  // counter and stay 0.
  for (int i = 0; i < 10; ++i) d1.Long(18 + 4 * i, 11 + i);
  d1.Long(78, kClockDay).Long(82, kClockSecond);
  expected[1] = d1.bytes();

  expected[2] = Expected(2, 257)
                    .Text(18, "Grace Fellowship")
                    .Text(77, "100 Main Street")
                    .Text(136, "PO Box 7")
                    .Text(195, "Springfield")
                    .Text(221, "IL")
                    .Text(225, "62701-0007")
                    .bytes();
  // Names lie 16 bytes apart, entry n at 18 + 16 * (n - 1): "Joined" is entry 4, at 66, and "Left"
  // is entry 10, at 162.
  expected[3] = Expected(3, 338)
                    .Text(18, "Baptism")
                    .Text(34, "Confirmed")
                    .Text(66, "Joined")
                    .Text(162, "Left")
                    .bytes();
  // The relationship names start at 146, eight 16-byte slots after the first user text name,
  // although version 1 supplies only six text names.
  expected[4] = Expected(4, 308)
                    .Text(18, "Employer")
                    .Text(34, "Hobby")
                    .Text(98, "Skills")
                    .Text(146, "Spouse")
                    .Text(162, "Child")
                    .Text(178, "Parent")
                    .bytes();
  // Entry n of the first list is at 18 + 13 * n and of the second at 304 + 13 * n, so "Elder",
  // entry 5, is at 83. Place 0 holds a fixed "Unknown", and list entries reading unknown are
  // emptied instead of appearing twice.
  expected[5] = Expected(5, 519)
                    .Text(18, "Unknown")
                    .Text(31, "Member")
                    .Text(44, "Visitor")
                    .Text(57, "Staff")
                    .Text(83, "Elder")  // entry 4 "unKnown" is emptied
                    .Text(304, "Unknown")
                    .Text(317, "Red")   // entries 2 and 4 read unknown: both emptied
                    .Text(343, "Blue")
                    .Text(486, "Unknown")
                    .Text(497, "Male")
                    .Text(508, "Female")
                    .bytes();
  // The 60 at 174 comes from no setting: it is also expected when all chunks are missing.
  expected[6] = Expected(6, 241)
                    .Text(18, "217")
                    .Byte(22, 4)
                    .Text(23, "Springfield")
                    .Text(49, "IL")
                    .Text(53, "62701")
                    .Text(64, "Data four")
                    .Text(80, "dd/mm/yyyy")
                    .Byte(174, 60)
                    .bytes();
  Expected d7(7, 270);
  d7.Byte(30, 'P').Text(31, "Present").Byte(42, 'A').Text(43, "Absent").Byte(54, '7').Text(55, "Seven");
  // Code i is at 18 + 12 * i with its text one byte later; place 0, at 18 to 29, stays zero. Codes
  // 4 to 10 are blank in the settings, and 11 to 20 have no version-1 source, yet they are stored
  // as blanks and not as 0.
  for (int i = 4; i <= 20; ++i) d7.Byte(18 + 12 * i, ' ');
  expected[7] = d7.bytes();
  // The access password is readable here, whereas Default 100 holds it scrambled. Payment kinds
  // lie 11 bytes apart from 40, which puts entry 8 at 40 + 7 * 11 = 117.
  expected[8] = Expected(8, 275)
                    .Text(18, "SECRET")
                    .Text(40, "Cash")
                    .Text(51, "Check")
                    .Text(62, "Card")
                    .Text(117, "Other")
                    .Long(150, DayNumber(1992, 3, 15))
                    .Byte(154, 7)
                    .Text(176, "Data five text")
                    .Byte(193, 9)
                    .Text(195, "Printer on LPT1")
                    .bytes();
  Expected d10(10, 51);
  d10.Byte(18, 3);
  for (int i = 0; i < 32; ++i) d10.Byte(19 + i, static_cast<std::uint8_t>(100 + i));
  expected[10] = d10.bytes();
  // All ten records are expected even when a group of five entries is empty; the three with
  // entries are then replaced below.
  for (std::int32_t id = 11; id <= 20; ++id) expected[id] = Expected(id, 333).bytes();
  expected[11] = Expected(11, 333)
                     .Text(18, "Building fund")
                     .Text(44, "BLD")
                     .Text(60, "1500")
                     .Text(81, "Missions")  // value 0: no text
                     .bytes();
  // Index 6 is slot 1 of this record, 63 bytes after the first. Within a slot the name is at 0,
  // the short text at 26 and the value, written as text, at 42.
  expected[12] = Expected(12, 333).Text(18 + 63, "Youth").Text(18 + 63 + 26, "Y").Text(18 + 63 + 42, "-5").bytes();
  expected[20] = Expected(20, 333)
                     .Text(18 + 4 * 63, "Last")
                     .Text(18 + 4 * 63 + 26, "L")
                     .Text(18 + 4 * 63 + 42, "2147483647")
                     .bytes();
  // SECRET and VISITOR complemented, the last character lowered by the length.
  const std::string secret = Codes({172, 186, 188, 173, 186, 165});
  // V is 86 and gives 255 - 86 = 169. The final R is 82 and gives 173, less the length 7 makes
  // 166.
  const std::string visitor = Codes({169, 182, 172, 182, 171, 176, 166});
  Expected d100(100, 152);
  d100.Byte(18, 1).Byte(19, 1);
  // Password k is at 20 + 12 * k, followed by its own byte at 31 + 12 * k. The access password
  // stands at entries 0 and 2 and the general one at entry 1; entries 3 to 10 have no password but
  // still carry 64.
  d100.Text(20, secret).Byte(31, 255).Text(32, visitor).Byte(43, 243).Text(44, secret).Byte(55, 255);
  for (int k = 3; k <= 10; ++k) d100.Byte(31 + 12 * k, 64);
  expected[100] = d100.bytes();
  return expected;
}

TEST_F(OldSystemDataTest, TypicalSettingsBecomeTheDefaultRecordsByteForByte) {
  WriteTypical();
  Run();
  for (const auto& [id, bytes] : TypicalDefaults()) EXPECT_EQ(Stored(id), bytes) << "Default " << id;
  storage::testing::Record record{};
  // There is no Default 9, and the step must not store one.
  EXPECT_FALSE(data_set_->DsReadById(record, storage::kDefault, 9));
  EXPECT_FALSE(run_->renumbering);
  EXPECT_EQ(run_->system_data.date_pattern, "dd/mm/yyyy");
  EXPECT_EQ(run_->system_data.user_date_names,
            (std::array<std::string, 10>{"Baptism", "Confirmed", "", "Joined", "", "", "", "", "", "Left"}));
  // Both lists give 4: the first has its only match there, the second matches at 2 and 4 and keeps
  // the last.
  EXPECT_EQ(run_->system_data.unknown_codes, (std::array<std::uint8_t, 2>{4, 4}));
  EXPECT_EQ(log_, "");
}

TEST_F(OldSystemDataTest, TheStepShowsItsTitleAndResultOnly) {
  WriteTypical();
  Run();
  EXPECT_EQ(screen_->rows(), (std::vector<std::string>{"Converting old system data files",
                                                      "Old system data was successfully converted!"}));
}

// Both files exist but hold no chunk, so each value checked is the one used when its chunk is
// absent. This differs from a file that cannot be opened, which also puts messages on the screen.
TEST_F(OldSystemDataTest, MissingChunksGiveTheirDefaults) {
  WriteUserSet({});
  WriteDataSet({});
  Run();
  Expected d1(1, 97);
  d1.Long(78, kClockDay).Long(82, kClockSecond);
  EXPECT_EQ(Stored(1), d1.bytes());
  EXPECT_EQ(Stored(2), Expected(2, 257).bytes());
  EXPECT_EQ(Stored(3), Expected(3, 338).bytes());
  EXPECT_EQ(Stored(4), Expected(4, 308).bytes());
  EXPECT_EQ(Stored(5), Expected(5, 519)
                           .Text(18, "Unknown")
                           .Text(304, "Unknown")
                           .Text(486, "Unknown")
                           .Text(497, "Male")
                           .Text(508, "Female")
                           .bytes());
  EXPECT_EQ(Stored(6), Expected(6, 241).Text(80, "mm/dd/yyyy").Byte(174, 60).bytes());
  // Ten codes 0 are outside the allowed set: they become "Z".
  Expected d7(7, 270);
  // The replacement applies to the ten codes read from version 1; places 11 to 20 are filled with
  // blanks directly.
  for (int i = 1; i <= 20; ++i) d7.Byte(18 + 12 * i, i <= 10 ? 'Z' : ' ');
  EXPECT_EQ(Stored(7), d7.bytes());
  // A missing date is stored as -1, not as 0.
  EXPECT_EQ(Stored(8), Expected(8, 275).Long(150, -1).bytes());
  Expected d10(10, 51);
  const std::uint8_t colours[] = {15, 1, 7, 0, 10, 1, 7, 0, 12, 1, 15, 0, 3, 0, 7, 0,
                                  15, 0, 15, 0, 14, 5, 0, 7, 0, 4, 0, 7, 0, 7, 0, 7};
  for (int i = 0; i < 32; ++i) d10.Byte(19 + i, colours[i]);
  EXPECT_EQ(Stored(10), d10.bytes());
  for (std::int32_t id = 11; id <= 20; ++id) EXPECT_EQ(Stored(id), Expected(id, 333).bytes());
  Expected d100(100, 152);
  // Without an access password the general password is left out too, although Run passes VISITOR.
  // Byte 18 then stays 0 and entries 1 and 2 get 64 like the rest.
  d100.Byte(19, 1).Byte(31, 255);
  for (int k = 1; k <= 10; ++k) d100.Byte(31 + 12 * k, 64);
  EXPECT_EQ(Stored(100), d100.bytes());

  EXPECT_TRUE(run_->renumbering);
  EXPECT_EQ(run_->system_data.date_pattern, "mm/dd/yyyy");
  EXPECT_EQ(run_->system_data.unknown_codes, (std::array<std::uint8_t, 2>{0, 0}));
  EXPECT_EQ(log_, kAttendanceLogLines);
  // Just the title and the result: the attendance warning goes to the log alone.
  EXPECT_EQ(screen_->rows().size(), 2u);
}

TEST_F(OldSystemDataTest, TheRenumberingFlagAndTheCarriedCounters) {
  struct Case {
    const char* what;
    bool chunk6;
    std::uint8_t flag;
    std::int32_t counters_in_use;
    std::uint16_t version;
    bool empty_chunk6;
    bool renumbering;
    bool counters_carried;
  };
  // Renumbering is on when chunk 6 is missing, when its flag is any value but 0, or when the chunk
  // is empty in a version-4 file. Carrying the counters is a separate choice: any nonzero in-use
  // value, even -3, carries them, whatever the flag says.
  const std::vector<Case> cases = {
      {"no chunk 6", false, 0, 0, 5, false, true, false},
      {"flag 0", true, 0, 1, 5, false, false, true},
      {"flag 1", true, 1, 1, 5, false, true, true},
      {"flag 200", true, 200, -3, 5, false, true, true},
      {"counters not in use", true, 0, 0, 5, false, false, false},
      {"empty chunk 6, version 5", true, 0, 0, 5, true, false, false},
      {"empty chunk 6, version 4 marks it", true, 0, 0, 4, true, true, false},
      {"flag 0 in a version-4 file", true, 0, 7, 4, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataSettings data = TypicalDataSettings();
    data.renumbering = c.flag;
    data.counters_in_use = c.counters_in_use;
    std::vector<Chunk> chunks = DataSetChunks(data, kShift);
    if (!c.chunk6) chunks = WithoutChunk(chunks, "DATA", 6);
    // Relies on DataSetChunks putting chunk 6 of DATA last.
    if (c.empty_chunk6) chunks.back().bytes.clear();
    ChunkFileLayout layout;
    layout.version = c.version;
    WriteUserSet(UserSetChunks(TypicalUserSettings()));
    WriteDataSet(chunks, layout);
    Run();
    EXPECT_EQ(run_->renumbering, c.renumbering);
    const RecordImage d1 = Stored(1);
    for (int i = 0; i < 10; ++i) {
      EXPECT_EQ(*ReadI32(d1, 18 + 4 * i), c.counters_carried ? 11 + i : 0) << "type " << i;
    }
    // These five types stay at 0 in each case, also when the ten counters are carried.
    for (int i = 10; i < 15; ++i) EXPECT_EQ(*ReadI32(d1, 18 + 4 * i), 0) << "type " << i;
    Close();
  }
}

TEST_F(OldSystemDataTest, TheDatePatternFollowsTheDayFirstSwitch) {
  struct Case {
    std::string options;
    std::string pattern;
  };
  // The switch is the exact pair "-I" anywhere in the options, even inside "/B-I". Lower case, a
  // blank between the two characters or the reverse order leaves the month first.
  for (const Case& c : std::vector<Case>{{"", "mm/dd/yyyy"},
                                         {"-I", "dd/mm/yyyy"},
                                         {"/Q /B-I /X", "dd/mm/yyyy"},
                                         {"-i", "mm/dd/yyyy"},
                                         {"- I", "mm/dd/yyyy"},
                                         {"I-", "mm/dd/yyyy"}}) {
    SCOPED_TRACE(c.options);
    UserSettings user = TypicalUserSettings();
    user.options = c.options;
    WriteUserSet(UserSetChunks(user));
    WriteDataSet(DataSetChunks(TypicalDataSettings(), kShift));
    Run();
    EXPECT_EQ(run_->system_data.date_pattern, c.pattern);
    EXPECT_EQ(*ReadLengthText(Stored(6), 80, 10), c.pattern);
    Close();
  }
}

TEST_F(OldSystemDataTest, AttendanceCodesOutsideTheAllowedSetBecomeZAndAreLoggedOnce) {
  struct Case {
    std::vector<std::uint8_t> codes;  // abbreviations 1.. (the rest blank)
    std::vector<std::uint8_t> stored;
    bool logged;
  };
  // The slash and the colon are the neighbours of 0 and 9 in the character table, so they test the
  // edges of the digit range. A lower-case letter is not raised to its capital: "p" becomes "Z",
  // not "P".
  const std::vector<Case> cases = {
      {{' ', '0', '9', 'A', 'Z', 'M'}, {' ', '0', '9', 'A', 'Z', 'M'}, false},
      {{'p'}, {'Z'}, true},
      {{'a', '*', 0, 'z', 200, 'B', '-', 154, '/', ':'}, {'Z', 'Z', 'Z', 'Z', 'Z', 'B', 'Z', 'Z', 'Z', 'Z'}, true},
  };
  for (const Case& c : cases) {
    DataSettings data = TypicalDataSettings();
    for (std::size_t i = 0; i < 10; ++i) {
      data.general.attendance[i] = {i < c.codes.size() ? c.codes[i] : std::uint8_t{' '}, "T" + std::to_string(i + 1)};
    }
    WriteUserSet(UserSetChunks(TypicalUserSettings()));
    WriteDataSet(DataSetChunks(data, kShift));
    Run();
    const RecordImage d7 = Stored(7);
    for (std::size_t i = 1; i <= 10; ++i) {
      const std::uint8_t expected = i <= c.stored.size() ? c.stored[i - 1] : std::uint8_t{' '};
      EXPECT_EQ(d7[18 + 12 * i], expected) << "abbreviation " << i;
      // Replacing a code leaves its text alone.
      EXPECT_EQ(*ReadLengthText(d7, 19 + 12 * i, 10), "T" + std::to_string(i));
    }
    // Nine codes are replaced in the last case, yet the two lines are expected once.
    EXPECT_EQ(log_, c.logged ? kAttendanceLogLines : "");
    Close();
  }
}

TEST_F(OldSystemDataTest, TheShiftAndTheGeneralPasswordComeFromTheSettings) {
  setenv("KIRVA_PASSWORD_SHIFT", "200", 1);
  setenv("KIRVA_GENERAL_PASSWORD", "WELCOMEHOME", 1);  // cut to 10
  DataSettings data = TypicalDataSettings();
  data.password = "Az";
  WriteUserSet(UserSetChunks(TypicalUserSettings()));
  // Written with the shift set in the environment. With 200 the stored form wraps: A is 65 and is
  // stored as 65 - 200 + 256 = 121, and undoing it gives 121 + 200 - 256 = 65.
  WriteDataSet(DataSetChunks(data, 200));
  Run(std::nullopt);
  const RecordImage d8 = Stored(8);
  EXPECT_EQ(*ReadLengthText(d8, 18, 10), "Az");
  const RecordImage d100 = Stored(100);
  EXPECT_EQ(*ReadLengthText(d100, 20, 10), ScramblePassword("Az"));
  EXPECT_EQ(*ReadLengthText(d100, 32, 10), ScramblePassword("WELCOMEHOM"));
  EXPECT_EQ(*ReadLengthText(d100, 44, 10), ScramblePassword("Az"));
}

TEST_F(OldSystemDataTest, WithoutSettingsTheDefaultShiftAndGeneralPasswordApply) {
  WriteUserSet(UserSetChunks(TypicalUserSettings()));
  WriteDataSet(DataSetChunks(TypicalDataSettings(), kDefaultPasswordShift));
  // SetUp has cleared both variables, so the built-in shift must undo the one used for writing
  // here.
  Run(std::nullopt);
  EXPECT_EQ(*ReadLengthText(Stored(8), 18, 10), "SECRET");
  EXPECT_EQ(*ReadLengthText(Stored(100), 32, 10), ScramblePassword("GENERAL"));
}

TEST_F(OldSystemDataTest, AChunkFileThatCannotBeOpenedIsShownAtEveryReadingAndTheStepGoesOn) {
  // A directory of that name makes the open fail although the name exists.
  std::filesystem::create_directories(Host("USERSET.DAT"));
  WriteDataSet(DataSetChunks(TypicalDataSettings(), kShift));
  plain_screen_ = true;  // on a terminal each message is written over by the next mark
  Run();
  // Each of the eight Readings ends at USERSET.DAT, so DATASET.DAT is never read; the file
  // counts as open after the failed open, so later Readings say so first.
  std::vector<std::string> expected = {"Converting old system data files", "In OpenChunkFile unable to reset 5"};
  for (int i = 2; i <= 8; ++i) {
    expected.push_back("A chunk file is already open, multiple files not supported. 5");
    expected.push_back("In OpenChunkFile unable to reset 5");
  }
  expected.push_back("Old system data was successfully converted!");
  std::vector<std::string> written;
  // The writes are compared, not the rows, because the order and the repetition of the messages
  // matter here.
  for (const auto& write : screen_->writes()) written.push_back(write.text);
  EXPECT_EQ(written, expected);
  // As DATASET.DAT is not reached, its settings count as missing: renumbering is on, and the
  // password and the names are empty.
  EXPECT_TRUE(run_->renumbering);
  EXPECT_EQ(*ReadLengthText(Stored(8), 18, 10), "");
  EXPECT_EQ(Stored(3), Expected(3, 338).bytes());
}

// --- the password scrambling ---

TEST(ScramblePasswordTest, ComplementsAndLowersTheLastCharacterBorrowingWhenNeeded) {
  struct Case {
    std::string password;
    std::string scrambled;
  };
  // In the wrapping cases the last character ends one higher than plain modulo-256 arithmetic
  // gives: 0 - 3 would be 253, but 254 is expected, and the character before it drops from 190 to
  // 189. A zero that is borrowed from becomes 255 and passes the borrow on to the left.
  const std::vector<Case> cases = {
      {"", ""},
      {"A", Codes({190 - 1})},
      {"ABC", Codes({190, 189, 188 - 3})},
      {"SECRET", Codes({172, 186, 188, 173, 186, 165})},
      {Codes({'A', 254}), Codes({190})},                        // complement 1 = length - 1: dropped
      {Codes({255}), ""},                                       // complement 0 = length - 1: dropped
      {Codes({'A', 'A', 255}), Codes({190, 189, 254})},          // wraps, borrows from character 2
      {Codes({'A', 255, 255, 255}), Codes({189, 255, 255, 253})},  // borrows through two zeros
      {Codes({255, 255, 255}), ""},                              // the borrow runs out: empty
      {Codes({255, 255, 254}), Codes({0})},                      // v reaches 255 at character 2
      {"ABCDEFGHIJKL", ScramblePassword("ABCDEFGHIJ")},          // cut to 10 first
  };
  for (const Case& c : cases) EXPECT_EQ(ScramblePassword(c.password), c.scrambled) << c.password;
}

// Undoing adds the shift: 250 + 13 = 263, which is 7 modulo 256. The loop at the end includes 0
// and 255, the ends of the byte range.
TEST(PasswordShiftTest, TheStoredFormIsShiftedDownAndTheShiftIsUndoneModulo256) {
  EXPECT_EQ(UndoPasswordShift("F", 13), "S");
  EXPECT_EQ(UndoPasswordShift(Codes({250}), 13), Codes({7}));
  EXPECT_EQ(ShiftPasswordForStorage("S", 13), "F");
  EXPECT_EQ(ShiftPasswordForStorage(Codes({7}), 13), Codes({250}));
  for (int shift : {0, 1, 13, 200, 255}) EXPECT_EQ(UndoPasswordShift(ShiftPasswordForStorage("Pass1", shift), shift), "Pass1");
}

TEST(PasswordSettingsTest, EnvironmentValues) {
  struct Case {
    const char* shift;  // null: unset
    int value;
  };
  // Numbers are taken modulo 256, so 300 gives 44 and -1 gives 255. The whole text must be a
  // number: "12x" falls back to the default instead of giving 12.
  for (const Case& c : std::vector<Case>{{nullptr, kDefaultPasswordShift}, {"", kDefaultPasswordShift},
                                         {"20", 20}, {"300", 44}, {"-1", 255}, {"abc", kDefaultPasswordShift},
                                         {"12x", kDefaultPasswordShift}}) {
    if (c.shift) setenv("KIRVA_PASSWORD_SHIFT", c.shift, 1); else unsetenv("KIRVA_PASSWORD_SHIFT");
    EXPECT_EQ(PasswordShiftSetting(), c.value) << (c.shift ? c.shift : "(unset)");
  }
  // This test has no fixture to tidy up after it, so it clears the variables itself; otherwise
  // they would reach later tests in the same process.
  unsetenv("KIRVA_PASSWORD_SHIFT");
  unsetenv("KIRVA_GENERAL_PASSWORD");
  EXPECT_EQ(GeneralPasswordSetting(), "GENERAL");
  setenv("KIRVA_GENERAL_PASSWORD", "OPENSESAME99", 1);
  EXPECT_EQ(GeneralPasswordSetting(), "OPENSESAME");
  unsetenv("KIRVA_GENERAL_PASSWORD");
}

}  // namespace
}  // namespace kirva::conversion
