// The colour file KIRVACLR.DAT, shared with the main application:
//
//   offset  size  record
//        0    51  record 0: byte 0 = number n (1..10) of the scheme in use; the rest is unused
//   51 * k    51  record k (1..10): colour scheme k, one text attribute per byte
//                 (high nibble background, low nibble foreground)
//
// A usable file is exactly 11 records long (561 bytes); any other size is not a colour file.
#pragma once

#include <cstddef>

namespace kirva::shell::colour_file {

inline constexpr const char* kFileName = "KIRVACLR.DAT";
inline constexpr std::size_t kRecordSize = 51;
inline constexpr std::size_t kRecordCount = 11;  // record 0 and ten schemes
inline constexpr std::size_t kFileSize = kRecordSize * kRecordCount;
inline constexpr int kFirstScheme = 1;
inline constexpr int kLastScheme = 10;

}  // namespace kirva::shell::colour_file
