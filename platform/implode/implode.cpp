// The compressor. Input is parsed in blocks of 16384 bytes, the dictionary carried across; each
// block's last 512 bytes (and a run of one byte reaching into them) are parsed again as the start
// of the next, so no copy is cut at a block's end. Within a block the copies and literals are
// chosen by their exact cost in bits (the codes are fixed) as a shortest path over the
// positions. For each position the match finder gives the nearest copy of every length, keeping
// of the copies with one distance-code length only the longest: the nearest pair (a table of
// every two bytes), the nearest three bytes (a short chain) and a chain of 4-byte prefixes
// followed while it gives longer matches, where a run of one byte is weighed at once (with the
// runs at least as long that end before the same two bytes, from a chain of run ends). Inside a
// match of 10 bytes or more only its last positions are searched (and, in a run, the positions
// copies from before it reach), so repetitive data costs linear time; a path entering such a
// match goes on with it, and each two neighbouring tokens of the path are moved to meet where
// their length codes cost least, or joined, as far as the bytes allow.
#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/implode/compression_kit.h"
#include "platform/implode/stream_codes.h"
#include "platform/implode/work_area.h"

namespace kirva {
namespace {

using namespace implode_codes;

constexpr uint32_t kWindow = DictionaryBytes(kMaxDictionaryCode);
constexpr uint32_t kBlock = 16384;
// The last stretch of a block's parse only lets the paths meet again: it is parsed anew as the
// start of the next block, so no copy is cut short at a block's end.
constexpr uint32_t kOverlap = 512;
constexpr int kHash4Bits = 15;
constexpr int kHash3Bits = 16;
constexpr int kRunEndBits = 14;
// More than the window and the overlap, so live links are never reused.
constexpr uint32_t kChainRing = 8192;
// The chain of 4-byte prefixes is followed until this many of its entries in a row give no
// longer match.
constexpr int kMaxChainMisses = 16;
constexpr int kMaxChain3Steps = 8;
// In a run of one byte the chain is followed over at most this many runs.
constexpr int kMaxRunVisits = 32;
constexpr int kMaxRunVisitsInside = 8;
// ... and only until this many runs in a row give no longer match.
constexpr int kMaxRunMisses = 6;
// Runs ending before the bytes that follow a run here are looked at up to this many.
constexpr int kMaxRunEndSteps = 16;
// Runs of at least this many bytes join the chain of run ends.
constexpr uint32_t kIndexedRun = 4;
// Matches kept per position: one per length of the distance code, and the nearest.
constexpr int kMaxMatches = 8;
// Every copy length short of this is weighed; above it only the ends of each length code's range.
constexpr uint32_t kAllLengthsBelow = 10;
// From the start of a match this long, only its last kLongMatchTail positions are searched:
// inside it the next copies are the same copy shortened.
constexpr uint32_t kLongMatch = 10;
constexpr uint32_t kLongMatchTail = 2;
// At most this many positions inside a long match are searched besides its last ones.
constexpr int kMaxLandings = 64;
constexpr size_t kOutputChunk = 4096;
// Input is asked for in pieces of at most this many bytes, so a caller reporting progress per
// read reports it often.
constexpr uint32_t kReadPiece = 8192;
constexpr uint32_t kInfinite = 0xFFFFFFFFu;
constexpr uint32_t kLiteralBits = 9;
// Positions count from here, so the zeroed table entries name positions of the input.
constexpr uint32_t kFirstPosition = 0x10000;

struct LengthCode {
  uint8_t symbol;
  uint8_t cost;  // flag bit, prefix code and extra bits
};

constexpr std::array<LengthCode, kEndLength + 1> MakeLengthCodes() {
  std::array<LengthCode, kEndLength + 1> table{};
  for (int symbol = 0; symbol < kLengthSymbols; ++symbol) {
    for (int extra = 0; extra < (1 << kLengthExtraBits[symbol]); ++extra) {
      const int length = kLengthBase[symbol] + 2 + extra;
      table[length] = LengthCode{static_cast<uint8_t>(symbol),
                                 static_cast<uint8_t>(1 + kLengthCodes[symbol].bits +
                                                      kLengthExtraBits[symbol])};
    }
  }
  return table;
}

constexpr std::array<LengthCode, kEndLength + 1> kLengthTable = MakeLengthCodes();

// For each copy length, the longest length with the same length code.
constexpr std::array<uint16_t, kEndLength + 1> MakeLengthRangeEnds() {
  std::array<uint16_t, kEndLength + 1> table{};
  for (int symbol = 0; symbol < kLengthSymbols; ++symbol) {
    const int first = kLengthBase[symbol] + 2;
    const int last = first + (1 << kLengthExtraBits[symbol]) - 1;
    for (int length = first; length <= last && length <= kEndLength; ++length) {
      table[length] = static_cast<uint16_t>(last > kMaxCopyLength ? kMaxCopyLength : last);
    }
  }
  return table;
}

constexpr std::array<uint16_t, kEndLength + 1> kLengthRangeEnd = MakeLengthRangeEnds();

// The first and the last length of each length code, a literal (length 1) first.
constexpr std::array<uint16_t, kLengthSymbols + 1> MakeTokenLengthBounds(bool ends) {
  std::array<uint16_t, kLengthSymbols + 1> table{};
  table[0] = 1;
  for (int symbol = 0; symbol < kLengthSymbols; ++symbol) {
    const int first = kLengthBase[symbol] + 2;
    const int last = first + (1 << kLengthExtraBits[symbol]) - 1;
    table[symbol + 1] = static_cast<uint16_t>(ends ? std::min(last, kMaxCopyLength) : first);
  }
  return table;
}

constexpr std::array<uint16_t, kLengthSymbols + 1> kTokenLengthStarts = MakeTokenLengthBounds(false);
constexpr std::array<uint16_t, kLengthSymbols + 1> kTokenLengthEnds = MakeTokenLengthBounds(true);

struct Match {
  uint16_t length;
  uint16_t distance;
};

// The cheapest way found to reach a position of the block, packed so that the cheaper of two
// is the smaller number: cost in bits (high 32 bits), then the last token of that way, its
// length (length 1: a literal) and distance.
using PathNode = uint64_t;
constexpr PathNode MakeNode(uint32_t cost, uint32_t length, uint32_t distance) {
  return (static_cast<uint64_t>(cost) << 32) | (length << 16) | distance;
}
constexpr uint32_t NodeCost(PathNode n) { return static_cast<uint32_t>(n >> 32); }
constexpr uint32_t NodeLength(PathNode n) { return static_cast<uint32_t>(n >> 16) & 0xFFFF; }
constexpr uint32_t NodeDistance(PathNode n) { return static_cast<uint32_t>(n) & 0xFFFF; }

struct ImplodeState {
  uint8_t window[kWindow + kBlock];
  // For each byte of the window, how many equal bytes end with it (itself included).
  uint16_t run_back[kWindow + kBlock];
  // The tables hold the low 16 bits of positions: a position is the latest one with those bits
  // before the one it is looked up from (the window is far shorter than 65536 bytes).
  uint16_t head4[1u << kHash4Bits];
  uint16_t prev4[kChainRing];
  uint16_t head3[1u << kHash3Bits];
  uint16_t prev3[kChainRing];
  uint16_t head2[1u << 16];  // by the two bytes themselves
  // The ends of runs of one byte, by that byte and the two bytes after the run.
  uint16_t head_end[1u << kRunEndBits];
  uint16_t prev_end[kChainRing];
  PathNode node[kBlock + 1];
  uint16_t next[kBlock + 1];
  static_assert(kBlock <= 0xFFFF);
  uint8_t out[kOutputChunk + 16];
};

static_assert(implode_internal::WorkAreaBytes<ImplodeState>() <= kImplodeWorkBufferSize);

class Encoder {
 public:
  Encoder(ImplodeState& s, ImplodeReadCallback read, ImplodeWriteCallback write, void* context,
          int dictionary_code)
      : s_(s), read_(read), write_(write), context_(context),
        dictionary_code_(dictionary_code),
        dictionary_bytes_(DictionaryBytes(dictionary_code)) {
    std::memset(s_.head4, 0, sizeof(s_.head4));
    std::memset(s_.head3, 0, sizeof(s_.head3));
    std::memset(s_.head2, 0, sizeof(s_.head2));
    std::memset(s_.head_end, 0, sizeof(s_.head_end));
    for (int symbol = 0; symbol < kDistanceSymbols; ++symbol) {
      if (symbol + 1 == kDistanceSymbols ||
          kDistanceCodes[symbol + 1].bits != kDistanceCodes[symbol].bits) {
        cost_step_[cost_steps_++] = static_cast<uint32_t>(symbol + 1) << dictionary_code;
      }
    }
  }

