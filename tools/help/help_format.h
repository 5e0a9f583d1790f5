// The help file KIRVAHLP.HLP: constants shared by its reader and its writer.
//
// Layout, all integers little-endian, positions relative to the base B where the help data
// starts (the data may follow an executable image or other tagged blocks):
//   B+0   4  signature bytes 'F','B','H','F' (words 0x4246, 0x4648)
//   B+4   4  longint, not used by the reader
//   B+8   4  longint P: the index object starts at B+P
//   B+12  …  topic objects and the index object
// Index object: word 10001, word count N, N longint topic positions (<= 0: no text).
// Topic object: word 10000, word paragraph count, paragraphs (word size, byte wrap, size bytes
// of text), word cross-reference count, references (word topic, integer offset, byte length).
#pragma once

#include <cstdint>
#include <string_view>

namespace kirva::help {

inline constexpr std::uint16_t kSignatureWord1 = 0x4246;  // bytes 'F','B'
inline constexpr std::uint16_t kSignatureWord2 = 0x4648;  // bytes 'H','F'
inline constexpr std::uint16_t kExecutableMark = 0x5A4D;  // bytes 'M','Z'
inline constexpr int kHeaderSize = 12;                    // signature, unused longint, P
inline constexpr int kIndexPositionOffset = 8;            // where P sits in the header
inline constexpr int kProbeSize = 8;                      // bytes read at each candidate base
inline constexpr int kExecutablePageSize = 512;

inline constexpr std::uint16_t kTopicObjectType = 10000;
inline constexpr std::uint16_t kIndexObjectType = 10001;
inline constexpr int kCrossRefRecordSize = 5;  // word topic, integer offset, byte length
inline constexpr int kParagraphHeadSize = 3;   // word size, byte wrap

// Topic numbers arrive as 16-bit help contexts; those above this value are never in the index.
inline constexpr int kHighestTopicNumber = 32767;

inline constexpr char kLineEnd = '\r';  // ends a display line inside a paragraph

// Shown for every topic number that has no text: an empty line, then the message.
inline constexpr std::string_view kNoHelpText = "\r No help available in this context.";

}  // namespace kirva::help
