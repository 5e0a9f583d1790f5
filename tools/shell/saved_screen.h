// The caller's text screen as kirvatls keeps it for the single-tool background: rows of 80
// cells of two bytes (character in code page 437, then attribute), as a text screen of 25 or
// 50 rows holds them. A screen image of any other size is no screen (the background is blank).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kirva::shell {

inline constexpr int kSavedScreenColumns = 80;
inline constexpr std::size_t kSavedScreenBufferSize = 8000;  // room for 50 rows

class SavedScreen {
 public:
  SavedScreen() = default;  // no screen: zero rows

  // Takes an image of exactly 25 or 50 rows; anything else gives no screen.
  static SavedScreen FromImage(const std::vector<std::uint8_t>& image);

  int rows() const { return rows_; }
  // Character and attribute of a cell; blank (0x20, 0x07) outside the saved rows.
  std::uint8_t CharAt(int row, int column) const;
  std::uint8_t AttributeAt(int row, int column) const;

 private:
  std::size_t Offset(int row, int column) const;
  bool Holds(int row, int column) const;

  int rows_ = 0;
  std::vector<std::uint8_t> cells_;
};

}  // namespace kirva::shell
