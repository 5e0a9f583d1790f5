// A view: a rectangle of the screen that draws itself and handles events. Views live in groups
// (their owner); the owner frees them. Colours are palette indices mapped through the palettes
// of the view and its owners up to the program's application palette.
//
// Writing a view: derive, override Draw() (use WriteLine/WriteStr/WriteChar with DrawBuffer and
// GetColor), HandleEvent() (call the base first, ClearEvent(e) what you consume) and
// GetPalette() (a string of indices into the owner's palette, or empty to pass through).
// DrawView() asks for a redraw; the program repaints the screen before it waits for input.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/textui/draw_buffer.h"
#include "platform/textui/event.h"
#include "platform/textui/geometry.h"

namespace textui {

class Group;
class Program;

// State bits.
inline constexpr uint16_t sfVisible = 0x0001;
inline constexpr uint16_t sfCursorVis = 0x0002;
inline constexpr uint16_t sfCursorIns = 0x0004;  // block cursor
inline constexpr uint16_t sfShadow = 0x0008;
inline constexpr uint16_t sfActive = 0x0010;
inline constexpr uint16_t sfSelected = 0x0020;
inline constexpr uint16_t sfFocused = 0x0040;
inline constexpr uint16_t sfDragging = 0x0080;
inline constexpr uint16_t sfDisabled = 0x0100;
inline constexpr uint16_t sfModal = 0x0200;

// Option bits.
inline constexpr uint16_t ofSelectable = 0x0001;
inline constexpr uint16_t ofTopSelect = 0x0002;   // selecting brings it to the front
inline constexpr uint16_t ofFirstClick = 0x0004;  // the click that selects also acts
inline constexpr uint16_t ofFramed = 0x0008;
inline constexpr uint16_t ofPreProcess = 0x0010;  // sees focused events before the current view
inline constexpr uint16_t ofPostProcess = 0x0020; // and after it
inline constexpr uint16_t ofTileable = 0x0080;
inline constexpr uint16_t ofCenterX = 0x0100;
inline constexpr uint16_t ofCenterY = 0x0200;
inline constexpr uint16_t ofCentered = 0x0300;
inline constexpr uint16_t ofValidate = 0x0400;

// Grow modes: which edges follow the owner's lower-right corner when it moves.
inline constexpr uint8_t gfGrowLoX = 0x01;
inline constexpr uint8_t gfGrowLoY = 0x02;
inline constexpr uint8_t gfGrowHiX = 0x04;
inline constexpr uint8_t gfGrowHiY = 0x08;
inline constexpr uint8_t gfGrowAll = 0x0F;
inline constexpr uint8_t gfGrowRel = 0x10;        // keep the proportions instead

// Drag modes.
inline constexpr uint8_t dmDragMove = 0x01;
inline constexpr uint8_t dmDragGrow = 0x02;
inline constexpr uint8_t dmLimitLoX = 0x10;
inline constexpr uint8_t dmLimitLoY = 0x20;
inline constexpr uint8_t dmLimitHiX = 0x40;
inline constexpr uint8_t dmLimitHiY = 0x80;
inline constexpr uint8_t dmLimitAll = 0xF0;

inline constexpr uint16_t hcNoContext = 0;
inline constexpr uint16_t hcDragging = 1;

// A palette: byte i-1 is what colour index i becomes in the owner (or, for the program, the
// text attribute).
using Palette = std::string_view;

void ClearEvent(Event& e);

class View {
 public:
  explicit View(const Rect& bounds);
  virtual ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // Drawing and events.
  virtual void Draw();
  virtual void HandleEvent(Event& event);
  virtual Palette GetPalette() const { return {}; }
  virtual void SetState(uint16_t state, bool enable);
  // May the view end or close with this command? Windows ask before closing, dialogs before
  // a modal run ends.
  virtual bool Valid(uint16_t command) { (void)command; return true; }
  virtual uint16_t GetHelpCtx() const;
  // Runs the view modally until EndModal; returns the ending command. Plain views return
  // cmCancel at once.
  virtual uint16_t Execute();
  virtual void EndModal(uint16_t command);

