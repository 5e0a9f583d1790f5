#include "tools/editor/gap_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace editor {

GapBuffer::GapBuffer(TextPos size) {
  size = std::min(size, kMaxBufferSize);
  if (size == 0) return;
  data_.reset(new (std::nothrow) uint8_t[size]);
  if (data_ == nullptr) return;
  size_ = size;
  gap_length_ = size;
}

std::string GapBuffer::Text() const {
  std::string text(Before());
  text += After();
  return text;
}

std::string GapBuffer::Slice(TextPos from, TextPos to) const {
  std::string out;
  to = std::min(to, Length());
  if (from >= to) return out;
  out.reserve(to - from);
  for (TextPos p = from; p < to; ++p) out.push_back(static_cast<char>(At(p)));
  return out;
}

TextPos GapBuffer::CountBreaks(TextPos from, TextPos to) const {
  to = std::min(to, Length());
  TextPos n = 0;
  auto count = [&](const uint8_t* a, const uint8_t* b) { n += static_cast<TextPos>(std::count(a, b, 13)); };
  const uint8_t* d = data_.get();
  if (from < gap_) count(d + from, d + std::min(to, gap_));
  // Positions from the gap on lie gap_length_ bytes further in the block: with 8 bytes of text in
  // a block of 32 the gap is 24 long, so with the gap at 3, position 3 is byte 27.
  if (to > gap_) count(d + gap_length_ + std::max(from, gap_), d + gap_length_ + to);
  return n;
}

void GapBuffer::MoveGap(TextPos pos) {
  pos = std::min(pos, Length());
  // Cleared before the early return, so a move to the current position forgets the undo text too.
  undo_length_ = 0;
  if (pos == gap_) return;
  uint8_t* d = data_.get();
  if (pos < gap_) {
    // Source and target overlap when the text to move is longer than the gap, hence memmove.
    std::memmove(d + pos + gap_length_, d + pos, gap_ - pos);
  } else {
    std::memmove(d + gap_, d + gap_ + gap_length_, pos - gap_);
  }
  gap_ = pos;
}

bool GapBuffer::Insert(std::string_view bytes) {
  if (bytes.size() > Room()) return false;
  // Returning here keeps memcpy away from the null block of a size 0 buffer.
  if (bytes.empty()) return true;
  std::memcpy(data_.get() + gap_, bytes.data(), bytes.size());
  breaks_ += static_cast<TextPos>(std::count(bytes.begin(), bytes.end(), '\r'));
  gap_ += static_cast<TextPos>(bytes.size());
  gap_length_ -= static_cast<TextPos>(bytes.size());
  return true;
}

void GapBuffer::DeleteBefore(TextPos count, TextPos forget) {
  count = std::min(count, gap_);
  forget = std::min(forget, count);
  uint8_t* d = data_.get();
  // Counted while the gap still has its old borders, because CountBreaks finds the bytes through
  // them.
  breaks_ -= CountBreaks(gap_ - count, gap_);
  TextPos keep = count - forget;
  // The kept bytes go in front of the undo text, which ends where the text after the gap starts.
  uint8_t* undo_front = d + gap_ + gap_length_ - undo_length_;
  std::memmove(undo_front - keep, d + gap_ - count, keep);
  undo_length_ += keep;
  gap_ -= count;
  gap_length_ += count;
}

void GapBuffer::DeleteAfter(TextPos count) {
  count = std::min(count, Length() - gap_);
  breaks_ -= CountBreaks(gap_, gap_ + count);
  // The bytes stay where they are: they join the end of the gap, after the undo text.
  gap_length_ += count;
  undo_length_ += count;
}

void GapBuffer::Drop(TextPos from, TextPos to) {
  to = std::min(to, Length());
  if (from >= to) return;
  uint8_t* d = data_.get();
  breaks_ -= CountBreaks(from, to);
  if (from < gap_) {
    // The part before the gap: the text between it and the gap closes up.
    const TextPos end = std::min(to, gap_);
    std::memmove(d + from, d + end, gap_ - end);
    const TextPos n = end - from;
    gap_ -= n;
    gap_length_ += n;
    to -= n;
    from = gap_;
  }
  if (to > gap_) {
    // The part after the gap: the undo text and the text up to `from` move up over it.
    const TextPos n = to - from;
    const TextPos front = gap_ + gap_length_ - undo_length_;
    std::memmove(d + front + n, d + front, undo_length_ + (from - gap_));
    gap_length_ += n;
  }
}

// The undo text already lies directly before the text after the gap, so shortening the gap takes
// it in without copying. The gap position stays put.
void GapBuffer::RestoreUndo() {
  breaks_ += static_cast<TextPos>(std::count(UndoText().begin(), UndoText().end(), '\r'));
  gap_length_ -= undo_length_;
  undo_length_ = 0;
}

bool GapBuffer::Assign(std::string_view text) {
  gap_ = 0;
  gap_length_ = size_;
  undo_length_ = 0;
  breaks_ = 0;
  return Insert(text);
}

}  // namespace editor
