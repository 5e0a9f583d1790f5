// The decompressor: prefix codes decoded through 256-entry lookup tables, output kept in one
// buffer that holds the last 4096 bytes (the largest dictionary) before the bytes not yet
// written, so a copy never reaches outside the buffer once its distance has been checked
// against the number of bytes produced.
#include <cstring>

#include "platform/implode/compression_kit.h"
#include "platform/implode/stream_codes.h"
#include "platform/implode/work_area.h"

namespace kirva {
namespace {

using namespace implode_codes;

constexpr size_t kInputChunk = 2048;
constexpr size_t kHistory = DictionaryBytes(kMaxDictionaryCode);
constexpr size_t kOutputChunk = 4096;
constexpr size_t kCopyStep = 8;

struct Decoded {
  uint8_t symbol;
  uint8_t bits;  // 0: no code matches these bits
};

template <size_t N>
constexpr std::array<Decoded, 256> MakeDecodeTable(const std::array<PrefixCode, N>& codes) {
  std::array<Decoded, 256> table{};
  for (size_t symbol = 0; symbol < N; ++symbol) {
    const PrefixCode c = codes[symbol];
    for (unsigned high = 0; high < (256u >> c.bits); ++high) {
      table[(high << c.bits) | c.code] = Decoded{static_cast<uint8_t>(symbol), c.bits};
    }
  }
  return table;
}

constexpr std::array<Decoded, 256> kLengthTable = MakeDecodeTable(kLengthCodes);
constexpr std::array<Decoded, 256> kDistanceTable = MakeDecodeTable(kDistanceCodes);

struct ExplodeState {
  ImplodeReadCallback read;
  ImplodeWriteCallback write;
  void* context;
  uint64_t bits;
  int bit_count;
  size_t in_pos;
  size_t in_end;
  bool in_eof;
  size_t out_pos;
  size_t flush_from;
  uint64_t produced;
  uint8_t in[kInputChunk];
  uint8_t out[kHistory + kOutputChunk + kMaxCopyLength + kCopyStep];
};

static_assert(implode_internal::WorkAreaBytes<ExplodeState>() <= kExplodeWorkBufferSize);

class Decoder {
 public:
  explicit Decoder(ExplodeState& s) : s_(s) {}

  int Run() {
    if (!Need(16)) return kImplodeBadData;
    const unsigned mode = Take(8);
    const unsigned dictionary_code = Take(8);
    if (mode != kBinaryMode) return kImplodeBadMode;
    if (dictionary_code < kMinDictionaryCode || dictionary_code > kMaxDictionaryCode) {
      return kImplodeBadDictionarySize;
    }
    for (;;) {
      TopUp();
      if (!Need(1)) return kImplodeBadData;
      if (Take(1) == 0) {
        if (!Need(8)) return kImplodeBadData;
        s_.out[s_.out_pos++] = static_cast<uint8_t>(Take(8));
        ++s_.produced;
      } else {
        int symbol = Decode(kLengthTable);
        if (symbol < 0 || !Need(kLengthExtraBits[symbol])) return kImplodeBadData;
        const unsigned length =
            kLengthBase[symbol] + 2 + Take(kLengthExtraBits[symbol]);
        if (length == kEndLength) return Flush() ? kImplodeOk : kImplodeWriteFailed;
        const int low_bits = length == 2 ? kLength2LowBits : static_cast<int>(dictionary_code);
        symbol = Decode(kDistanceTable);
        if (symbol < 0 || !Need(low_bits)) return kImplodeBadData;
        const size_t distance = (static_cast<size_t>(symbol) << low_bits) + Take(low_bits) + 1;
        if (distance > s_.produced) return kImplodeBadData;
        Copy(distance, length);
      }
      if (s_.out_pos >= kHistory + kOutputChunk && !FlushAndSlide()) return kImplodeWriteFailed;
    }
  }

 private:
  bool Reload() {
    if (s_.in_eof) return false;
    uint16_t count = kInputChunk;
    uint16_t got = s_.read(s_.in, count, s_.context);
    if (got > count) got = count;
    if (got > kInputChunk) got = kInputChunk;
    if (got == 0) {
      s_.in_eof = true;
      return false;
    }
    s_.in_pos = 0;
    s_.in_end = got;
    return true;
  }

  // Loads whole bytes while they are at hand, so most Need calls find their bits present.
  void TopUp() {
    while (s_.bit_count <= 56 && s_.in_pos < s_.in_end) {
      s_.bits |= static_cast<uint64_t>(s_.in[s_.in_pos++]) << s_.bit_count;
      s_.bit_count += 8;
    }
  }

  bool Need(int n) {
    while (s_.bit_count < n) {
      if (s_.in_pos == s_.in_end && !Reload()) return false;
      s_.bits |= static_cast<uint64_t>(s_.in[s_.in_pos++]) << s_.bit_count;
      s_.bit_count += 8;
    }
    return true;
  }

  unsigned Take(int n) {
    const unsigned value = static_cast<unsigned>(s_.bits & ((1u << n) - 1));
    s_.bits >>= n;
    s_.bit_count -= n;
    return value;
  }

  // The symbol whose code starts the pending bits, or -1. Near the end of the input fewer bits
  // than the longest code may be present; the code found must then fit in those.
  int Decode(const std::array<Decoded, 256>& table) {
    Need(kMaxCodeBits);
    const Decoded d = table[s_.bits & 0xFF];
    if (d.bits == 0 || d.bits > s_.bit_count) return -1;
    Take(d.bits);
    return d.symbol;
  }

  void Copy(size_t distance, unsigned length) {
    uint8_t* to = s_.out + s_.out_pos;
    const uint8_t* from = to - distance;
    if (distance >= length) {
      std::memcpy(to, from, length);
    } else if (distance == 1) {
      std::memset(to, from[0], length);
    } else if (distance >= kCopyStep) {
      // Each step reads only bytes written before it; the last may run past the copy's end
      // into the buffer's slack, where the next bytes will overwrite it.
      for (unsigned i = 0; i < length; i += kCopyStep) std::memcpy(to + i, from + i, kCopyStep);
    } else {
      for (unsigned i = 0; i < length; ++i) to[i] = from[i];
    }
    s_.out_pos += length;
    s_.produced += length;
  }

  bool Flush() {
    uint16_t count = static_cast<uint16_t>(s_.out_pos - s_.flush_from);
    if (count == 0) return true;
    const uint16_t asked = count;
    return s_.write(s_.out + s_.flush_from, count, s_.context) == asked;
  }

  bool FlushAndSlide() {
    if (!Flush()) return false;
    std::memmove(s_.out, s_.out + s_.out_pos - kHistory, kHistory);
    s_.out_pos = kHistory;
    s_.flush_from = kHistory;
    return true;
  }

  ExplodeState& s_;
};

}  // namespace

int explode(ImplodeReadCallback read, ImplodeWriteCallback write, void* work_buffer,
            void* context) {
  ExplodeState* s =
      implode_internal::PlaceInWorkArea<ExplodeState>(work_buffer, kExplodeWorkBufferSize);
  if (s == nullptr || read == nullptr || write == nullptr) return kImplodeBadData;
  s->read = read;
  s->write = write;
  s->context = context;
  s->bits = 0;
  s->bit_count = 0;
  s->in_pos = 0;
  s->in_end = 0;
  s->in_eof = false;
  s->out_pos = 0;
  s->flush_from = 0;
  s->produced = 0;
  return Decoder(*s).Run();
}

}  // namespace kirva
