#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "platform/implode/exact_optimum.h"
#include "platform/implode/kit_test_support.h"

namespace kirva {
namespace {

using kit_test::Bytes;
using kit_test::ExplodeBytes;
using kit_test::ImplodeBytes;

TEST(Implode, EmptyInputGivesHeaderAndEndCode) {
  Bytes stream;
  ASSERT_EQ(ImplodeBytes({}, stream), kImplodeOk);
  EXPECT_EQ(stream, (Bytes{0x00, 0x06, 0x01, 0xFF}));
}

TEST(Implode, CorpusRoundTripsForEveryDictionaryAndReadPieceSize) {
  for (const auto& item : kit_test::Corpus()) {
    for (uint16_t dictionary : {1024, 2048, 4096}) {
      for (size_t piece : {0u, 1000u}) {
        Bytes stream, back;
        ASSERT_EQ(ImplodeBytes(item.data, stream, dictionary, piece), kImplodeOk) << item.name;
        ASSERT_EQ(ExplodeBytes(stream, back), kImplodeOk) << item.name;
        EXPECT_EQ(back, item.data) << item.name << " dictionary " << dictionary;
      }
    }
  }
}

// Ten times: 26 bytes, 500 others, bytes 1 to 149 of a 150-byte piece whose first 26 bytes are
// those 26, 10 of the others, then the whole piece. At the piece a 26-byte copy reaches far back,
// but one byte on a 149-byte copy starts near by: a literal and that copy cost less than taking
// the far copy whole and copying the rest after it.
Bytes FarCopyBeforeANearLongerOne() {
  Bytes d;
  for (uint32_t k = 0; k < 10; ++k) {
    const Bytes piece = kit_test::MakeRandom(150, 100 + k);
    const Bytes others = kit_test::MakeRandom(500, 200 + k);
    d.insert(d.end(), piece.begin(), piece.begin() + 26);
    d.insert(d.end(), others.begin(), others.end());
    d.insert(d.end(), piece.begin() + 1, piece.end());
    d.insert(d.end(), others.begin(), others.begin() + 10);
    d.insert(d.end(), piece.begin(), piece.end());
  }
  return d;
}

TEST(Implode, ChoosesCheapCopies) {
  // Each fixture with the most bytes its stream may take: a run is a 3-byte copy of 518 bytes
  // after the first byte (one more copy where the input is cut into blocks), random data costs
  // at most the 9 bits of a literal per byte and the header and end code.
  struct Case {
    const char* what;
    Bytes data;
    size_t max_stream;
  };
  const Case cases[] = {
      {"51 times A", Bytes(51, 'A'), 9},
      {"100000 zeros", Bytes(100000, 0), 2 + (100000 / 518 + 100000 / 8192 + 2) * 3 + 2},
      {"random", kit_test::MakeRandom(10000, 1), 2 + 10000 * 9 / 8 + 3},
      // Taking the far copy whole gives 7409 bytes.
      {"far copy before a longer near one", FarCopyBeforeANearLongerOne(), 7398},
  };
  for (const Case& c : cases) {
    Bytes stream;
    ASSERT_EQ(ImplodeBytes(c.data, stream), kImplodeOk);
    EXPECT_LE(stream.size(), c.max_stream) << c.what;
  }
}

// Input is parsed in blocks of 16384 bytes: a copy reaching back across one block's end and
// running on into the next costs nothing extra, nor does a run crossing them, so these streams
// are the smallest the format allows.
TEST(Implode, BlockEndsCostNothing) {
  Bytes copies = kit_test::MakeRandom(17500, 3);
  std::copy_n(copies.begin() + 13000, 1500, copies.begin() + 15500);
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"zeros", Bytes(17500, 0)},
      {"random with copies across block ends", copies},
  };
  for (const auto& [what, data] : cases) {
    Bytes stream;
    ASSERT_EQ(ImplodeBytes(data, stream), kImplodeOk);
    EXPECT_EQ(stream.size(), kit_test::ExactOptimumBytes(data)) << what;
  }
}

// Record files (zero-padded fields, long copies from the records before) and long runs come
// within half a percent of the smallest stream the format allows: the copies inside a long
// match meet where their length codes are cheapest, and a run is not cut where a block ends.
TEST(Implode, RecordFilesAndRunsComeCloseToTheOptimum) {
  // Zero padding of many lengths, each run followed by a key that an older record shares: the
  // cheap copy takes the padding and the key together from far back.
  Bytes padded;
  std::mt19937 rng(1);
  while (padded.size() < 20000) {
    padded.insert(padded.end(), 30 + rng() % 30, 0);
    padded.push_back('K');
    padded.push_back(static_cast<uint8_t>(rng() % 24));
    for (int i = 0; i < 4; ++i) padded.push_back(static_cast<uint8_t>(rng()));
  }
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"records", kit_test::MakeDataSet(16000, 21)},
      {"runs", kit_test::MakeRuns(60000, 24)},
      {"padded keys", padded},
  };
  for (const auto& [what, data] : cases) {
    Bytes stream;
    ASSERT_EQ(ImplodeBytes(data, stream), kImplodeOk);
    EXPECT_LE(static_cast<double>(stream.size()),
              1.005 * static_cast<double>(kit_test::ExactOptimumBytes(data)))
        << what;
  }
}

TEST(Implode, RejectsAsciiModeAndOddDictionarySizes) {
  std::vector<uint8_t> work(kImplodeWorkBufferSize);
  const Bytes in{1, 2, 3};
  kit_test::MemoryStreams streams;
  streams.in = &in;
  auto run = [&](uint16_t type, uint16_t dictionary) {
    return implode(&kit_test::MemoryStreams::Read, &kit_test::MemoryStreams::Write, work.data(),
                   &streams, type, dictionary);
  };
  EXPECT_EQ(run(kImplodeAscii, 4096), kImplodeBadMode);
  EXPECT_EQ(run(kImplodeBinary, 8192), kImplodeBadDictionarySize);
  EXPECT_EQ(run(kImplodeBinary, 512), kImplodeBadDictionarySize);
  EXPECT_TRUE(streams.out.empty());
}

TEST(Implode, RefusedWriteEndsWithFailure) {
  std::vector<uint8_t> work(kImplodeWorkBufferSize);
  const Bytes in = kit_test::MakeRandom(50000, 2);
  kit_test::MemoryStreams streams;
  streams.in = &in;
  streams.limit = 10000;
  EXPECT_EQ(implode(&kit_test::MemoryStreams::Read, &kit_test::MemoryStreams::Write, work.data(),
                    &streams, kImplodeBinary, 4096),
            kImplodeWriteFailed);
}

TEST(Implode, WorkBufferMayHaveAnyAlignment) {
  std::vector<uint8_t> work(kImplodeWorkBufferSize + 1);
  const Bytes in = kit_test::MakeText(5000, 4);
  kit_test::MemoryStreams streams;
  streams.in = &in;
  ASSERT_EQ(implode(&kit_test::MemoryStreams::Read, &kit_test::MemoryStreams::Write,
                    work.data() + 1, &streams, kImplodeBinary, 4096),
            kImplodeOk);
  Bytes back;
  ASSERT_EQ(ExplodeBytes(streams.out, back), kImplodeOk);
  EXPECT_EQ(back, in);
}

}  // namespace
}  // namespace kirva