  int Run() {
    PutByte(kBinaryMode);
    PutByte(static_cast<uint8_t>(dictionary_code_));
    uint32_t pos = kFirstPosition;
    base_ = pos;
    data_end_ = pos;
    next_insert_ = pos;
    bool input_ended = false;
    while (!failed_) {
      Slide(pos);
      if (!input_ended) input_ended = !Fill(pos + kBlock);
      if (data_end_ == pos) break;
      insert_limit_ = input_ended ? data_end_ : data_end_ - kOverlap;
      // A run of one byte that reaches into the last stretch is parsed anew whole with the next
      // block, so the way through it is chosen with its end in view.
      if (!input_ended) {
        const uint32_t run = s_.run_back[insert_limit_ - base_];
        if (run > 1 && run < kBlock / 2) insert_limit_ -= run - 1;
      }
      ParseBlock(pos, data_end_);
      pos = EmitBlock(pos, insert_limit_);
    }
    PutCopyLength(kEndLength);
    FlushBits();
    Flush();
    return failed_ ? kImplodeWriteFailed : kImplodeOk;
  }

 private:
  const uint8_t* At(uint32_t position) const { return s_.window + (position - base_); }

  // Keeps the last window of bytes before `pos` at the front of the buffer.
  void Slide(uint32_t pos) {
    if (pos - base_ <= kWindow) return;
    const uint32_t shift = pos - base_ - kWindow;
    std::memmove(s_.window, s_.window + shift, data_end_ - base_ - shift);
    std::memmove(s_.run_back, s_.run_back + shift, (data_end_ - base_ - shift) * 2);
    base_ += shift;
  }

