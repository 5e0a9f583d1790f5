// A backend without a terminal, for tests: a screen of any size, scripted key and mouse events,
// a clock that moves only when told (or by Sleep), and the last presented screen readable cell
// by cell. When the script is used up and the idle hook adds nothing, the backend counts as
// closed after a number of empty polls, so that a forgotten modal run ends instead of hanging.
#pragma once

#include <deque>
#include <functional>
#include <string_view>

#include "platform/textui/backend.h"

namespace textui {

class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(int width = 80, int height = 25,
                           PaletteMode mode = PaletteMode::kColor);

  // Script.
  void PushKey(KeyCode code, uint8_t shift = 0);
  void PushText(std::string_view text);           // plain characters, one key each
  void PushMouse(uint16_t what, Point where, uint8_t buttons = mbLeftButton, bool dbl = false);
  void PushClick(Point where, uint8_t buttons = mbLeftButton);  // press and release
  void PushEvent(const Event& e) { script_.push_back(e); }
  void Resize(int width, int height);             // a resize event follows
  void SetShiftState(uint8_t s) { shift_ = s; }
  // Called when a poll finds the script empty; it may push more events.
  void SetIdleHook(std::function<void()> hook) { idle_hook_ = std::move(hook); }
  void AdvanceClock(uint64_t ms) { now_ms_ += ms; }
  void SetEmptyPollLimit(int n) { empty_poll_limit_ = n; }
  void Close() { closed_ = true; }
  size_t Pending() const { return script_.size(); }

  // What was presented last.
  const ScreenBuffer& Screen() const { return screen_; }
  std::string_view RowText(int y) const;          // characters of row y
  int PresentCount() const { return presents_; }
  int SuspendCount() const { return suspends_; }
  int BeepCount() const { return beeps_; }

  Point ScreenSize() const override { return {width_, height_}; }
  PaletteMode Mode() const override { return mode_; }
  bool PollEvent(Event& event, int wait_ms) override;
  void Present(const ScreenBuffer& screen) override;
  uint64_t NowMs() const override { return now_ms_; }
  void Sleep(int ms) override { now_ms_ += static_cast<uint64_t>(ms > 0 ? ms : 0); }
  bool Closed() const override { return closed_; }
  void Suspend() override { ++suspends_; }
  void Resume() override {}
  uint8_t ShiftState() const override { return shift_; }
  void Beep(int, int) override { ++beeps_; }

 private:
  int width_;
  int height_;
  PaletteMode mode_;
  std::deque<Event> script_;
  std::function<void()> idle_hook_;
  ScreenBuffer screen_;
  mutable std::string row_text_;
  uint64_t now_ms_ = 0;
  uint8_t shift_ = 0;
  int empty_polls_ = 0;
  int empty_poll_limit_ = 200;
  bool closed_ = false;
  int presents_ = 0;
  int suspends_ = 0;
  int beeps_ = 0;
};

}  // namespace textui
