/*
 * Pins down the class of a code, the text of its table row, and what Report and Check do with
 * both. The first two tests call pure lookups with tables of cases. The ReportTest fixture
 * installs a display procedure that records every message, so a test can count what was shown and
 * read it back. The general-error flag outlives a single test, so the fixture clears it
 * afterwards.
 */
#include "convert/storage/keyed_file/engine_errors.h"

#include <gtest/gtest.h>

#include <vector>

#include "convert/storage/keyed_file/keyed_file_engine.h"

namespace kirva {
namespace {

TEST(EngineErrors, Classes) {
  struct Case { uint16_t code; int errorClass; };
  // Ranges are tried at both ends, 10200 with 10299 and 10001 with 10009, and 10010 shows that
  // class 3 stops there.
  for (Case c : {Case{0, 0}, Case{9903, 1}, Case{10200, 1}, Case{10299, 1}, Case{10410, 1},
                 Case{9900, 2}, Case{10110, 2}, Case{10355, 2}, Case{10397, 2}, Case{10399, 2},
                 Case{10001, 3}, Case{10009, 3}, Case{10010, 4}, Case{10075, 4}, Case{9901, 4},
                 Case{10140, 4}, Case{20001, 4}}) {
    EXPECT_EQ(ErrorClassOf(c.code), c.errorClass) << c.code;
  }
}

TEST(EngineErrors, MessageTableRows) {
  struct Case { uint16_t code; uint16_t dos; const char* title; const char* detail; const char* advice; };
  const char* handles = "Increase the \"FILES=\" statement in Config.sys.";
  // 9650 and 9652 must get their own text although 9502 shows the general row of the same range.
  // Code 10140 appears twice because DOS error 4 and DOS error 5 lead to different rows.
  for (const Case& c : {
           Case{10, 0, "The data file may be corrupt.", "", ""},
           Case{9650, 0, "Cannot write to database file.", "The disk is write protected.",
                "Remove the write protection."},
           Case{9652, 0, "Cannot write to database file.", "The drive is not ready.", "Close the drive door."},
           Case{9502, 0, "Input/Output file problems.", "", ""},
           Case{9901, 0, "Too many open files.", "Not enough file handles.", handles},
           Case{9906, 0, "General corruption of database file.", "", ""},
           Case{10005, 0, "Input/Output file problems.", "", ""},
           Case{10090, 0, "Could not perform operation.", "Not enough memory.",
                "Free up memory by closing windows or removing TSR's."},
           Case{10080, 0, "Read/Write error.", "Index files are incorrect.",
                "Delete your KIRVA_?.IDX files and restart Kirva."},
           Case{10140, 4, "Too many open files.", "Not enough file handles.", handles},
           Case{10140, 5, "DOS error encountered.", "Possibly invalid path or file name or access denied.", ""},
           Case{10180, 0, "Attempt to repair database failed.", "", "Erase database *.IDX files and try again."},
           Case{10413, 0, "Could not perform rebuild.", "Possibly due to internal corruption.",
                "Erase database *.IDX files and try again."},
           Case{10411, 0, "Could not perform rebuild.", "Not enough memory.",
                "Free up memory by closing windows or removing TSR's."},
           Case{10445, 0, "Memory error or Internal database descriptor corrupted.", "",
                "Erase database *.IDX files and try again."},
           Case{20001, 0, "Can not add new records to an Archive data set.", "",
                "Enter New records in the current data set, then Archive to this Archive data set."},
           Case{10200, 0, "", "", ""}, Case{10010, 0, "", "", ""}}) {
    ErrorMessage m = MessageForCode(c.code, c.dos);
    EXPECT_EQ(m.title, c.title) << c.code;
    EXPECT_EQ(m.detail, c.detail) << c.code;
    EXPECT_EQ(m.advice, c.advice) << c.code;
    // These are the widths stated for ErrorMessage; a longer text in a tested row fails here.
    EXPECT_LE(m.title.size(), 60u);
    EXPECT_LE(m.detail.size(), 60u);
    EXPECT_LE(m.advice.size(), 120u);
  }
}

class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDisplayProcedure([this](const ErrorMessage& m, int errorClass, uint16_t code) {
      // The message is copied, since the reference belongs to Report and ends with the call.
      shown.push_back({m, errorClass, code});
    });
  }
  // The procedure captures this fixture, so it is removed before the fixture goes away. Code 1 has
  // no row, so the Report calls below only clear the flag for the next test.
  void TearDown() override {
    SetDisplayProcedure(nullptr);
    while (GeneralError()) Report(1, 1);
  }
  struct Shown { ErrorMessage message; int errorClass; uint16_t code; };
  std::vector<Shown> shown;
};

// Silence has three separate causes here: a class of 2 or less, a code without a row, and code 0.
TEST_F(ReportTest, NotFoundPathAndUnknownCodesShowNothing) {
  Report(1, 10200);
  Report(4, 10200);  // no row matches
  Report(2, 10110);  // path or drive problems are left to the caller
  Report(4, 0);
  EXPECT_TRUE(shown.empty());
  // The same code was silent as class 2 above; the class passed in decides, not the code.
  Report(4, 10110);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].message.detail, "The drive is not ready.");
  EXPECT_EQ(shown[0].errorClass, 4);
  EXPECT_EQ(shown[0].code, 10110);
}

// The detail line must survive the replacement, and the flag must be down after one Report.
TEST_F(ReportTest, TheGeneralErrorFlagReplacesTitleAndAdviceOnce) {
  SetGeneralError();
  Report(4, 10110);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].message.title, "Detected a general database error.");
  EXPECT_EQ(shown[0].message.detail, "The drive is not ready.");
  EXPECT_EQ(shown[0].message.advice, "Suggest reprocessing data.");
  EXPECT_FALSE(GeneralError());
  SetGeneralError();
  // Class 1 would normally return at once; with the flag up Report goes on far enough to clear it.
  Report(1, 1);  // no row: nothing shown, the flag is cleared all the same
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_FALSE(GeneralError());
}

// The failing Check(0) uses up the flag, so the last Check fails on its class alone.
TEST_F(ReportTest, CheckPassesOnlyClassZeroWithoutTheFlag) {
  EXPECT_TRUE(Check(0));
  SetGeneralError();
  EXPECT_FALSE(Check(0));
  EXPECT_FALSE(GeneralError());
  EXPECT_FALSE(Check(1));
}

// The exit happens in the death test's child process, so the test run itself goes on. Code 10070
// is the lower end of the fatal range and 10075 lies inside it.
TEST(ReportDeathTest, AShortWriteEndsTheProgramWithZero) {
  EXPECT_EXIT(Report(4, 10075), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(Report(4, 10070), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kirva