  // Reads until the block ending at `block_end` is complete; false once the input has ended.
  // Sliding first keeps at most a window before the block, so the block always fits.
  bool Fill(uint32_t block_end) {
    for (;;) {
      const uint32_t room = block_end - data_end_;
      if (room == 0) return true;
      uint16_t count = static_cast<uint16_t>(room > kReadPiece ? kReadPiece : room);
      const uint16_t asked = count;
      uint16_t got = read_(s_.window + (data_end_ - base_), count, context_);
      if (got > asked) got = asked;
      if (got == 0) return false;
      const uint32_t from = data_end_ - base_;
      uint32_t run = from > 0 ? s_.run_back[from - 1] : 0;
      int previous = from > 0 ? s_.window[from - 1] : -1;
      const uint32_t end = from + got;
      for (uint32_t k = from; k < end;) {
        const int byte = s_.window[k];
        run = byte == previous && run < 0xFFFF ? run + 1 : 1;
        s_.run_back[k++] = static_cast<uint16_t>(run);
        previous = byte;
        // Inside a run eight bytes are counted at once.
        if (run < 4) continue;
        const uint64_t eight = static_cast<uint64_t>(byte) * 0x0101010101010101u;
        while (k + 8 <= end && run + 8 < 0xFFFF && Load64(s_.window + k) == eight) {
          for (uint32_t b = 0; b < 8; ++b) s_.run_back[k + b] = static_cast<uint16_t>(run + 1 + b);
          run += 8;
          k += 8;
        }
      }
      data_end_ += got;
    }
  }

  // The position with the low bits `entry` that lies last before `from` or is `from` itself.
  static uint32_t Before(uint32_t from, uint16_t entry) { return from - ((from - entry) & 0xFFFFu); }

  static uint64_t Load64(const uint8_t* b) {
    uint64_t v;
    std::memcpy(&v, b, 8);
    return v;
  }
  static uint32_t Load16(const uint8_t* b) { return b[0] | (uint32_t{b[1]} << 8); }
  static uint32_t Load32(const uint8_t* b) {
    uint32_t v;
    std::memcpy(&v, b, 4);
    return v;
  }
  static uint32_t Hash(uint32_t key, int bits) { return (key * 2654435761u) >> (32 - bits); }
  static uint32_t Key3(const uint8_t* b) { return Load32(b) & 0xFFFFFFu; }

  void Insert(uint32_t q) {
    const uint8_t* b = At(q);
    const uint32_t four = Load32(b);
    const uint32_t h4 = Hash(four, kHash4Bits);
    s_.prev4[q & (kChainRing - 1)] = s_.head4[h4];
    s_.head4[h4] = static_cast<uint16_t>(q);
    const uint32_t h3 = Hash(four & 0xFFFFFFu, kHash3Bits);
    s_.prev3[q & (kChainRing - 1)] = s_.head3[h3];
    s_.head3[h3] = static_cast<uint16_t>(q);
    s_.head2[four & 0xFFFFu] = static_cast<uint16_t>(q);
    // A run of one byte ending here joins the chain of run ends.
    if (q > base_ && s_.run_back[q - 1 - base_] >= kIndexedRun && b[0] != b[-1]) {
      const uint32_t h = RunEndHash(b[-1], four);
      s_.prev_end[q & (kChainRing - 1)] = s_.head_end[h];
      s_.head_end[h] = static_cast<uint16_t>(q);
    }
  }

  // A run's end by the run's byte and the two bytes after it.
  static uint32_t RunEndHash(uint8_t byte, uint32_t after) {
    return Hash(((after & 0xFFFFu) << 8) | byte, kRunEndBits);
  }