  // Geometry.
  virtual void ChangeBounds(const Rect& bounds);
  virtual void SizeLimits(Point& min, Point& max) const;
  virtual void CalcBounds(Rect& bounds, Point delta) const;
  void Locate(Rect bounds);      // moves and resizes within the size limits
  void MoveTo(int x, int y);
  void GrowTo(int x, int y);
  Rect GetBounds() const { return {origin_, origin_ + size_}; }
  Rect GetExtent() const { return {0, 0, size_.x, size_.y}; }
  Point Origin() const { return origin_; }
  Point Size() const { return size_; }
  Point MakeGlobal(Point p) const;
  Point MakeLocal(Point p) const;
  bool MouseInView(Point screen_point) const;
  bool ContainsMouse(const Event& e) const;

  // Interaction with the pointer and keyboard while the view tracks something itself.
  bool MouseEvent(Event& e, uint16_t mask);   // next event of mask; false at button release
  void DragView(Event& e, uint8_t mode, Rect limits, Point min, Point max);

  // State.
  void Show() { if (!(state_ & sfVisible)) SetState(sfVisible, true); }
  void Hide() { if (state_ & sfVisible) SetState(sfVisible, false); }
  bool GetState(uint16_t mask) const { return (state_ & mask) == mask; }
  uint16_t State() const { return state_; }
  void Select();
  void Focus() { Select(); }
  void MakeFirst();              // brings the view to the front of its owner
  void SetCursor(int x, int y) { cursor_ = {x, y}; DrawView(); }
  void ShowCursor() { SetState(sfCursorVis, true); }
  void HideCursor() { SetState(sfCursorVis, false); }
  void BlockCursor() { SetState(sfCursorIns, true); }
  void NormalCursor() { SetState(sfCursorIns, false); }
  Point Cursor() const { return cursor_; }

  // Drawing helpers, in view coordinates; they write only while the program paints.
  void DrawView();               // asks for the screen to be repainted
  void WriteLine(int x, int y, int w, int h, const DrawBuffer& b);
  void WriteBuf(int x, int y, int w, const DrawBuffer& b) { WriteLine(x, y, w, 1, b); }
  void WriteChar(int x, int y, uint8_t ch, uint8_t color, int count);
  void WriteStr(int x, int y, std::string_view text, uint8_t color);
  // Palette index -> attribute; a pair maps both bytes. Index 0 or past a palette's end gives
  // the error attribute 0xCF.
  uint8_t GetColor(uint8_t index) const;
  ColorPair GetColorPair(uint16_t pair) const;

  // Events and commands through the program.
  virtual void GetEvent(Event& e);
  void PutEvent(const Event& e);
  void ClearEvent(Event& e) { textui::ClearEvent(e); e.message.info = this; }
  static bool CommandEnabled(uint16_t command);
  static void EnableCommand(uint16_t command);
  static void DisableCommand(uint16_t command);

  Group* Owner() const { return owner_; }
  Program* TheProgram() const;

  uint16_t options_ = 0;
  uint16_t event_mask_ = evMouseDown | evKeyDown | evCommand | evBroadcast;
  uint8_t grow_mode_ = 0;
  uint8_t drag_mode_ = dmLimitLoY;
  uint16_t help_ctx_ = hcNoContext;

 protected:
  friend class Group;
  Point origin_;
  Point size_;
  Point cursor_;
  uint16_t state_ = sfVisible;
  Group* owner_ = nullptr;
};

// Sends an event to a view at once; returns the info of the event when a view consumed it
// (ClearEvent leaves the consuming view there), else null.
void* Message(View* receiver, uint16_t what, uint16_t command, void* info);

}  // namespace textui
