/*
 * Plays a queue of scripted events back through PollEvent and keeps a copy of the last presented
 * screen for inspection. The Push methods and Resize append to the same queue, so events arrive in
 * the order they were scripted.
 */
#include "platform/textui/headless_backend.h"

#include "platform/textui/commands.h"

namespace textui {

HeadlessBackend::HeadlessBackend(int width, int height, PaletteMode mode)
    : width_(width), height_(height), mode_(mode), screen_(width, height) {}

void HeadlessBackend::PushKey(KeyCode code, uint8_t shift) {
  script_.push_back(Event::Key(code, shift));
}

void HeadlessBackend::PushText(std::string_view text) {
  for (char c : text) PushKey(CharCode(static_cast<uint8_t>(c)));
}

void HeadlessBackend::PushMouse(uint16_t what, Point where, uint8_t buttons, bool dbl) {
  script_.push_back(Event::Mouse(what, where, buttons, dbl));
}

void HeadlessBackend::PushClick(Point where, uint8_t buttons) {
  PushMouse(evMouseDown, where, buttons);
  PushMouse(evMouseUp, where, buttons);
}

void HeadlessBackend::Resize(int width, int height) {
  // ScreenSize reports the new size at once, while the broadcast waits behind events already
  // queued.
  width_ = width;
  height_ = height;
  script_.push_back(Event::Broadcast(cmScreenResized));
}

bool HeadlessBackend::PollEvent(Event& event, int) {
  if (closed_) return false;
  // The hook runs before the second check, so an event it pushes is returned by this same poll.
  if (script_.empty() && idle_hook_) idle_hook_();
  if (script_.empty()) {
    // Only consecutive empty polls count; a delivered event resets the counter.
    if (++empty_polls_ >= empty_poll_limit_) closed_ = true;
    return false;
  }
  empty_polls_ = 0;
  event = script_.front();
  script_.pop_front();
  return true;
}

void HeadlessBackend::Present(const ScreenBuffer& screen) {
  screen_ = screen;
  ++presents_;
}

std::string_view HeadlessBackend::RowText(int y) const {
  // The returned view points into row_text_ and is valid until the next call.
  row_text_ = screen_.Text(y);
  return row_text_;
}

}  // namespace textui