  // Brings the table entries of position `q` into the cache while `q - 1` is searched.
  void Prefetch(uint32_t q) const {
    const uint32_t four = Load32(At(q));
    __builtin_prefetch(&s_.head4[Hash(four, kHash4Bits)]);
    __builtin_prefetch(&s_.head3[Hash(four & 0xFFFFFFu, kHash3Bits)]);
    __builtin_prefetch(&s_.head2[four & 0xFFFFu]);
  }

  // Every position before `pos` that has four bytes read joins the tables, but none from
  // `insert_limit_` on: the last stretch of a block joins them when it is parsed for good.
  void InsertUpTo(uint32_t pos) {
    const uint32_t until = pos < insert_limit_ ? pos : insert_limit_;
    while (next_insert_ < until && next_insert_ + 3 < data_end_) Insert(next_insert_++);
  }

  static uint32_t MatchLength(const uint8_t* a, const uint8_t* b, uint32_t limit) {
    uint32_t n = 0;
    while (n + 8 <= limit) {
      uint64_t x, y;
      std::memcpy(&x, a + n, 8);
      std::memcpy(&y, b + n, 8);
      if (x != y) return n + (std::countr_zero(x ^ y) >> 3);
      n += 8;
    }
    while (n < limit && a[n] == b[n]) ++n;
    return n;
  }

  // Candidate copies at `p`, by increasing length and distance: for each length up to the
  // longest found, the first entry at least that long is the cheapest copy seen for it. Longer
  // copies than 2 cost the same for every distance of one distance code length, so of the
  // matches found with one such cost only the longest is kept; `length2_distance_` keeps the
  // nearest match of all, for a copy of length 2. Lengths 2 and 3 only need the nearest
  // occurrence, so those tables keep just the latest position (with a short chain past hash
  // collisions for length 2); longer copies come from the chain of 4-byte prefixes, which is
  // followed for as long as it keeps giving longer matches.
  int FindMatches(uint32_t p, uint32_t limit, Match* found) {
    const uint8_t* cur = At(p);
    int count = 0;
    uint32_t best = 1;
    uint32_t nearest = 0;
    length2_distance_ = 0;
    auto record = [&](uint32_t d, uint32_t length) {
      if (length <= best) return;
      if (count == 0) length2_distance_ = d;
      best = length;
      nearest = d;
      if (count > 0 && DistanceCost(3, found[count - 1].distance) == DistanceCost(3, d)) --count;
      found[count++] = Match{static_cast<uint16_t>(length), static_cast<uint16_t>(d)};
    };
    auto consider = [&](uint32_t q, uint32_t max_distance) {
      const uint32_t d = p - q;
      if (d <= nearest || d > max_distance) return;
      record(d, MatchLength(At(q), cur, limit));
    };
    consider(Before(p, s_.head2[Load16(cur)]), kMaxDistanceOfLength2);
    if (best >= limit || limit < 4) return count;
    const uint32_t four = Load32(cur);
    // The nearest pair, if it is three bytes long already, is the nearest three bytes too.
    // The chain of three-byte prefixes is followed past other prefixes of the same hash.
    if (best < 3) {
      uint32_t q = Before(p, s_.head3[Hash(four & 0xFFFFFFu, kHash3Bits)]);
      for (int step = 0; step < kMaxChain3Steps && q != p && p - q <= dictionary_bytes_; ++step) {
        if (Key3(At(q)) == (four & 0xFFFFFFu)) {
          consider(q, dictionary_bytes_);
          break;
        }
        const uint32_t older = Before(q, s_.prev3[q & (kChainRing - 1)]);
        if (older == q) break;
        q = older;
      }
    }
    if (best >= limit) return count;
    uint32_t q = Before(p, s_.head4[Hash(four, kHash4Bits)]);
    // When the input here starts with a run of one byte, so does every candidate, and a run
    // met on the chain is weighed at once: within it the matches grow by one byte per step
    // back up to the length of the run here, so only the farthest position of each distance
    // cost and the one matching the run's length exactly count; the chain goes on before it.
    const uint32_t run = four == (four & 0xFFu) * 0x01010101u ? 1 + MatchLength(cur + 1, cur, limit - 1) : 0;
    int run_visits = 0;
    int run_misses = 0;
    // Copies of the whole run here and of what follows it, weighed in order of distance among
    // the runs the prefix chain meets.
    Match ends[kMaxRunEndSteps];
    const int end_count = run >= kIndexedRun && run + 2 <= limit ? RunEndCopies(p, run, limit, ends) : 0;
    int next_end = 0;
    auto record_in_order = [&](uint32_t d, uint32_t length) {
      for (; next_end < end_count && ends[next_end].distance < d; ++next_end) {
        record(ends[next_end].distance, ends[next_end].length);
      }
      record(d, length);
    };
    // Inside a run the far runs were weighed where it began; the copies found there go on here.
    const bool inside_run = p > kFirstPosition && cur[-1] == cur[0];
    const int run_visits_allowed = inside_run ? kMaxRunVisitsInside : kMaxRunVisits;
    for (int misses = 0; misses < kMaxChainMisses;) {
      const uint32_t d = p - q;
      if (d == 0 || d > dictionary_bytes_) break;
      const uint8_t* m = At(q);
      const uint32_t before = best;
      if (run >= 4) {
        if (Load32(m) == four) {
          // The bytes of the run from q on (one more than the run here meaning longer).
          const uint32_t ahead = 4 + MatchLength(m + 4, cur, run - 3);
          const uint32_t back = s_.run_back[q - base_];
          uint32_t steps = back - 1;
          if (steps > dictionary_bytes_ - d) steps = dictionary_bytes_ - d;
          const uint32_t step = ahead >= run ? 0 : std::min(run - ahead, steps);
          for (int k = 0; k < cost_steps_; ++k) {
            const uint32_t far = cost_step_[k];
            if (far > d && far < d + step) record_in_order(far, ahead + (far - d));
          }
          uint32_t length = ahead + step;
          if (length == run) length += MatchLength(m - step + run, cur + run, limit - run);
          if (length > run) length = ahead > run ? run : length;
          record_in_order(d + step, length);
          if (best >= limit) break;
          q -= steps;
        }
      } else {
        // The four bytes ending at the current best length must match too, or it is no longer.
        const uint32_t tail = best > 3 ? best - 3 : 0;
        if (d > nearest && Load32(m + tail) == Load32(cur + tail) && Load32(m) == four) {
          consider(q, dictionary_bytes_);
          if (best >= limit) break;
        }
      }
      // A run costs one step however long it is, so runs are counted apart from other misses.
      if (run >= 4) {
        if (++run_visits == run_visits_allowed) break;
        run_misses = best == before ? run_misses + 1 : 0;
        if (run_misses == kMaxRunMisses) break;
      } else if (best == before) {
        ++misses;
      }
      const uint32_t older = Before(q, s_.prev4[q & (kChainRing - 1)]);
      if (p - older <= p - q) break;
      q = older;
    }
    for (; next_end < end_count; ++next_end) record(ends[next_end].distance, ends[next_end].length);
    return count;
  }

