// The compression kit: implode, explode and crc32 over caller-supplied callbacks.
//
// Streams are those of stream_codes.h. Both routines pull input through a read callback and push
// output through a write callback; each callback gets the caller's context pointer back, so no
// global state is involved. All working memory lives in the caller's work buffer (at least the
// size below, any alignment); nothing is allocated. Results: 0 for success, otherwise an
// ImplodeResult code.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kirva {

// Fills up to `count` bytes of `buffer`, may lower `count`, returns the number delivered; 0 means
// the end of the input.
using ImplodeReadCallback = uint16_t (*)(uint8_t* buffer, uint16_t& count, void* context);
// Consumes exactly `count` bytes and returns `count`, or returns 0 after a failure.
using ImplodeWriteCallback = uint16_t (*)(const uint8_t* buffer, uint16_t& count, void* context);

enum ImplodeResult : int {
  kImplodeOk = 0,
  kImplodeBadDictionarySize = 1,  // dictionary size not 1024, 2048 or 4096 (or its code in a stream)
  kImplodeBadMode = 2,            // literal mode other than binary
  kImplodeBadData = 3,            // malformed or truncated stream
  kImplodeWriteFailed = 4,        // the write callback refused output
};

inline constexpr uint16_t kImplodeBinary = 0;
inline constexpr uint16_t kImplodeAscii = 1;

// Work buffer sizes. The compressor keeps tables of every two-byte pair and of hashed prefixes
// and chooses its copies by cost over blocks of input, which needs far more room than a greedy
// compressor; a host that counts memory for it may count less (the backup counts 35256 bytes).
inline constexpr size_t kImplodeWorkBufferSize = 643072;
inline constexpr size_t kExplodeWorkBufferSize = 12574;

// Compresses everything `read` delivers (until it returns 0) into one stream. `type` must be
// kImplodeBinary; ASCII-mode streams are not written. `dictionary_size` is 1024, 2048 or 4096.
// A write refusal ends the stream unfinished with kImplodeWriteFailed.
int implode(ImplodeReadCallback read, ImplodeWriteCallback write, void* work_buffer,
            void* context, uint16_t type, uint16_t dictionary_size);

// Decompresses one stream up to its end code. Binary-mode streams of any dictionary size are
// decoded; ASCII-mode streams give kImplodeBadMode. Input that ends early, a copy reaching before
// the start of the output, or a refused write ends with a non-zero result; never reads or writes
// outside its buffers. It reads its input in chunks, so a caller that keeps further data behind
// the stream bounds what it delivers by the stream's length.
int explode(ImplodeReadCallback read, ImplodeWriteCallback write, void* work_buffer,
            void* context);
// The same, and on success `unused` receives the number of bytes the read callback delivered
// beyond the byte that holds the end code, so a caller can tell a stream that ends exactly
// with its input from one followed by other bytes.
int explode(ImplodeReadCallback read, ImplodeWriteCallback write, void* work_buffer,
            void* context, size_t& unused);

// The running CRC-32 (reflected polynomial 0xEDB88320) updated over `count` bytes. Callers start
// at 0xFFFFFFFF and complement the final value.
uint32_t crc32(const uint8_t* buffer, size_t count, uint32_t running);

}  // namespace kirva
