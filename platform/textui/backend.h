// What the program needs of a screen and keyboard: the screen size, raw key and mouse events,
// presenting a composed screen, a millisecond clock, and handing the terminal to a child program.
// Two backends exist: the terminal (ncurses) and the headless one for tests.
#pragma once

#include <cstdint>

#include "platform/textui/event.h"
#include "platform/textui/screen_buffer.h"

namespace textui {

enum class PaletteMode { kColor = 0, kBlackWhite = 1, kMonochrome = 2 };

class Backend {
 public:
  virtual ~Backend() = default;

  // Size the screen has (at least 80 x 25 for the terminal backend).
  virtual Point ScreenSize() const = 0;
  virtual PaletteMode Mode() const = 0;
  // Take the next key or mouse event, waiting at most wait_ms; false when none came. A change of
  // screen size comes as a broadcast cmScreenResized.
  virtual bool PollEvent(Event& event, int wait_ms) = 0;
  // Show the screen; only what changed since the last call needs to be written.
  virtual void Present(const ScreenBuffer& screen) = 0;
  // Milliseconds of a monotonic clock.
  virtual uint64_t NowMs() const = 0;
  // Let time pass without reacting (the clock of the headless backend just moves on).
  virtual void Sleep(int ms) = 0;
  // True once the user can no longer be reached (lost terminal, script ended): every modal run
  // then ends with cmCancel and the program with cmQuit.
  virtual bool Closed() const = 0;
  // Leave the screen to a child program and take it back afterwards; after Resume the whole
  // screen is written again.
  virtual void Suspend() = 0;
  virtual void Resume() = 0;
  // The keyboard's shift state (kbShift, kbCtrlShift, kbAltShift bits) as last known.
  virtual uint8_t ShiftState() const = 0;
  virtual void Beep(int frequency_hz, int duration_ms) = 0;
};

}  // namespace textui