  // Copies of the run of `run` bytes at `p` and of what follows it: runs at least as long that
  // end before the same two bytes, nearest first from the chain of run ends.
  [[gnu::noinline]] int RunEndCopies(uint32_t p, uint32_t run, uint32_t limit, Match* ends) const {
    const uint8_t* cur = At(p);
    const uint32_t after = Load16(cur + run);
    uint32_t e = Before(p, s_.head_end[RunEndHash(cur[0], after)]);
    int count = 0;
    for (int step = 0; step < kMaxRunEndSteps && e < p; ++step) {
      const uint32_t d = p + run - e;
      if (d > dictionary_bytes_ || e - run < base_) break;
      const uint8_t* m = At(e);
      if (m[-1] == cur[0] && s_.run_back[e - 1 - base_] >= run && Load16(m) == after) {
        const uint32_t length = run + 2 + MatchLength(m + 2, cur + run + 2, limit - run - 2);
        ends[count++] = Match{static_cast<uint16_t>(length), static_cast<uint16_t>(d)};
      }
      const uint32_t older = Before(e, s_.prev_end[e & (kChainRing - 1)]);
      if (older >= e) break;
      e = older;
    }
    return count;
  }

  uint32_t DistanceCost(uint32_t length, uint32_t distance) const {
    const int low = length == 2 ? kLength2LowBits : dictionary_code_;
    return kDistanceCodes[(distance - 1) >> low].bits + low;
  }

  void Relax(uint32_t from, uint32_t length, uint32_t distance, uint32_t cost) {
    PathNode& to = s_.node[from + length];
    to = std::min(to, MakeNode(cost, length, distance));
  }

  // Every length short of kAllLengthsBelow is tried, and every length from `all_from` on: two
  // lengths of one length code cost the same but end at different bytes, where different
  // copies may start. Among the other lengths only the end of each length code's range and the
  // longest are tried.
  static uint32_t NextLengthToTry(uint32_t length, uint32_t longest, uint32_t all_from) {
    if (length + 1 < kAllLengthsBelow || length + 1 >= all_from) return length + 1;
    if (length == longest) return length + 1;
    const uint32_t end = kLengthRangeEnd[length + 1];
    const uint32_t next = end < longest ? end : longest;
    return next < all_from ? next : all_from;
  }

