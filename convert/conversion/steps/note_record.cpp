#include "convert/conversion/steps/note_record.h"

#include <algorithm>

#include "convert/storage/data_set/note_scramble.h"
#include "convert/storage/data_set/record_layouts.h"

namespace kirva::conversion {
namespace {

using storage::note::kEndOfText;
using storage::note::kTextOffset;
using storage::note::kTextSize;

std::int32_t StoreNote(ConversionRun& run, std::string_view characters, bool close_with_end_mark) {
  if (characters.empty()) return 0;
  std::span<std::uint8_t> note(run.version2_buffer.data(),
                               static_cast<std::size_t>(storage::TypeInfo(storage::kNote).length));
  run.version2_buffer.fill(0);
  storage::StartRecord(note, storage::kNote, run.conversion_date);
  const std::size_t length = std::min<std::size_t>(characters.size(), kTextSize);
  std::copy_n(characters.begin(), length, note.begin() + kTextOffset);
  // Version-1 notes end in the end-of-text mark, which then stands where it stood. A note
  // without one gets the mark behind its last character, so that no character is lost.
  if (close_with_end_mark) {
    const bool ends_in_mark = static_cast<std::uint8_t>(characters[length - 1]) == kEndOfText;
    note[kTextOffset + (ends_in_mark || length == kTextSize ? length - 1 : length)] = kEndOfText;
  }
  storage::ScrambleNote(note);
  if (!run.data_set.DsStore(note, storage::kNote)) return 0;
  return Get(note, storage::header::kId);
}

}  // namespace

std::int32_t StoreClosedNote(ConversionRun& run, std::string_view characters) {
  return StoreNote(run, characters, true);
}

std::int32_t StoreNoteAsIs(ConversionRun& run, std::string_view characters) {
  return StoreNote(run, characters, false);
}

}  // namespace kirva::conversion
