// The editor's text store: one block of a fixed size (at most 65519 bytes) holding the text with
// a gap at the edit position. Text before the gap sits at the start of the block, the rest at its
// end. The block also keeps the bytes last deleted next to the gap (the undo text), so that an
// insertion fits only while text, undo text and the new bytes together stay within the block.
// The count of line breaks (carriage returns) is kept up to date with every change.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace editor {

using TextPos = uint32_t;

inline constexpr TextPos kMaxBufferSize = 65519;

class GapBuffer {
 public:
  // An allocation that fails (or a size of 0) leaves a buffer of size 0 that holds nothing.
  explicit GapBuffer(TextPos size);
  GapBuffer(const GapBuffer&) = delete;
  GapBuffer& operator=(const GapBuffer&) = delete;

  TextPos Size() const { return size_; }
  TextPos Length() const { return size_ - gap_length_; }
  TextPos Gap() const { return gap_; }
  // Number of carriage returns in the text.
  TextPos BreakCount() const { return breaks_; }

  // The byte at a position (0 past the end of the text).
  uint8_t At(TextPos pos) const {
    if (pos < gap_) return data_[pos];
    pos += gap_length_;
    return pos < size_ ? data_[pos] : 0;
  }
  std::string_view Before() const { return {reinterpret_cast<const char*>(data_.get()), gap_}; }
  std::string_view After() const {
    return {reinterpret_cast<const char*>(data_.get()) + gap_ + gap_length_, size_ - gap_ - gap_length_};
  }
  std::string Text() const;
  std::string Slice(TextPos from, TextPos to) const;
  // Carriage returns in [from, to).
  TextPos CountBreaks(TextPos from, TextPos to) const;

  // Undo text: the `UndoLength()` bytes last deleted at the gap, in text order.
  TextPos UndoLength() const { return undo_length_; }
  std::string_view UndoText() const {
    return {reinterpret_cast<const char*>(data_.get()) + gap_ + gap_length_ - undo_length_, undo_length_};
  }
  void ForgetUndo() { undo_length_ = 0; }
  // Puts the undo text back into the text after the gap.
  void RestoreUndo();

  // Moves the gap to `pos` (the undo text is forgotten when the gap moves).
  void MoveGap(TextPos pos);
  // Room for an insertion with the undo text kept.
  TextPos Room() const { return gap_length_ - undo_length_; }
  // Inserts at the gap; false (nothing changed) when it does not fit.
  bool Insert(std::string_view bytes);
  // Deletes `count` bytes before or after the gap, keeping them with the undo text.
  // Of the bytes before the gap, the last `forget` are dropped rather than kept (they are the
  // ones inserted since the undo text was started).
  void DeleteBefore(TextPos count, TextPos forget = 0);
  void DeleteAfter(TextPos count);
  // Removes [from, to) wherever it lies, keeping neither the bytes nor moving the edit position:
  // the gap stays at the same text (shifted back by what went before it) and the undo text
  // stays as it was.
  void Drop(TextPos from, TextPos to);
  // Replaces the whole text; false (text emptied) when it does not fit.
  bool Assign(std::string_view text);

 private:
  std::unique_ptr<uint8_t[]> data_;
  TextPos size_ = 0;
  TextPos gap_ = 0;
  TextPos gap_length_ = 0;
  TextPos undo_length_ = 0;
  TextPos breaks_ = 0;
};

}  // namespace editor
