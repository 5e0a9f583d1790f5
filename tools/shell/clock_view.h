// The title-line clock: 11 columns showing the time of day in 12-hour form, drawn in
// application palette entry 137. `Update` is called from the application's idle call and
// redraws only when the time differs from the one last shown: in practice once a second, and
// also after exactly a minute without idle calls, when the seconds alone would look unchanged.
#pragma once

#include <functional>

#include "common/day_number.h"
#include "platform/textui/view.h"

namespace kirva::shell {

class ClockView : public textui::View {
 public:
  ClockView(const textui::Rect& bounds, std::function<TimeOfDay()> now);

  void Draw() override;
  textui::Palette GetPalette() const override;
  void Update();

 private:
  std::function<TimeOfDay()> now_;
  TimeOfDay shown_;
};

}  // namespace kirva::shell
