/*
 * Exercises explode with hand-written streams, streams made by implode, and damaged ones. The
 * known streams fix the format independently of the compressor, while the round trips cover longer
 * data and the smaller dictionaries. Other tests check the count of unused input bytes, the result
 * codes for bad input and a refused write, and that random or altered streams come to an end.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/implode/kit_test_support.h"

namespace kirva {
namespace {

using kit_test::Bytes;
using kit_test::ExplodeBytes;
using kit_test::ImplodeBytes;

Bytes B(std::initializer_list<int> v) {
  Bytes out;
  for (int x : v) out.push_back(static_cast<uint8_t>(x));
  return out;
}

Bytes S(const std::string& s) { return Bytes(s.begin(), s.end()); }

struct Vector {
  Bytes stream;
  Bytes plain;
};

const std::vector<Vector>& KnownStreams() {
  // Bytes are read from the low bit up, after a header of mode and dictionary code. In the second
  // stream 0xC2 0x02 forms 0x02C2: the lowest bit, 0, marks a literal, and the next eight bits are
  // 0x61, the letter a.
  static const std::vector<Vector> v = {
      {B({0x00, 0x06, 0x01, 0xFF}), {}},
      {B({0x00, 0x06, 0xC2, 0x02, 0xFE, 0x01}), S("a")},
      {B({0x00, 0x06, 0xC2, 0x88, 0xD5, 0x83, 0x80, 0x7F}), S("abababab")},
      {B({0x00, 0x06, 0x82, 0x04, 0x85, 0xD2, 0x41, 0xC0, 0x3F}), Bytes(51, 'A')},
  };
  return v;
}

TEST(Explode, DecodesKnownStreamsWhateverPiecesTheInputComesIn) {
  for (const Vector& v : KnownStreams()) {
    for (size_t piece : {0u, 1u, 3u}) {
      Bytes out;
      EXPECT_EQ(ExplodeBytes(v.stream, out, piece), kImplodeOk);
      EXPECT_EQ(out, v.plain);
    }
  }
}

// What follows a stream's end code is counted, whatever pieces the input comes in, so a
// caller can hold a stream to its exact length.
TEST(Explode, CountsTheBytesDeliveredAfterTheEndCode) {
  Bytes text_stream;
  ASSERT_EQ(ImplodeBytes(kit_test::MakeText(9000, 4), text_stream), kImplodeOk);
  std::vector<Bytes> streams = {text_stream};
  for (const Vector& v : KnownStreams()) streams.push_back(v.stream);
  for (const Bytes& stream : streams) {
    for (size_t extra : {0u, 1u, 7u, 3000u}) {
      for (size_t piece : {0u, 1u, 5u}) {
        Bytes in = stream;
        in.insert(in.end(), extra, 0xA5);
        std::vector<uint8_t> work(kExplodeWorkBufferSize);
        kit_test::MemoryStreams streams_io;
        streams_io.in = &in;
        streams_io.piece = piece;
        // A start value other than 0 shows whether explode really stores the count.
        size_t unused = 99;
        ASSERT_EQ(explode(&kit_test::MemoryStreams::Read, &kit_test::MemoryStreams::Write, work.data(), &streams_io,
                          unused),
                  kImplodeOk);
        // Only delivered bytes count, not all that were appended: the decoder stops reading at the
        // end code. If the first read fills the 2048-byte input chunk, a 4-byte stream leaves 2044
        // unused even with 3000 bytes behind it.
        EXPECT_EQ(unused, streams_io.pos - stream.size()) << stream.size() << " " << extra << " " << piece;
      }
    }
  }
}

TEST(Explode, EveryTruncationOfAStreamFails) {
  Bytes plain = kit_test::MakeText(3000, 1);
  Bytes stream;
  ASSERT_EQ(ImplodeBytes(plain, stream), kImplodeOk);
  for (const Vector& v : KnownStreams()) {
    // The cuts include an empty input and a bare header. Even losing just the last byte must fail,
    // since that byte holds bits of the end code.
    for (size_t cut = 0; cut < v.stream.size(); ++cut) {
      Bytes in(v.stream.begin(), v.stream.begin() + cut), out;
      EXPECT_NE(ExplodeBytes(in, out), kImplodeOk) << "cut at " << cut;
    }
  }
  // Samples the longer stream at steps of 37 bytes to keep the number of decodes small.
  for (size_t cut = 0; cut < stream.size(); cut += 37) {
    Bytes in(stream.begin(), stream.begin() + cut), out;
    EXPECT_NE(ExplodeBytes(in, out), kImplodeOk) << "cut at " << cut;
  }
}

TEST(Explode, RejectsBadHeadersAndCopiesBeforeTheStart) {
  struct Case {
    const char* what;
    Bytes stream;
    int result;
  };
  // The decoder reads both header bytes before judging them and looks at the mode first, so the
  // dictionary code matters only in binary mode.
  const Case cases[] = {
      {"ASCII mode", B({0x01, 0x06, 0x01, 0xFF}), kImplodeBadMode},
      {"unknown mode", B({0x07, 0x06, 0x01, 0xFF}), kImplodeBadMode},
      {"dictionary code 3", B({0x00, 0x03, 0x01, 0xFF}), kImplodeBadDictionarySize},
      {"dictionary code 7", B({0x00, 0x07, 0x01, 0xFF}), kImplodeBadDictionarySize},
      // A length-2 copy at distance 1 as the first token: nothing to copy from yet.
      {"copy on empty output", B({0x00, 0x06, 0x3B, 0x00}), kImplodeBadData},
      // "a", then a copy of 4 reaching 2 bytes back.
      {"copy beyond output", B({0x00, 0x06, 0xC2, 0xE6, 0x00, 0x00}), kImplodeBadData},
  };
  for (const Case& c : cases) {
    Bytes out;
    EXPECT_EQ(ExplodeBytes(c.stream, out), c.result) << c.what;
  }
}

TEST(Explode, SmallerDictionariesDecode) {
  const Bytes plain = kit_test::MakeDataSet(20000, 2);
  for (uint16_t dictionary : {1024, 2048, 4096}) {
    Bytes stream, out;
    ASSERT_EQ(ImplodeBytes(plain, stream, dictionary), kImplodeOk);
    // The header stores a code rather than the size: 64 shifted left by 4, 5 or 6 gives 1024, 2048
    // or 4096.
    EXPECT_EQ(stream[1], dictionary == 1024 ? 4 : dictionary == 2048 ? 5 : 6);
    ASSERT_EQ(ExplodeBytes(stream, out), kImplodeOk);
    EXPECT_EQ(out, plain);
  }
}

TEST(Explode, RefusedWriteEndsWithFailure) {
  const Bytes plain = kit_test::MakeRandom(20000, 3);
  Bytes stream, out;
  ASSERT_EQ(ImplodeBytes(plain, stream), kImplodeOk);
  // The decoder first writes when at least 8192 bytes are buffered, already more than the 5000
  // given here, so the refusal comes at its first write.
  EXPECT_EQ(ExplodeBytes(stream, out, 0, 5000), kImplodeWriteFailed);
  EXPECT_LE(out.size(), 5000u);
}

// Random bytes after a valid header and valid streams with bytes changed: each must end (with
// any result) without touching memory outside the buffers; the sanitizers watch that.
TEST(Explode, SurvivesRandomAndMutatedInput) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 3000; ++round) {
    // At least two bytes, so that the header can be set below. A valid mode and a code from 4 to 6
    // let the random bytes reach the token decoder instead of failing at the header checks.
    Bytes in(2 + rng() % 600);
    for (auto& b : in) b = static_cast<uint8_t>(rng());
    in[0] = 0;
    in[1] = static_cast<uint8_t>(4 + rng() % 3);
    Bytes out;
    ExplodeBytes(in, out, rng() % 4);
  }
  const Bytes plain = kit_test::MakeText(9000, 9);
  Bytes stream;
  ASSERT_EQ(ImplodeBytes(plain, stream), kImplodeOk);
  for (int round = 0; round < 1500; ++round) {
    Bytes in = stream;
    // Flips one to four bits, the count being drawn once per round. The offset of 2 spares the
    // header, and two flips may hit the same bit and cancel, which is why no result is expected.
    for (int k = 1 + rng() % 4; k > 0; --k) in[2 + rng() % (in.size() - 2)] ^= 1 << (rng() % 8);
    Bytes out;
    ExplodeBytes(in, out, rng() % 3);
  }
}

}  // namespace
}  // namespace kirva
