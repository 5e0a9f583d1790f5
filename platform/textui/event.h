// Events flowing through the views: keys (BIOS codes), mouse actions, commands and broadcasts.
// A handler that consumes an event clears it (ClearEvent); what is left unhandled travels on.
#pragma once

#include <cstdint>

#include "platform/textui/geometry.h"
#include "platform/textui/keys.h"

namespace textui {

class View;

// Event kinds (bits of Event::what) and masks.
inline constexpr uint16_t evNothing = 0x0000;
inline constexpr uint16_t evMouseDown = 0x0001;
inline constexpr uint16_t evMouseUp = 0x0002;
inline constexpr uint16_t evMouseMove = 0x0004;
inline constexpr uint16_t evMouseAuto = 0x0008;  // repeated while a button is held
inline constexpr uint16_t evKeyDown = 0x0010;
inline constexpr uint16_t evCommand = 0x0100;
inline constexpr uint16_t evBroadcast = 0x0200;
inline constexpr uint16_t evMouse = 0x000F;
inline constexpr uint16_t evKeyboard = 0x0010;
inline constexpr uint16_t evMessage = 0xFF00;

// Mouse buttons.
inline constexpr uint8_t mbLeftButton = 0x01;
inline constexpr uint8_t mbRightButton = 0x02;

struct MouseData {
  Point where;             // screen position (views convert with MakeLocal)
  uint8_t buttons = 0;     // buttons held (for a release: the button released)
  bool double_click = false;
};

struct KeyData {
  KeyCode code = 0;
  uint8_t shift = 0;       // shift state bits (kbShift, kbCtrlShift, kbAltShift)
};

struct MessageData {
  uint16_t command = 0;
  void* info = nullptr;    // a view or data the command is about; never owned
  long value = 0;          // a number carried with the command
};

struct Event {
  uint16_t what = evNothing;
  MouseData mouse;
  KeyData key;
  MessageData message;

  static Event Key(KeyCode code, uint8_t shift = 0) {
    Event e; e.what = evKeyDown; e.key = {code, shift}; return e;
  }
  static Event Command(uint16_t command, void* info = nullptr) {
    Event e; e.what = evCommand; e.message.command = command; e.message.info = info; return e;
  }
  static Event Broadcast(uint16_t command, void* info = nullptr) {
    Event e; e.what = evBroadcast; e.message.command = command; e.message.info = info; return e;
  }
  static Event Mouse(uint16_t what, Point where, uint8_t buttons, bool double_click = false) {
    Event e; e.what = what; e.mouse = {where, buttons, double_click}; return e;
  }
};

}  // namespace textui
