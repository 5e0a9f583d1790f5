/*
 * Supplies the menu bar and the status line as plain tables of labels, key codes, command numbers
 * and help contexts. The status table is built per help context: most sets put their own visible
 * keys first and then add the shared unlabelled ones. Whether a single tool or the full desktop is
 * running changes only what Esc says and sends. Commands named here go on to the event filter,
 * which settles what a quit request does.
 */
#include "tools/shell/frame_tables.h"

#include "tools/shell/commands.h"

namespace kirva::shell {
namespace {

// A row with no text, key or command serves as the dividing line between menu groups.
MenuItemRow Separator() { return {"", "", 0, 0, 0}; }

// Takes code numbers because these characters, such as the arrows 24 to 27, have no plain spelling
// in source text; each code becomes one byte.
std::string Cp437(std::initializer_list<int> codes) {
  std::string text;
  for (int c : codes) text += static_cast<char>(c);
  return text;
}

std::vector<StatusKeyRow> WithCommonKeys(std::vector<StatusKeyRow> keys) {
  // The shared rows come from a temporary list, so moving them out harms no other table.
  for (StatusKeyRow& k : CommonStatusKeys()) keys.push_back(std::move(k));
  return keys;
}

}  // namespace

// Tildes mark the highlighted letter of a label. Exit sends kQuit directly, while Alt+F4 in the
// status tables sends kQuitRequest, which the event filter judges by mode.
std::vector<MenuRow> MenuBarTable() {
  return {
      {" ~F~ile ",
       {
           {"~B~ackup", "", 0, cmd::kBackup, hc::kBackupRestore},
           {"~R~estore", "", 0, cmd::kRestore, hc::kBackupRestore},
           Separator(),
           {"E~x~it", "Alt+F4", key::kAltF4, cmd::kQuit, hc::kExit},
       }},
      {" ~T~ools ",
       {
           {"~M~ath calculator", "Ctrl+M", key::kCtrlM, cmd::kCalculator, hc::kCalculator},
           {"~N~ote pad", "Ctrl+N", key::kCtrlN, cmd::kNotepad, hc::kNotepad},
           {"Ca~l~endar", "Ctrl+L", key::kCtrlL, cmd::kCalendar, hc::kCalendar},
           Separator(),
           {"~R~un DOS command...", "", 0, cmd::kRunDosCommand, hc::kRunDosCommand},
           {"~D~OS shell         ", "Ctrl+D", key::kCtrlD, cmd::kDosShell, hc::kDosShell},
           Separator(),
           {"~B~lackout screen", "F4", key::kF4, cmd::kBlackout, hc::kBlackout},
       }},
      {" ~H~elp ",
       {
           {"~G~eneral help", "F1", key::kF1, cmd::kGeneralHelp, hc::kGeneralHelp},
           {"~U~sing help", "", 0, cmd::kUsingHelp, hc::kUsingHelpItem},
       }},
  };
}

// The empty labels keep these keys working without taking room on the status line.
std::vector<StatusKeyRow> CommonStatusKeys() {
  return {
      {"", key::kAltQ, cmd::kQuitRequest},  {"", key::kAltF4, cmd::kQuitRequest},
      {"", key::kCtrlQ, cmd::kQuitRequest}, {"", key::kF5, cmd::kZoom},
      {"", key::kCtrlF5, cmd::kResize},     {"", key::kF6, cmd::kNext},
      {"", key::kF1, cmd::kGeneralHelp},
  };
}

std::vector<StatusDefRow> StatusLineTable(bool single_tool) {
  const std::string arrows = Cp437({27, 24, 25, 26});
  std::vector<StatusDefRow> defs;
  // Only this set leaves out the shared keys, and its rows carry key code 0, so it binds no key
  // while a window is being moved or resized.
  defs.push_back({hc::kDragging, hc::kDragging,
                  {
                      {"~" + arrows + "~ Move", 0, cmd::kCancel},
                      {"~Shift+" + arrows + "~ Resize", 0, cmd::kCancel},
                      {"~" + Cp437({17, 196, 217}) + "~ Done", 0, cmd::kCancel},
                      {"~Esc~ Cancel", 0, cmd::kCancel},
                  }});
  // Here F4 becomes kCancel before the event filter sees it; as a plain key the filter would
  // answer it with kOpenBlackout.
  defs.push_back({hc::kBlackout, hc::kBlackout, WithCommonKeys({{"~F4~ Resume", key::kF4, cmd::kCancel}})});
  defs.push_back({hc::kPasswordDialog, hc::kPasswordDialog,
                  WithCommonKeys({{"~ENTER~ to accept", key::kEnter, cmd::kOk},
                                  {"~ESC~ to cancel", key::kEsc, cmd::kCancel}})});
  // F5 appears twice, once labelled here and once among the shared keys; both rows send kZoom, so
  // they agree.
  defs.push_back({hc::kUsingHelp, hc::kUsingHelp,
                  WithCommonKeys({{"~Alt+F1~ Previous topic", key::kAltF1, cmd::kPreviousTopic},
                                  {"~Alt+T~ Topic List", key::kAltT, cmd::kTopicList},
                                  {"~Alt+P~ Print", key::kAltP, cmd::kPrintHelp},
                                  {"~Esc~ Close Help", 0, cmd::kCancel},
                                  {"~F5~ Zoom", key::kF5, cmd::kZoom}})});
  // In a single tool Esc sends kCancel (11), on the full desktop kClose (4); the label changes
  // with it.
  StatusKeyRow escape = single_tool ? StatusKeyRow{"~ESC~ Exit to main program", key::kEsc, cmd::kCancel}
                                     : StatusKeyRow{"~ESC~ Close", key::kEsc, cmd::kClose};
  const StatusKeyRow help{"~F1~ Help", key::kF1, cmd::kGeneralHelp};
  // In the notepad Ctrl+Q is the editor's prefix key (find, replace, place markers, ...), so it
  // is no quit key there; Alt+Q and Alt+F4 still are.
  std::vector<StatusKeyRow> notepad_keys = WithCommonKeys({help, escape});
  // Removes the row by key code, since kQuitRequest is also the command of the two quit keys that
  // stay.
  std::erase_if(notepad_keys, [](const StatusKeyRow& k) { return k.key_code == key::kCtrlQ; });
  defs.push_back({hc::kNotepad, hc::kNotepad, std::move(notepad_keys)});
  // This range includes the contexts above, so it stays last: a lookup that takes the first match
  // would otherwise never reach their sets.
  defs.push_back({0, 65535, WithCommonKeys({help, escape})});
  return defs;
}

}  // namespace kirva::shell