  // Whether the byte after `p` starts a longer copy than `length`. A long copy found far back
  // (at the start of a run, say, against the end of an older one) is then no copy to skip
  // over: a literal and the nearer, longer copy may cost far less.
  bool LongerCopyFollows(uint32_t p, uint32_t left, uint32_t length) {
    if (left < 2) return false;
    const uint32_t limit = left - 1 > kMaxCopyLength ? kMaxCopyLength : left - 1;
    if (limit <= length) return false;
    InsertUpTo(p + 1);
    ahead_count_ = FindMatches(p + 1, limit, ahead_found_);
    ahead_length2_distance_ = length2_distance_;
    ahead_position_ = p + 1;
    return ahead_count_ > 0 && ahead_found_[ahead_count_ - 1].length > length;
  }

  // The copies at `p`, from the look ahead of LongerCopyFollows when it searched there.
  int Matches(uint32_t p, uint32_t limit, Match* found) {
    if (ahead_position_ != p) return FindMatches(p, limit, found);
    ahead_position_ = 0;
    std::copy(ahead_found_, ahead_found_ + ahead_count_, found);
    length2_distance_ = ahead_length2_distance_;
    return ahead_count_;
  }

  // The cheapest path over the block's positions. Positions inside a long match, short of its
  // last stretch, are not searched: the copies starting there are that match shortened, and
  // every length of its last stretch is weighed, so the paths may leave it anywhere there.
  void ParseBlock(uint32_t start, uint32_t end) {
    const uint32_t n = end - start;
    s_.node[0] = MakeNode(0, 0, 0);
    for (uint32_t i = 1; i <= n; ++i) s_.node[i] = MakeNode(kInfinite, 0, 0);
    Match found[kMaxMatches];
    uint32_t i = 0;
    uint32_t search_all_until = 0;
    uint32_t skip_to = 0;
    uint32_t landing[kMaxLandings];
    int landings = 0;
    int next_landing = 0;
    while (i < n) {
      const uint32_t p = start + i;
      InsertUpTo(p);
      const uint32_t here = NodeCost(s_.node[i]);
      Relax(i, 1, 0, here + kLiteralBits);
      uint32_t limit = n - i;
      if (limit > kMaxCopyLength) limit = kMaxCopyLength;
      if (p + 5 <= data_end_) Prefetch(p + 1);
      const int count = limit >= 2 ? Matches(p, limit, found) : 0;
      const uint32_t d2 = length2_distance_;
      const uint32_t longest = count > 0 ? found[count - 1].length : 0;
      const bool skip = longest >= kLongMatch && i >= search_all_until &&
                        !LongerCopyFollows(p, n - i, longest);
      const uint32_t all_from = skip ? longest - kLongMatchTail : kMaxCopyLength + 1;
      if (skip) {
        // In a run of one byte, copies from before it that end inside it are followed there: a
        // path may leave such a copy for the run's own (a run entered by a far copy, say).
        skip_to = i + all_from;
        landings = 0;
        next_landing = 0;
        const bool in_run = MatchLength(At(p) + 1, At(p), kLongMatch - 1) == kLongMatch - 1;
        for (uint32_t j = i + 2; in_run && j < skip_to && landings < kMaxLandings; ++j) {
          if (NodeCost(s_.node[j]) != kInfinite) landing[landings++] = j;
        }
        // Elsewhere a path that enters the match from before it goes on with the match itself.
        const uint32_t d = found[count - 1].distance;
        for (uint32_t j = i + 1; !in_run && j < skip_to; ++j) {
          const uint32_t cost = NodeCost(s_.node[j]);
          if (cost == kInfinite) continue;
          const uint32_t rest = i + longest - j;
          Relax(j, rest, d, cost + kLengthTable[rest].cost + DistanceCost(3, d));
        }
      }
      uint32_t length = 2;
      for (int k = 0; k < count; ++k) {
        const uint32_t d = found[k].distance;
        const uint32_t reach = found[k].length;
        if (length == 2) {
          if (d2 <= kMaxDistanceOfLength2) {
            Relax(i, 2, d2, here + kLengthTable[2].cost + DistanceCost(2, d2));
          }
          length = 3;
        }
        // Longer copies all carry the same distance code and low bits.
        const uint32_t base = here + DistanceCost(3, d);
        const uint32_t every_until = std::min(reach, kAllLengthsBelow - 1);
        for (; length <= every_until; ++length) {
          Relax(i, length, d, base + kLengthTable[length].cost);
        }
        for (; length <= reach; length = NextLengthToTry(length, reach, all_from)) {
          Relax(i, length, d, base + kLengthTable[length].cost);
        }
        length = reach + 1;
      }
      if (skip) search_all_until = i + longest;
      if (i + 1 < skip_to) {
        i = next_landing < landings ? landing[next_landing++] : skip_to;
      } else {
        ++i;
      }
    }
    // Link the cheapest path forwards, each token weighed with the one after it.
    uint32_t after = 0;
    for (uint32_t j = n; j > 0;) {
      const uint32_t length = NodeLength(s_.node[j]);
      const uint32_t i = j - length;
      s_.next[i] = static_cast<uint16_t>(j);
      if (length >= kLongMatch - kLongMatchTail || after >= kLongMatch - kLongMatchTail) {
        ImprovePair(start, n, i);
      }
      after = s_.next[i] - i;
      j = i;
    }
  }

