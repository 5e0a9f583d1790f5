/*
 * Masks the text part of a Note record in place, looking up the key again on each ScrambleNote
 * call.
 */
#include "convert/storage/data_set/note_scramble.h"

#include <cstdlib>

#include "convert/storage/data_set/record_layouts.h"

namespace kirva::storage {

std::string NoteScrambleKey() {
  const char* value = std::getenv("KIRVA_NOTE_KEY");
  if (value != nullptr && std::string_view(value).size() == kNoteKeyLength) return value;
  return std::string(kDefaultNoteKey);
}

void ScrambleNoteText(std::span<std::uint8_t> text, std::string_view key) {
  if (key.empty()) return;
  for (std::size_t i = 1; i <= text.size(); ++i) {
    // With 63 characters the first text byte takes key[1] and the 63rd wraps to key[0].
    auto mask = static_cast<std::uint8_t>(~static_cast<std::uint8_t>(key[i % key.size()]));
    text[i - 1] ^= mask;
  }
}

void ScrambleNote(std::span<std::uint8_t> note_record) {
  // A record under 548 bytes stays untouched, since a subspan past its end is undefined.
  if (note_record.size() < static_cast<std::size_t>(note::kTextOffset + note::kTextSize)) return;
  ScrambleNoteText(note_record.subspan(note::kTextOffset, note::kTextSize), NoteScrambleKey());
}

}  // namespace kirva::storage
