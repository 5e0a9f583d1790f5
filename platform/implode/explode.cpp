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
  bool in_eof;
  size_t flush_from;
  size_t unused;  // after the end code: bytes delivered and not needed
  uint8_t in[kInputChunk];
  uint8_t out[kHistory + kOutputChunk + kMaxCopyLength + kCopyStep];
};

static_assert(implode_internal::WorkAreaBytes<ExplodeState>() <= kExplodeWorkBufferSize);

// The decoding loop keeps its bit buffer and positions in locals: stores into the output
// bytes could otherwise alias them and force reloads on every byte.
class Decoder {
 public:
  explicit Decoder(ExplodeState& s) : s_(s) {}

  int Run() {
    uint64_t bits = 0;
    int have = 0;
    size_t in_pos = 0;
    size_t in_end = 0;
    size_t out_pos = 0;
    uint64_t produced = 0;
    uint8_t* const out = s_.out;
    const uint8_t* const in = s_.in;

    auto need = [&](int n) {
      while (have < n) {
        if (in_pos == in_end) {
          if (!Reload(in_end)) return false;
          in_pos = 0;
        }
        bits |= static_cast<uint64_t>(in[in_pos++]) << have;
        have += 8;
      }
      return true;
    };
    // Loads whole bytes while they are at hand, so most needs find their bits present.
    auto top_up = [&] {
      while (have <= 56 && in_pos < in_end) {
        bits |= static_cast<uint64_t>(in[in_pos++]) << have;
        have += 8;
      }
    };
    auto take = [&](int n) {
      const unsigned value = static_cast<unsigned>(bits & ((1u << n) - 1));
      bits >>= n;
      have -= n;
      return value;
    };
    // The symbol whose code starts the pending bits, or -1. Near the end of the input fewer
    // bits than the longest code may be present; the code found must then fit in those.
    auto decode = [&](const std::array<Decoded, 256>& table) {
      need(kMaxCodeBits);
      const Decoded d = table[bits & 0xFF];
      if (d.bits == 0 || d.bits > have) return -1;
      take(d.bits);
      return static_cast<int>(d.symbol);
    };
    auto flush_and_slide = [&] {
      if (!Flush(out_pos)) return false;
      std::memmove(out, out + out_pos - kHistory, kHistory);
      out_pos = kHistory;
      s_.flush_from = kHistory;
      return true;
    };
    constexpr size_t kFlushAt = kHistory + kOutputChunk;

    if (!need(16)) return kImplodeBadData;
    const unsigned mode = take(8);
    const unsigned dictionary_code = take(8);
    if (mode != kBinaryMode) return kImplodeBadMode;
    if (dictionary_code < kMinDictionaryCode || dictionary_code > kMaxDictionaryCode) {
      return kImplodeBadDictionarySize;
    }
    for (;;) {
      top_up();
      // Runs of literals while their 9 bits are at hand.
      while (have >= 9 && (bits & 1) == 0) {
        out[out_pos++] = static_cast<uint8_t>(bits >> 1);
        bits >>= 9;
        have -= 9;
        ++produced;
        if (out_pos >= kFlushAt && !flush_and_slide()) return kImplodeWriteFailed;
        if (have < 9) top_up();
      }
      if (!need(1)) return kImplodeBadData;
      if (take(1) == 0) {
        if (!need(8)) return kImplodeBadData;
        out[out_pos++] = static_cast<uint8_t>(take(8));
        ++produced;
      } else {
        int symbol = decode(kLengthTable);
        if (symbol < 0 || !need(kLengthExtraBits[symbol])) return kImplodeBadData;
        const unsigned length = kLengthBase[symbol] + 2 + take(kLengthExtraBits[symbol]);
        if (length == kEndLength) {
          // Whole bytes still in the bit buffer, and those not yet taken from the input.
          s_.unused = (in_end - in_pos) + static_cast<size_t>(have / 8);
          return Flush(out_pos) ? kImplodeOk : kImplodeWriteFailed;
        }
        const int low_bits = length == 2 ? kLength2LowBits : static_cast<int>(dictionary_code);
        symbol = decode(kDistanceTable);
        if (symbol < 0 || !need(low_bits)) return kImplodeBadData;
        const size_t distance = (static_cast<size_t>(symbol) << low_bits) + take(low_bits) + 1;
        if (distance > produced) return kImplodeBadData;
        Copy(out + out_pos, distance, length);
        out_pos += length;
        produced += length;
      }
      if (out_pos >= kFlushAt && !flush_and_slide()) return kImplodeWriteFailed;
    }
  }

 private:
  // Refills the input buffer; false once the input has ended.
  bool Reload(size_t& in_end) {
    if (s_.in_eof) return false;
    uint16_t count = kInputChunk;
    uint16_t got = s_.read(s_.in, count, s_.context);
    if (got > count) got = count;
    if (got > kInputChunk) got = kInputChunk;
    if (got == 0) {
      s_.in_eof = true;
      return false;
    }
    in_end = got;
    return true;
  }

  static void Copy(uint8_t* to, size_t distance, unsigned length) {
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
  }

  // Hands the bytes not yet written, up to `out_pos`, to the write callback.
  bool Flush(size_t out_pos) {
    uint16_t count = static_cast<uint16_t>(out_pos - s_.flush_from);
    if (count == 0) return true;
    const uint16_t asked = count;
    return s_.write(s_.out + s_.flush_from, count, s_.context) == asked;
  }

  ExplodeState& s_;
};

}  // namespace

int explode(ImplodeReadCallback read, ImplodeWriteCallback write, void* work_buffer,
            void* context, size_t& unused) {
  unused = 0;
  ExplodeState* s =
      implode_internal::PlaceInWorkArea<ExplodeState>(work_buffer, kExplodeWorkBufferSize);
  if (s == nullptr || read == nullptr || write == nullptr) return kImplodeBadData;
  s->read = read;
  s->write = write;
  s->context = context;
  s->in_eof = false;
  s->flush_from = 0;
  s->unused = 0;
  const int result = Decoder(*s).Run();
  if (result == kImplodeOk) unused = s->unused;
  return result;
}

int explode(ImplodeReadCallback read, ImplodeWriteCallback write, void* work_buffer,
            void* context) {
  size_t unused = 0;
  return explode(read, write, work_buffer, context, unused);
}

}  // namespace kirva
