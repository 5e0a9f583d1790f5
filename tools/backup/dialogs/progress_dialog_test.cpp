/*
 * Runs the progress dialogs on a headless screen and compares both their stored values and the
 * rows they draw. Each test puts a dialog on the desktop through a DesktopDialog, feeds it reports
 * and reads the outcome from the accessors or through DialogRow. Input pushed to the backend waits
 * there until the next Report pumps it, so the cancel tests push it between two reports.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/textui/commands.h"
#include "platform/textui/keys.h"
#include "platform/textui/test_app.h"
#include "tools/backup/dialogs/progress_dialog.h"

namespace kirva {
namespace {

using textui::HeadlessBackend;
using textui::TestApp;

std::string Repeat(uint8_t c, size_t n) { return std::string(n, static_cast<char>(c)); }

class ProgressDialogTest : public ::testing::Test {
 protected:
  // The backend must stay declared before the app, which is built on it and has to be destroyed
  // first.
  HeadlessBackend backend{80, 25};
  TestApp app{backend};

  // The screen row `y` of the dialog, from its left border.
  std::string DialogRow(const ProgressDialog& d, int y) {
    // Going through global coordinates keeps the expected texts independent of where the dialog is
    // centred.
    const textui::Point at = d.MakeGlobal({0, y});
    return app.Row(at.y).substr(static_cast<size_t>(at.x), kProgressDialogWidth);
  }
};

TEST_F(ProgressDialogTest, BackupDialogShowsItsLinesAndCounters) {
  DesktopDialog shown(std::make_unique<BackupProgressDialog>("A:\\"));
  ProgressDialog& d = *shown.get();
  EXPECT_EQ(d.Size().x, 56);
  EXPECT_EQ(d.Size().y, 18);
  EXPECT_EQ(d.help_ctx_, 165);
  EXPECT_EQ(d.Origin().x, (80 - 56) / 2);
  EXPECT_EQ(d.bar_text(), Repeat(176, 46));

  // 500 of 1000 bytes is 50 percent, which fills 18 of the 37 bar cells and leaves 19 empty. 200
  // bytes written for 500 read saves (500 - 200) * 100 / 500 = 60 percent.
  ASSERT_TRUE(d.Report(ProgressAction::kReading, "KIRVA_1.DAT", {1000, 500, 200}));
  EXPECT_EQ(DialogRow(d, 2).substr(2, 17), "Destination : A:\\");
  EXPECT_EQ(DialogRow(d, 3).substr(2, 25), "File        : KIRVA_1.DAT");
  EXPECT_EQ(DialogRow(d, 4).substr(2, 21), "Action      : Reading");
  EXPECT_EQ(d.bar_text(), Repeat(219, 18) + Repeat(176, 19));
  EXPECT_EQ(DialogRow(d, 7).substr(13, 40), "0                 50                100%");
  EXPECT_EQ(DialogRow(d, 9).substr(2, 47), "         1000 uncompressed bytes to backup.    ");
  EXPECT_EQ(DialogRow(d, 10).substr(2, 36), "          500 uncompressed bytes rea");
  EXPECT_EQ(DialogRow(d, 11).substr(2, 38), "          200 compressed bytes written");
  EXPECT_EQ(DialogRow(d, 12).substr(2, 47), "           60 percent saved by compressing.    ");
  EXPECT_EQ(d.percent_saved(), 60);
  EXPECT_NE(DialogRow(d, 14).find("Cancel"), std::string::npos);
}

TEST_F(ProgressDialogTest, PercentBarAndClampFollowTheirRules) {
  struct Case {
    const char* what;
    ProgressAction action;
    ProgressCounters counters;
    int32_t percent;      // after a first report of 60 percent
    size_t filled;        // bar cells of code 219; -1: the initial bar
    int32_t shown_read;
  };
  // Bar cells follow from the clamped percentage: 80 percent gives 80 * 37 / 100 = 29, 10 percent
  // gives 3, 90 percent gives 33. In the writing case a fresh figure would be 87, so 60 proves
  // that the old one was kept. In the last case 60000000 * 100 does not fit in 32 bits.
  const Case cases[] = {
      {"writing keeps the figure", ProgressAction::kWriting, {1000, 800, 100}, 60, 29, 800},
      {"done recomputes", ProgressAction::kDone, {1000, 1000, 400}, 60, 37, 1000},
      {"bad compression goes negative", ProgressAction::kReading, {1000, 100, 150}, -50, 3, 100},
      {"nothing read yet", ProgressAction::kReading, {1000, 0, 44}, 0, 0, 0},
      {"files grew: full bar, read shows the total", ProgressAction::kReading, {1000, 1500, 300}, 80, 37, 1000},
      {"no total: the bar stays", ProgressAction::kReading, {0, 10, 5}, 50, SIZE_MAX, 10},
      {"large sets do not overflow", ProgressAction::kDone, {100000000, 90000000, 30000000}, 66, 33, 90000000},
  };
  for (const Case& c : cases) {
    // A new dialog for each case, because the percentage and the bar carry over from one report to
    // the next.
    DesktopDialog shown(std::make_unique<BackupProgressDialog>("A:\\"));
    ProgressDialog& d = *shown.get();
    // Uses the case's own total, so that in the case without one the bar has never been drawn over
    // and must still be the initial 46 cells.
    ASSERT_TRUE(d.Report(ProgressAction::kReading, "X", {c.counters.total, 500, 200}));
    ASSERT_TRUE(d.Report(c.action, "X", c.counters));
    EXPECT_EQ(d.percent_saved(), c.percent) << c.what;
    if (c.filled == SIZE_MAX) {
      EXPECT_EQ(d.bar_text(), Repeat(176, 46)) << c.what;
    } else {
      EXPECT_EQ(d.bar_text(), Repeat(219, c.filled) + Repeat(176, 37 - c.filled)) << c.what;
    }
    EXPECT_EQ(d.shown_second(), c.shown_read) << c.what;
  }
}

TEST_F(ProgressDialogTest, RestoreDialogCountsWhatIsWritten) {
  DesktopDialog shown(std::make_unique<RestoreProgressDialog>(""));
  ProgressDialog& d = *shown.get();
  EXPECT_EQ(d.Size().y, 17);
  d.SetDestinationText("C:\\KIRVA\\");
  // The new destination must reach the screen without waiting for a report.
  EXPECT_EQ(DialogRow(d, 2).substr(2, 23), "Destination : C:\\KIRVA\\");
  ASSERT_TRUE(d.Report(ProgressAction::kDecompressing, std::string(60, 'N'), {2000, 300, 2500}));
  EXPECT_EQ(d.file_text(), std::string(40, 'N'));
  // A name from a damaged set shows its control bytes escaped.
  ASSERT_TRUE(d.Report(ProgressAction::kDecompressing, "\x1b[2J\rX", {2000, 300, 2500}));
  EXPECT_EQ(d.file_text(), "^[[2J^MX");
  EXPECT_EQ(d.action_text(), "Decompressing");
  // The restore's bar follows the third counter, so 2500 written is clamped to the total of 2000
  // while the second counter stays as reported.
  EXPECT_EQ(d.shown_third(), 2000);
  EXPECT_EQ(d.shown_second(), 300);
  EXPECT_EQ(d.bar_text(), Repeat(219, 37));
  EXPECT_EQ(DialogRow(d, 9).substr(2, 48), "         2000 uncompressed bytes to restore.    ");
  EXPECT_EQ(DialogRow(d, 10).substr(2, 45), "          300 compressed bytes read so far.  ");
  EXPECT_EQ(DialogRow(d, 11).substr(2, 49), "         2000 uncompressed bytes written so far. ");
  // Three counters take rows 9 to 11. Row 12 would hold the percentage in the backup dialog.
  EXPECT_EQ(DialogRow(d, 12).find("percent"), std::string::npos);
  EXPECT_NE(DialogRow(d, 13).find("Cancel"), std::string::npos);
}

TEST_F(ProgressDialogTest, CancelByKeyButtonOrCloseStaysCancelled) {
  struct Case {
    const char* what;
    std::function<void(HeadlessBackend&, ProgressDialog&)> input;
  };
  // The click at column 27, row 14 hits the Cancel button, which covers columns 21 to 33 and rows
  // 14 and 15 of the backup dialog.
  const Case cases[] = {
      {"Esc", [](HeadlessBackend& b, ProgressDialog&) { b.PushKey(textui::kbEsc); }},
      {"Enter on the default button", [](HeadlessBackend& b, ProgressDialog&) { b.PushKey(textui::kbEnter); }},
      {"click on Cancel",
       [](HeadlessBackend& b, ProgressDialog& d) { b.PushClick(d.MakeGlobal({27, 14})); }},
      {"close command", [](HeadlessBackend& b, ProgressDialog&) { b.PushEvent(textui::Event::Command(textui::cmClose)); }},
  };
  for (const Case& c : cases) {
    DesktopDialog shown(std::make_unique<BackupProgressDialog>("A:\\"));
    ProgressDialog& d = *shown.get();
    ASSERT_TRUE(d.Report(ProgressAction::kReading, "X", {10, 1, 1})) << c.what;
    c.input(backend, d);
    EXPECT_FALSE(d.Report(ProgressAction::kCompressing, "X", {10, 2, 1})) << c.what;
    // No input is pushed before this report, so false here shows that the cancel lasts.
    EXPECT_FALSE(d.Report(ProgressAction::kReading, "X", {10, 3, 1})) << c.what;
    EXPECT_TRUE(d.cancelled());
  }
  // Other keys do nothing, and the dialog leaves the desktop with its holder.
  {
    DesktopDialog shown(std::make_unique<BackupProgressDialog>("A:\\"));
    backend.PushKey('x');
    EXPECT_TRUE(shown.get()->Report(ProgressAction::kReading, "X", {10, 1, 1}));
    EXPECT_EQ(shown.get()->Owner(), app.GetDesktop());
  }
  EXPECT_EQ(app.Row(10).find("Backup"), std::string::npos);
}

}  // namespace
}  // namespace kirva
