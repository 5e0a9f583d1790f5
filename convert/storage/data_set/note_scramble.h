// The scramble of note texts: the 530 text bytes of a Note record are XORed with the complement
// of a 63-character key, so the same step scrambles and unscrambles. The key is part of the
// data-set format (every program that reads notes must use the same one); it is the setting
// KIRVA_NOTE_KEY, which must hold exactly 63 characters, else the built-in key is used.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kirva::storage {

inline constexpr int kNoteKeyLength = 63;
inline constexpr std::string_view kDefaultNoteKey =
    "Kirvandelstrome membership records; notes of version-2 data set";

// The key in force: KIRVA_NOTE_KEY when it has 63 characters, else kDefaultNoteKey.
std::string NoteScrambleKey();

// Scrambles (or unscrambles) `text` in place: byte i (from 1) is XORed with the complement of
// key character (i mod 63) + 1.
void ScrambleNoteText(std::span<std::uint8_t> text, std::string_view key);

// Scrambles the 530 text bytes of a Note record in place with the key in force.
void ScrambleNote(std::span<std::uint8_t> note_record);

}  // namespace kirva::storage
