// Helpers for the tests and benchmarks of the compression kit: whole-buffer implode and explode
// through in-memory callbacks, and a corpus of generated inputs of the kinds a backup set holds.
// Not part of the library's interface; nothing in the programs includes it.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/implode/compression_kit.h"

namespace kirva::kit_test {

using Bytes = std::vector<uint8_t>;

// One callback context for both directions: input delivered in pieces of at most `piece` bytes
// (0: as much as asked), output collected and refused once it would pass `limit` bytes.
struct MemoryStreams {
  const Bytes* in = nullptr;
  size_t pos = 0;
  size_t piece = 0;
  Bytes out;
  size_t limit = SIZE_MAX;

  static uint16_t Read(uint8_t* buffer, uint16_t& count, void* context) {
    auto* self = static_cast<MemoryStreams*>(context);
    size_t n = self->in->size() - self->pos;
    if (n > count) n = count;
    if (self->piece != 0 && n > self->piece) n = self->piece;
    if (n > 0) std::memcpy(buffer, self->in->data() + self->pos, n);
    self->pos += n;
    count = static_cast<uint16_t>(n);
    return static_cast<uint16_t>(n);
  }

  static uint16_t Write(const uint8_t* buffer, uint16_t& count, void* context) {
    auto* self = static_cast<MemoryStreams*>(context);
    if (self->out.size() + count > self->limit) return 0;
    self->out.insert(self->out.end(), buffer, buffer + count);
    return count;
  }
};

inline int ImplodeBytes(const Bytes& in, Bytes& out, uint16_t dictionary = 4096,
                        size_t piece = 0) {
  std::vector<uint8_t> work(kImplodeWorkBufferSize);
  MemoryStreams streams;
  streams.in = &in;
  streams.piece = piece;
  const int result = implode(&MemoryStreams::Read, &MemoryStreams::Write, work.data(), &streams,
                             kImplodeBinary, dictionary);
  out = std::move(streams.out);
  return result;
}

// `unused`, when given, receives the bytes of `in` after the end code (not delivered or not
// needed).
inline int ExplodeBytes(const Bytes& in, Bytes& out, size_t piece = 0,
                        size_t limit = SIZE_MAX, size_t* unused = nullptr) {
  std::vector<uint8_t> work(kExplodeWorkBufferSize);
  MemoryStreams streams;
  streams.in = &in;
  streams.piece = piece;
  streams.limit = limit;
  size_t after_end = 0;
  const int result =
      explode(&MemoryStreams::Read, &MemoryStreams::Write, work.data(), &streams, after_end);
  if (unused != nullptr) *unused = after_end + (in.size() - streams.pos);
  out = std::move(streams.out);
  return result;
}

// English-like lines of words, as in help texts and notes.
inline Bytes MakeText(size_t size, uint32_t seed) {
  static const char* const kWords[] = {
      "the", "member", "of", "household", "contribution", "pledge", "fund", "and", "to",
      "meeting", "group", "attendance", "deposit", "address", "a", "in", "is", "for", "record",
      "backup", "restore", "disk", "file", "with", "that", "on", "as", "by", "Kirvandelstrome",
      "records", "from", "this", "be", "or", "are", "each", "date", "total", "amount", "list"};
  std::mt19937 rng(seed);
  Bytes out;
  size_t column = 0;
  while (out.size() < size) {
    const std::string word = kWords[rng() % std::size(kWords)];
    if (column + word.size() > 72) {
      out.push_back('\r');
      out.push_back('\n');
      column = 0;
    } else if (column > 0) {
      out.push_back(rng() % 12 == 0 ? '.' : ' ');
      ++column;
    }
    out.insert(out.end(), word.begin(), word.end());
    column += word.size();
  }
  out.resize(size);
  return out;
}

// Fixed-size records like those of the data-set files: a header of little-endian numbers,
// length-prefixed names padded with zeros, dates as day numbers and money as doubles.
inline Bytes MakeDataSet(size_t size, uint32_t seed) {
  static const char* const kNames[] = {"Anderson", "Baker", "Carlsen", "Dubois", "Eriksson",
                                       "Fischer", "Garcia", "Hansen", "Ivanova", "Jensen"};
  static const char* const kStreets[] = {"Main Street", "Church Road", "Mill Lane",
                                         "Station Avenue", "Park Row"};
  std::mt19937 rng(seed);
  Bytes out;
  uint32_t id = 1000;
  auto put_le = [&out](uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto put_text = [&out](const std::string& s, size_t field) {
    out.push_back(static_cast<uint8_t>(s.size()));
    for (size_t i = 0; i < field; ++i) out.push_back(i < s.size() ? s[i] : 0);
  };
  while (out.size() < size) {
    put_le(0x0102, 2);
    put_le(id++, 4);
    put_le(rng() % 3, 1);
    put_text(kNames[rng() % std::size(kNames)], 30);
    put_text(std::string(kNames[rng() % std::size(kNames)]).substr(0, 1) + ".", 20);
    put_text(std::to_string(rng() % 900 + 1) + " " + kStreets[rng() % std::size(kStreets)], 40);
    put_le(143000 + rng() % 2000, 4);
    const double amount = static_cast<double>(rng() % 100000) / 100.0;
    uint64_t bits;
    static_assert(sizeof(bits) == sizeof(amount));
    __builtin_memcpy(&bits, &amount, sizeof bits);
    put_le(bits, 8);
    out.insert(out.end(), 16, 0);
  }
  out.resize(size);
  return out;
}

inline Bytes MakeRandom(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes out(size);
  for (auto& b : out) b = static_cast<uint8_t>(rng());
  return out;
}

// Runs of one byte of random lengths, the worst case for match searching.
inline Bytes MakeRuns(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes out;
  while (out.size() < size) out.insert(out.end(), 1 + rng() % 1200, static_cast<uint8_t>(rng() % 4));
  out.resize(size);
  return out;
}

struct CorpusItem {
  std::string name;
  Bytes data;
};

// The interoperability corpus: every kind, empty and one-byte inputs, sizes around a block.
inline std::vector<CorpusItem> Corpus() {
  std::vector<CorpusItem> items;
  items.push_back({"empty", {}});
  items.push_back({"one byte", {0x41}});
  items.push_back({"two bytes", {0x00, 0x00}});
  for (size_t size : {4095u, 4096u, 4097u, 8192u, 8193u}) {
    items.push_back({"text " + std::to_string(size), MakeText(size, static_cast<uint32_t>(size))});
  }
  items.push_back({"text 60000", MakeText(60000, 7)});
  items.push_back({"data set 4096", MakeDataSet(4096, 3)});
  items.push_back({"data set 70000", MakeDataSet(70000, 4)});
  items.push_back({"random 4097", MakeRandom(4097, 5)});
  items.push_back({"random 30000", MakeRandom(30000, 6)});
  items.push_back({"runs 40000", MakeRuns(40000, 8)});
  items.push_back({"zeros 100000", Bytes(100000, 0)});
  return items;
}

}  // namespace kirva::kit_test
