// Note records made from the notes of version-1 members, groups and meetings: the characters
// (at most 530) at the start of a zero-filled Note record's text, scrambled, stored with the next
// free Note ID. Member and group notes end in the end-of-text mark: in place of a mark they end
// in already, else behind their last character (a full text gives up its last one); meeting
// notes are kept as they are. The record is built in the run's version-2
// buffer, so a converter builds its own record there only after its note is stored.
#pragma once

#include <cstdint>
#include <string_view>

#include "convert/conversion/steps/conversion_run.h"

namespace kirva::conversion {

// The ID of the Note record stored, or 0 when the text is empty or the store failed.
std::int32_t StoreClosedNote(ConversionRun& run, std::string_view characters);
std::int32_t StoreNoteAsIs(ConversionRun& run, std::string_view characters);

}  // namespace kirva::conversion
