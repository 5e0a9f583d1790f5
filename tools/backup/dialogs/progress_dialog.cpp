/*
 * Shows a running backup or restore and lets the user stop it between two reports. The stored
 * texts and counters are the single source for the screen: Report changes them, StoreRecord copies
 * them into the text lines, and PumpEvents then handles waiting input, which may set cancelled_
 * through HandleEvent. The two subclasses differ only in the Layout they pass up. PumpEvents runs
 * only from Report, so a Cancel takes effect at the engine's next report, and an engine that
 * reports rarely reacts late. DesktopDialog ties the dialog's time on the desktop to a scope.
 */
#include "tools/backup/dialogs/progress_dialog.h"

#include "common/length_text.h"
#include "platform/textui/button.h"
#include "platform/textui/commands.h"
#include "platform/textui/desktop.h"
#include "platform/textui/program.h"
#include "tools/backup/set_format/shown_name.h"

namespace kirva {
namespace {

using textui::Rect;

constexpr int kTextLeft = 2;
constexpr int kTextRight = kProgressDialogWidth - 1;  // up to the right border
constexpr int kRulerLeft = 13;
constexpr int kFirstCounterRow = 9;
constexpr size_t kMaxFileText = 40;
constexpr int kCancelWidth = 13;
// Enough for any burst of input between two buffers; the rest waits for the next report.
constexpr int kMaxEventsPerPump = 64;

// The counter panel: the area behind the counter lines.
class CounterPanel : public textui::View {
 public:
  explicit CounterPanel(const Rect& bounds) : View(bounds) {}
  void Draw() override { WriteChar(0, 0, ' ', GetColor(1), Size().x * Size().y); }
  textui::Palette GetPalette() const override { return "\x06"; }
};

}  // namespace

ProgressDialog::ProgressDialog(const Layout& layout, std::string destination)
    : Dialog(Rect(0, 0, kProgressDialogWidth, layout.height), layout.title),
      progress_is_second_(layout.progress_is_second),
      shows_percent_saved_(layout.shows_percent_saved),
      destination_(std::move(destination)),
      bar_(kInitialBarLength, static_cast<char>(kBarEmpty)) {
  help_ctx_ = kProgressHelpContext;
  auto line = [this](int row, const char* format) {
    return Insert(std::make_unique<textui::ParamText>(Rect(kTextLeft, row, kTextRight, row + 1), format));
  };
  destination_line_ = line(2, "Destination : %-37s");
  file_line_ = line(3, "File        : %-37s");
  action_line_ = line(4, "Action      : %-37s");
  bar_line_ = line(6, "Progress    : %-37s");
  Insert(std::make_unique<textui::StaticText>(Rect(kRulerLeft, 7, kTextRight, 8),
                                              "0                 50                100%"));
  const int rows = static_cast<int>(layout.counter_formats.size());
  // The panel goes in before the counter lines that share its rows, and so lies behind them. It is
  // as many rows high as the layout has formats.
  Insert(std::make_unique<CounterPanel>(
      Rect(1, kFirstCounterRow, kProgressDialogWidth - 1, kFirstCounterRow + rows)));
  for (int i = 0; i < rows; ++i) {
    counter_lines_.push_back(line(kFirstCounterRow + i, layout.counter_formats[i].c_str()));
  }
  const int left = (kProgressDialogWidth - kCancelWidth) / 2;
  // The bottom border is row height - 1. With a height of 18 the button takes rows 14 and 15, and
  // row 16 stays between it and the border.
  const int top = layout.height - 1 - 3;
  Insert(std::make_unique<textui::Button>(Rect(left, top, left + kCancelWidth, top + 2), "Cancel",
                                          textui::cmCancel, textui::bfDefault));
  // Fills the lines at once, so that the destination and the empty bar are there before the first
  // report.
  StoreRecord();
}

void ProgressDialog::SetDestinationText(std::string destination) {
  destination_ = std::move(destination);
  StoreRecord();
}

// The order of values must match the order of a layout's counter_formats, and a layout may have at
// most four of them, because the loop indexes values by line. With three formats percent_saved_ is
// stored but not shown.
void ProgressDialog::StoreRecord() {
  destination_line_->SetParams({destination_});
  file_line_->SetParams({file_});
  action_line_->SetParams({action_});
  bar_line_->SetParams({bar_});
  const long values[] = {shown_.total, shown_.second, shown_.third, percent_saved_};
  for (size_t i = 0; i < counter_lines_.size(); ++i) counter_lines_[i]->SetParams({values[i]});
}

bool ProgressDialog::Report(ProgressAction action, std::string_view item,
                            const ProgressCounters& counters) {
  action_ = std::string(ProgressActionName(action));
  // Control bytes are escaped first and the text is cut afterwards, so the limit counts the
  // characters shown, not those of the raw name.
  file_ = CutText(ShownName(item), kMaxFileText);
  shown_ = counters;
  // The backup's figure: uncompressed read against compressed written, after each read and
  // each file. Wide arithmetic, so that large sets do not overflow into nonsense.
  if (shows_percent_saved_ &&
      (action == ProgressAction::kReading || action == ProgressAction::kDone)) {
    const int64_t read = counters.second;
    percent_saved_ = read == 0 ? 0 : static_cast<int32_t>((read - counters.third) * 100 / read);
  }
  // Without a positive total there is nothing to divide by: the bar keeps its last state and the
  // counters are shown unclamped.
  if (counters.total > 0) {
    int32_t& count = progress_is_second_ ? shown_.second : shown_.third;
    // Only the shown copy is clamped. The percentage above uses the reported counters: 1500 read
    // of 1000 with 300 written shows 1000 read, but 80 percent saved.
    if (count > counters.total) count = counters.total;
    const int64_t done = count < 0 ? 0 : count;
    // Rounds down twice, first to whole percent, then to cells: 500 of 1000 is 50 percent, and 50
    // * 37 / 100 gives 18 cells. The last cell fills only at 100 percent, since 99 percent gives
    // 36.
    const int filled = static_cast<int>(done * 100 / counters.total * kProgressBarCells / 100);
    bar_.assign(static_cast<size_t>(filled), static_cast<char>(kBarFilled));
    bar_.append(static_cast<size_t>(kProgressBarCells - filled), static_cast<char>(kBarEmpty));
  }
  StoreRecord();
  PumpEvents();
  return !cancelled_;
}

void ProgressDialog::PumpEvents() {
  textui::Program* program = textui::Program::Instance();
  if (program == nullptr) return;
  // With a zero wait an empty queue does not hold up the engine. The setting belongs to the whole
  // program, so it is put back after the loop.
  const int wait = program->idle_wait_ms_;
  program->idle_wait_ms_ = 0;
  for (int n = 0; n < kMaxEventsPerPump; ++n) {
    textui::Event e;
    program->GetEvent(e);  // with nothing pending this gives the idle time
    if (e.what == textui::evNothing) break;
    HandleEvent(e);
  }
  program->idle_wait_ms_ = wait;
}

void ProgressDialog::HandleEvent(textui::Event& e) {
  // Cancel and close end the run, not the dialog: the engine removes it when it goes.
  if (e.what == textui::evCommand &&
      (e.message.command == textui::cmCancel || e.message.command == textui::cmClose)) {
    // Nothing resets this flag, which is why each later report returns false even without new
    // input.
    cancelled_ = true;
    ClearEvent(e);
    return;
  }
  Dialog::HandleEvent(e);
}

BackupProgressDialog::BackupProgressDialog(std::string destination)
    : ProgressDialog(Layout{"Backup",
                            18,
                            {"%13d uncompressed bytes to backup.",
                             "%13d uncompressed bytes read so far.",
                             "%13d compressed bytes written so far.",
                             "%13d percent saved by compressing."},
                            true,
                            true},
                     std::move(destination)) {}

// The total counts uncompressed bytes, so the bar has to follow the uncompressed counter. That is
// the third one here and the second one in the backup.
RestoreProgressDialog::RestoreProgressDialog(std::string destination)
    : ProgressDialog(Layout{"Restore",
                            17,
                            {"%13d uncompressed bytes to restore.",
                             "%13d compressed bytes read so far.",
                             "%13d uncompressed bytes written so far."},
                            false,
                            false},
                     std::move(destination)) {}

// The raw pointer is taken before ownership moves to the desktop or to held_, and get() serves
// both cases.
DesktopDialog::DesktopDialog(std::unique_ptr<ProgressDialog> dialog) {
  dialog_ = dialog.get();
  textui::Program* program = textui::Program::Instance();
  textui::Desktop* desktop = program != nullptr ? program->GetDesktop() : nullptr;
  if (desktop == nullptr) {
    held_ = std::move(dialog);
    return;
  }
  const textui::Point area = desktop->Size();
  const textui::Point size = dialog->Size();
  dialog->MoveTo((area.x - size.x) / 2, (area.y - size.y) / 2);
  desktop->Insert(std::move(dialog));
}

DesktopDialog::~DesktopDialog() {
  // A held dialog is freed by held_ itself. Otherwise the owner is asked for at this moment, so a
  // dialog that no longer has one is left alone.
  if (held_ != nullptr || dialog_ == nullptr) return;
  if (textui::Group* owner = dialog_->Owner()) owner->Remove(dialog_);  // freed as it returns
}

}  // namespace kirva