  // Bits of one token: a literal (length 1) or a copy.
  uint32_t TokenCost(uint32_t length, uint32_t distance) const {
    if (length == 1) return kLiteralBits;
    if (length == 2 && distance > kMaxDistanceOfLength2) return kInfinite;
    return kLengthTable[length].cost + DistanceCost(length, distance);
  }

  // How many of the bytes from `from` on (at most `limit`) a copy of `distance` reproduces.
  uint32_t CopiesForward(uint32_t from, uint32_t distance, uint32_t limit) const {
    return MatchLength(At(from - distance), At(from), limit);
  }

  // How many of the bytes just before `from` (at most `limit`) a copy of `distance` reproduces:
  // the copy could have started that much earlier.
  uint32_t CopiesBackward(uint32_t from, uint32_t distance, uint32_t limit) const {
    const uint32_t room = from - distance - base_;  // window bytes before the copy's source
    if (limit > room) limit = room;
    const uint8_t* here = At(from);
    const uint8_t* source = At(from - distance);
    uint32_t k = 0;
    while (k + 8 <= limit) {
      const uint64_t x = Load64(here - k - 8);
      const uint64_t y = Load64(source - k - 8);
      if (x != y) return k + (std::countl_zero(x ^ y) >> 3);
      k += 8;
    }
    while (k < limit && here[-1 - static_cast<int>(k)] == source[-1 - static_cast<int>(k)]) ++k;
    return k;
  }

  // Two neighbouring tokens of the path may meet elsewhere, or be one copy, for fewer bits:
  // inside a long match the positions were not searched, so the path leaves one copy for the
  // next where the search was made, not where the length codes are cheapest. The token at `i`
  // and the next one are moved to their cheapest meeting point, or joined (and the joined copy
  // weighed with its next), while the bytes allow it.
  [[gnu::noinline]] void ImprovePair(uint32_t start, uint32_t n, uint32_t i) {
    for (;;) {
      const uint32_t j = s_.next[i];
      if (j >= n) return;
      const uint32_t k = s_.next[j];
      const uint32_t first = j - i;
      const uint32_t second = k - j;
      const uint32_t da = first > 1 ? NodeDistance(s_.node[j]) : 0;
      const uint32_t db = second > 1 ? NodeDistance(s_.node[k]) : 0;
      const uint32_t middle = start + j;
      // How far the first copy could go on, and how much earlier the second could start.
      const uint32_t later = da != 0 ? CopiesForward(middle, da, second) : 0;
      const uint32_t earlier = db != 0 ? CopiesBackward(middle, db, first) : 0;
      if (later == 0 && earlier == 0) return;
      uint64_t best = uint64_t{TokenCost(first, da)} + TokenCost(second, db);
      uint32_t joined_distance = 0;
      if (k - i <= kMaxCopyLength) {
        if (later == second && TokenCost(k - i, da) < best) {
          best = TokenCost(k - i, da);
          joined_distance = da;
        }
        if (earlier == first && TokenCost(k - i, db) < best) {
          best = TokenCost(k - i, db);
          joined_distance = db;
        }
      }
      if (joined_distance != 0) {
        s_.next[i] = static_cast<uint16_t>(k);
        s_.node[k] = MakeNode(0, k - i, joined_distance);
        continue;
      }
      if (da == 0 || db == 0) return;
      // The cost is the same all over a stretch where neither token changes its length code,
      // so only the last meeting point of each stretch is weighed.
      const uint32_t low =
          std::max(j - std::min(earlier, first - 1), k > kMaxCopyLength ? k - kMaxCopyLength : 0);
      const uint32_t high = std::min(j + std::min(later, second - 1), i + kMaxCopyLength);
      uint32_t meet = j;
      auto weigh = [&](uint32_t y) {
        if (y < low || y > high) return;
        const uint64_t cost = uint64_t{TokenCost(y - i, da)} + TokenCost(k - y, db);
        if (cost < best) {
          best = cost;
          meet = y;
        }
      };
      for (int code = 0; code <= kLengthSymbols; ++code) {
        weigh(i + kTokenLengthEnds[code]);
        weigh(k - kTokenLengthStarts[code]);
      }
      weigh(high);
      if (meet != j) {
        s_.next[i] = static_cast<uint16_t>(meet);
        s_.next[meet] = static_cast<uint16_t>(k);
        s_.node[meet] = MakeNode(0, meet - i, da);
        s_.node[k] = MakeNode(0, k - meet, db);
      }
      return;
    }
  }

