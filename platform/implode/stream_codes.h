// The fixed codes of the implode stream, shared by the compressor and the decompressor.
//
// A stream is: byte 0 literal mode (0 binary, 1 ASCII), byte 1 dictionary size code (4, 5, 6 for
// 1024, 2048, 4096 bytes), then a bit stream read from bit 0 of each byte upwards. Each token is a
// flag bit (0 literal: 8 raw bits follow; 1 copy: length code, extra bits, then distance code and
// low bits). Prefix codes are stored with their first bit in bit 0 of the code value. Length 519
// is the end of the stream; a length-2 copy carries 2 low distance bits, longer copies as many low
// bits as the dictionary size code.
#pragma once

#include <array>
#include <cstdint>

namespace kirva::implode_codes {

inline constexpr uint8_t kBinaryMode = 0;
inline constexpr uint8_t kAsciiMode = 1;
inline constexpr int kMinDictionaryCode = 4;   // 1024-byte dictionary
inline constexpr int kMaxDictionaryCode = 6;   // 4096-byte dictionary
inline constexpr int kMinCopyLength = 2;
inline constexpr int kMaxCopyLength = 518;
inline constexpr int kEndLength = 519;         // symbol 15 with all 8 extra bits set
inline constexpr int kMaxDistanceOfLength2 = 256;
inline constexpr int kLength2LowBits = 2;
inline constexpr int kLengthSymbols = 16;
inline constexpr int kDistanceSymbols = 64;
inline constexpr int kMaxCodeBits = 8;         // longest prefix code (distance symbols 48 to 63)

struct PrefixCode {
  uint8_t bits;
  uint8_t code;
};

// Length symbols: code, then base (length = base + 2 + extra) and extra-bit count.
inline constexpr std::array<PrefixCode, kLengthSymbols> kLengthCodes{{
    {3, 0x05}, {2, 0x03}, {3, 0x01}, {3, 0x06}, {4, 0x0A}, {4, 0x02}, {4, 0x0C}, {5, 0x14},
    {5, 0x04}, {5, 0x18}, {5, 0x08}, {6, 0x30}, {6, 0x10}, {6, 0x20}, {7, 0x40}, {7, 0x00}}};
inline constexpr std::array<uint16_t, kLengthSymbols> kLengthBase{
    0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 14, 22, 38, 70, 134, 262};
inline constexpr std::array<uint8_t, kLengthSymbols> kLengthExtraBits{
    0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};

// Distance symbols: the high bits of distance - 1.
inline constexpr std::array<PrefixCode, kDistanceSymbols> kDistanceCodes{{
    {2, 0x03}, {4, 0x0D}, {4, 0x05}, {5, 0x19}, {5, 0x09}, {5, 0x11}, {5, 0x01}, {6, 0x3E},
    {6, 0x1E}, {6, 0x2E}, {6, 0x0E}, {6, 0x36}, {6, 0x16}, {6, 0x26}, {6, 0x06}, {6, 0x3A},
    {6, 0x1A}, {6, 0x2A}, {6, 0x0A}, {6, 0x32}, {6, 0x12}, {6, 0x22}, {7, 0x42}, {7, 0x02},
    {7, 0x7C}, {7, 0x3C}, {7, 0x5C}, {7, 0x1C}, {7, 0x6C}, {7, 0x2C}, {7, 0x4C}, {7, 0x0C},
    {7, 0x74}, {7, 0x34}, {7, 0x54}, {7, 0x14}, {7, 0x64}, {7, 0x24}, {7, 0x44}, {7, 0x04},
    {7, 0x78}, {7, 0x38}, {7, 0x58}, {7, 0x18}, {7, 0x68}, {7, 0x28}, {7, 0x48}, {7, 0x08},
    {8, 0xF0}, {8, 0x70}, {8, 0xB0}, {8, 0x30}, {8, 0xD0}, {8, 0x50}, {8, 0x90}, {8, 0x10},
    {8, 0xE0}, {8, 0x60}, {8, 0xA0}, {8, 0x20}, {8, 0xC0}, {8, 0x40}, {8, 0x80}, {8, 0x00}}};

// Dictionary size in bytes for a dictionary size code.
constexpr int DictionaryBytes(int code) { return 64 << code; }

}  // namespace kirva::implode_codes
