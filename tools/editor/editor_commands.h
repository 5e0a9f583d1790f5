// Command numbers of the text editor: the editing commands its key tables give, those it handles
// for its owner's menus (cut, copy, paste, undo, find, ...) and the file commands the key tables
// give but the window holding the editor handles (save, save as).
#pragma once

#include <cstdint>

namespace editor {

inline constexpr uint16_t cmCut = 20;
inline constexpr uint16_t cmCopy = 21;
inline constexpr uint16_t cmPaste = 22;
inline constexpr uint16_t cmUndo = 23;
inline constexpr uint16_t cmClear = 24;
inline constexpr uint16_t cmNew = 30;
inline constexpr uint16_t cmOpen = 31;
inline constexpr uint16_t cmSave = 32;
inline constexpr uint16_t cmSaveAs = 33;
inline constexpr uint16_t cmFind = 82;
inline constexpr uint16_t cmReplace = 83;
inline constexpr uint16_t cmSearchAgain = 84;
inline constexpr uint16_t cmBlockExit = 85;   // Ctrl+K X; the editor passes it on to its owner

inline constexpr uint16_t cmCenterLine = 200;
inline constexpr uint16_t cmBottomOfWindow = 201;
inline constexpr uint16_t cmTopOfWindow = 202;
inline constexpr uint16_t cmIndentMode = 203;
inline constexpr uint16_t cmInsertLine = 204;
inline constexpr uint16_t cmJumpLine = 205;
inline constexpr uint16_t cmJumpMark0 = 206;  // 206..215: place markers 0..9
inline constexpr uint16_t cmReformatDocument = 216;
inline constexpr uint16_t cmReformatParagraph = 217;
inline constexpr uint16_t cmRightMargin = 218;
inline constexpr uint16_t cmScrollDown = 219;
inline constexpr uint16_t cmScrollUp = 220;
inline constexpr uint16_t cmSelectWord = 221;
inline constexpr uint16_t cmSetMark0 = 222;   // 222..231: place markers 0..9
inline constexpr uint16_t cmTabSettings = 232;
inline constexpr uint16_t cmTabKey = 233;
inline constexpr uint16_t cmWordWrap = 234;

inline constexpr uint16_t cmCharLeft = 500;
inline constexpr uint16_t cmCharRight = 501;
inline constexpr uint16_t cmWordLeft = 502;
inline constexpr uint16_t cmWordRight = 503;
inline constexpr uint16_t cmLineStart = 504;
inline constexpr uint16_t cmLineEnd = 505;
inline constexpr uint16_t cmLineUp = 506;
inline constexpr uint16_t cmLineDown = 507;
inline constexpr uint16_t cmPageUp = 508;
inline constexpr uint16_t cmPageDown = 509;
inline constexpr uint16_t cmTextStart = 510;
inline constexpr uint16_t cmTextEnd = 511;
inline constexpr uint16_t cmNewLine = 512;
inline constexpr uint16_t cmBackSpace = 513;
inline constexpr uint16_t cmDelChar = 514;
inline constexpr uint16_t cmDelWord = 515;
inline constexpr uint16_t cmDelStart = 516;
inline constexpr uint16_t cmDelEnd = 517;
inline constexpr uint16_t cmDelLine = 518;
inline constexpr uint16_t cmInsMode = 519;
inline constexpr uint16_t cmStartSelect = 520;
inline constexpr uint16_t cmHideSelect = 521;

}  // namespace editor