  // Writes the block's path until a token ends at or after `until` (at most the block's end);
  // returns the position where that token ends.
  uint32_t EmitBlock(uint32_t start, uint32_t until) {
    uint32_t i = 0;
    while (start + i < until && !failed_) {
      const uint32_t j = s_.next[i];
      const uint32_t length = j - i;
      if (length == 1) {
        PutBits(uint32_t{At(start + i)[0]} << 1, kLiteralBits);
      } else {
        PutCopyLength(length);
        const uint32_t distance = NodeDistance(s_.node[j]);
        const int low = length == 2 ? kLength2LowBits : dictionary_code_;
        const PrefixCode code = kDistanceCodes[(distance - 1) >> low];
        PutBits(code.code, code.bits);
        PutBits((distance - 1) & ((1u << low) - 1), low);
      }
      i = j;
    }
    return start + i;
  }

  void PutCopyLength(uint32_t length) {
    const int symbol = kLengthTable[length].symbol;
    PutBits(1, 1);
    PutBits(kLengthCodes[symbol].code, kLengthCodes[symbol].bits);
    PutBits(length - 2 - kLengthBase[symbol], kLengthExtraBits[symbol]);
  }

  void PutBits(uint32_t value, int n) {
    bits_ |= static_cast<uint64_t>(value) << bit_count_;
    bit_count_ += n;
    if (bit_count_ >= 32) {
      for (int k = 0; k < 4; ++k) s_.out[out_len_++] = static_cast<uint8_t>(bits_ >> (8 * k));
      bits_ >>= 32;
      bit_count_ -= 32;
      if (out_len_ >= kOutputChunk) Flush();
    }
  }

  void PutByte(uint8_t value) { PutBits(value, 8); }

  void FlushBits() {
    while (bit_count_ > 0) {
      s_.out[out_len_++] = static_cast<uint8_t>(bits_);
      bits_ >>= 8;
      bit_count_ = bit_count_ > 8 ? bit_count_ - 8 : 0;
    }
  }

  void Flush() {
    if (failed_ || out_len_ == 0) return;
    uint16_t count = static_cast<uint16_t>(out_len_);
    const uint16_t asked = count;
    if (write_(s_.out, count, context_) != asked) failed_ = true;
    out_len_ = 0;
  }

  ImplodeState& s_;
  ImplodeReadCallback read_;
  ImplodeWriteCallback write_;
  void* context_;
  const int dictionary_code_;
  const uint32_t dictionary_bytes_;
  uint32_t base_ = 0;
  uint32_t data_end_ = 0;
  uint32_t next_insert_ = 0;
  uint32_t insert_limit_ = 0;
  uint32_t length2_distance_ = 0;
  // The search LongerCopyFollows made one position ahead.
  uint32_t ahead_position_ = 0;
  int ahead_count_ = 0;
  uint32_t ahead_length2_distance_ = 0;
  Match ahead_found_[kMaxMatches];
  // The largest distance of each distance code length (for copies longer than 2), nearest first.
  uint32_t cost_step_[kMaxCodeBits] = {};
  int cost_steps_ = 0;
  uint64_t bits_ = 0;
  int bit_count_ = 0;
  size_t out_len_ = 0;
  bool failed_ = false;
};

int DictionaryCode(uint16_t dictionary_size) {
  for (int code = kMinDictionaryCode; code <= kMaxDictionaryCode; ++code) {
    if (dictionary_size == DictionaryBytes(code)) return code;
  }
  return 0;
}

}  // namespace

int implode(ImplodeReadCallback read, ImplodeWriteCallback write, void* work_buffer,
            void* context, uint16_t type, uint16_t dictionary_size) {
  if (type != kImplodeBinary) return kImplodeBadMode;
  const int code = DictionaryCode(dictionary_size);
  if (code == 0) return kImplodeBadDictionarySize;
  ImplodeState* s =
      implode_internal::PlaceInWorkArea<ImplodeState>(work_buffer, kImplodeWorkBufferSize);
  if (s == nullptr || read == nullptr || write == nullptr) return kImplodeBadData;
  return Encoder(*s, read, write, context, code).Run();
}

}  // namespace kirva
