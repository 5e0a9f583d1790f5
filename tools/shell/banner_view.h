// The blackout screen's banner: light shade over the whole view in the desktop's colour, and
// the block-letter logo on it, its dark runs in the blackout dialog's highlight colour; double
// height on screens of 26 rows and more.
#pragma once

#include "platform/textui/view.h"

namespace kirva::shell {

class BannerView : public textui::View {
 public:
  explicit BannerView(const textui::Rect& bounds);
  void Draw() override;
};

}  // namespace kirva::shell
