// The readers take any bytes: random pages, randomly corrupted data and index files, random
// journals and random variable-length record files give error codes, never a crash, a read
// outside a buffer or an endless loop.
#include <gtest/gtest.h>

#include <algorithm>

#include <random>
#include <string>
#include <vector>

#include "convert/storage/keyed_file/index_page.h"
#include "convert/storage/keyed_file/keyed_file_engine.h"
#include "convert/storage/keyed_file/keyed_file_test_support.h"
#include "convert/storage/keyed_file/structure_checker.h"
#include "convert/storage/keyed_file/variable_length_records.h"

namespace kirva {
namespace {

using testing_support::KeyedFileTest;
using testing_support::Record;

TEST(IndexPageFuzz, AnyBytesPassTheCheckOrAreRefused) {
  std::mt19937 rng(7);
  std::vector<uint8_t> bytes(2600);
  for (int round = 0; round < 20000; ++round) {
    int keyLength = 1 + static_cast<int>(rng() % 32);
    size_t size = rng() % (keyed::PageSize(keyLength) + 20);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(rng());
    if (round % 2 == 0 && size >= 2) {  // plausible counts reach the entry checks
      bytes[0] = static_cast<uint8_t>(1 + rng() % 62);
      bytes[1] = 0;
    }
    keyed::PageLimits limits{keyLength, static_cast<int32_t>(rng() % 1000)};
    if (!keyed::CheckPage(std::span<const uint8_t>(bytes.data(), size), limits)) continue;
    keyed::ConstPackedPage page(bytes.data(), keyLength);
    ASSERT_GE(page.Count(), 1);
    ASSERT_LE(page.Count(), 62);
    ASSERT_LE(static_cast<size_t>(page.UsedBytes()), size);
    for (int i = 1; i <= page.Count(); ++i) {
      ASSERT_LE(page.Key(i).size(), static_cast<size_t>(keyLength));
      int32_t child = page.Child(i);
      if (page.IsLeaf()) {
        ASSERT_EQ(child, 0);
      } else {
        ASSERT_GE(child, 1);
        ASSERT_LE(child, limits.pagesAllocated);
      }
    }
    // A page read into a buffer with an entry put in and taken out again keeps every used byte,
    // those behind each key length too.
    keyed::PageBuffer buffer;
    std::copy(bytes.begin(), bytes.begin() + page.UsedBytes(), buffer.begin());
    keyed::PackedPage copy(buffer.data(), keyLength);
    int position = 1 + static_cast<int>(rng() % static_cast<unsigned>(page.Count() + 1));
    keyed::InsertAt(copy, position, keyed::NewEntry(1, "k", keyLength));
    keyed::RemoveAt(copy, position);
    ASSERT_EQ(copy.UsedBytes(), page.UsedBytes());
    ASSERT_TRUE(std::equal(buffer.begin(), buffer.begin() + copy.UsedBytes(), bytes.begin()));
  }
}

class CorruptFileTest : public KeyedFileTest {
 protected:
  static constexpr int32_t kR = 30;

  void Build() {
    Create("F", kR, {{6, false}, {10, true}});
    KfFileBlock block = Open("F");
    for (int i = 0; i < 400; ++i) {
      int32_t n = 0;
      KfInsertRecord(block, n, Record(kR, static_cast<uint8_t>(i)));
      KfInsertKey(block, 1, n, "U" + std::to_string(10000 + i * 37 % 400));
      KfInsertKey(block, 2, n, "D" + std::to_string(i % 13));
    }
    for (int i = 0; i < 60; ++i) {
      KfRemoveKey(block, 1, 0, "U" + std::to_string(10000 + i * 5));
      KfRemoveRecord(block, 1 + i * 3);
    }
    Close(block);
    data_ = Bytes("F.DAT");
    index_ = Bytes("F.IDX");
  }

  void Corrupt(std::mt19937& rng, std::vector<uint8_t>& bytes, size_t hot) {
    int changes = 1 + static_cast<int>(rng() % 6);
    for (int c = 0; c < changes; ++c) {
      // Headers and page heads are where a single bad byte does the most.
      size_t range = rng() % 2 == 0 ? std::min(hot, bytes.size()) : bytes.size();
      size_t at = rng() % range;
      if (rng() % 3 == 0 && at + 4 <= bytes.size()) {
        static const int32_t kLongs[] = {-1, 0, 1, 2, 62, 63, 1000, 0x7FFFFFFF, -2};
        WriteI32(bytes, at, kLongs[rng() % 9]);
      } else {
        bytes[at] = static_cast<uint8_t>(rng());
      }
    }
  }

  // Every operation on whatever opened; none may crash or run on for ever.
  void Exercise(KfFileBlock block, std::mt19937& rng) {
    int32_t n = 0;
    for (int k = 1; k <= 2; ++k) {
      std::string key = "U10100";
      KfFindExact(block, k, n, key);
      KfFindAtLeast(block, k, n, key);
      key = "D5";
      KfFindAbove(block, k, n, key);
      KfHasEntry(block, k, 3, "D3");
      KfResetCursor(block, k);
      for (int steps = 0; steps < 3000; ++steps) {
        KfStepForward(block, k, n, key);
        if (!KfOk()) break;
        ASSERT_LT(steps, 2999) << "the scan does not end";
      }
      KfResetCursor(block, k);
      for (int steps = 0; steps < 50 && KfOk(); ++steps) KfStepBack(block, k, n, key);
    }
    for (int i = 0; i < 40; ++i) {
      KfInsertRecord(block, n, Record(kR, 9));
      KfInsertKey(block, 1 + static_cast<int>(rng() % 2), static_cast<int32_t>(rng() % 500),
                  "N" + std::to_string(rng() % 300));
      KfRemoveKey(block, 1, 0, "U" + std::to_string(10000 + rng() % 400));
      KfRemoveKey(block, 2, static_cast<int32_t>(rng() % 400), "D" + std::to_string(rng() % 13));
      KfRemoveRecord(block, static_cast<int32_t>(rng() % 420));
      std::vector<uint8_t> buffer(kR);
      KfReadRecord(block, static_cast<int32_t>(rng() % 420), buffer);
    }
    KfFlush(block);
  }

  std::vector<uint8_t> data_, index_;
};

TEST_F(CorruptFileTest, CorruptHeadersPagesAndChainsNeverCrash) {
  Build();
  std::mt19937 rng(11);
  int opened = 0;
  for (int round = 0; round < 120; ++round) {
    std::vector<uint8_t> data = data_, index = index_;
    if (round % 3 != 1) Corrupt(rng, index, 4 * 1000);
    if (round % 3 != 0) Corrupt(rng, data, 21 + 20 * kR);
    WriteFile("F.DAT", data);
    WriteFile("F.IDX", index);
    KfFileBlock block = nullptr;
    KfOpen(block, Name("F"), false, false, false, false);
    if (block != nullptr) {
      ++opened;
      ASSERT_NO_FATAL_FAILURE(Exercise(block, rng)) << "round " << round;
      KfClose(block);
    }
    CheckKeyedFileStructure(Name("F"));
  }
  EXPECT_GT(opened, 20);  // the corruption left many files openable: their pages were read
}

TEST_F(CorruptFileTest, RandomJournalsAreReplayedOrRefused) {
  Build();
  std::mt19937 rng(12);
  for (int round = 0; round < 150; ++round) {
    WriteFile("F.DAT", data_);
    WriteFile("F.IDX", index_);
    std::vector<uint8_t> journal{0};
    int records = 1 + static_cast<int>(rng() % 4);
    for (int r = 0; r < records; ++r) {
      uint16_t tag = rng() % 4 == 0 ? static_cast<uint16_t>(rng()) :
                     rng() % 2 == 0 ? 1000 : static_cast<uint16_t>(1 + rng() % 62);
      journal.push_back(static_cast<uint8_t>(tag));
      journal.push_back(static_cast<uint8_t>(tag >> 8));
      journal.push_back(static_cast<uint8_t>(rng() % 3));  // index number, mostly in range
      journal.push_back(0);
      size_t body = rng() % 200;
      for (size_t i = 0; i < body; ++i) journal.push_back(static_cast<uint8_t>(rng() % 5 == 0 ? rng() : 0));
    }
    WriteFile("F.DIA", journal);
    KfFileBlock block = nullptr;
    KfOpen(block, Name("F"), false, false, rng() % 2 == 0, false);
    if (block != nullptr) {
      ASSERT_NO_FATAL_FAILURE(Exercise(block, rng));
      KfClose(block);
    } else {
      EXPECT_NE(KfErrorCode(), 0);
    }
  }
}

// Pages that each pass the page check but do not make a sound tree: children pointing at the
// page itself, an ancestor, a leaf of another depth or a free page, counts cut below the
// minimum, keys out of order, a root or free head pointing into the tree. Changes on such a tree
// split, redistribute, borrow and merge pages that share or repeat pages; they may fail with a
// code but never step outside a page buffer.
TEST_F(KeyedFileTest, SoundPagesOfAnUnsoundTreeNeverCrashAChange) {
  constexpr int kL = 4, kSlot = 6 + 62 * (kL + 9);
  auto key = [](uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 8), static_cast<char>(v)};
  };
  Create("S", 24, {{kL, true}});
  KfFileBlock block = Open("S");
  for (uint32_t v = 0; v < 4000; ++v) KfInsertKey(block, 1, static_cast<int32_t>(v), key(v * 7));
  for (uint32_t v = 0; v < 4000; v += 5) KfRemoveKey(block, 1, static_cast<int32_t>(v), key(v * 7));
  ASSERT_TRUE(KfOk()) << KfErrorCode();
  Close(block);
  const std::vector<uint8_t> sound = Bytes("S.IDX");
  const int32_t pages = Long(sound, keyed::kIndexPagesAllocated);
  ASSERT_GT(pages, 50);  // three levels

  std::mt19937 rng(21);
  for (int round = 0; round < 80; ++round) {
    std::vector<uint8_t> bytes = sound;
    auto page = [&](int32_t p) { return keyed::PackedPage(bytes.data() + static_cast<size_t>(p) * kSlot, kL); };
    auto any = [&] { return 1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(pages)); };
    int changes = 1 + static_cast<int>(rng() % 4);
    for (int c = 0; c < changes; ++c) {
      keyed::PackedPage p = page(any());
      if (p.Count() < 1 || p.Count() > 62) continue;  // a free page
      switch (rng() % 6) {
        case 0:  // a child elsewhere
          if (!p.IsLeaf()) p.SetChild(static_cast<int>(rng() % static_cast<uint32_t>(p.Count() + 1)), any());
          break;
        case 1:  // a page below the minimum
          p.SetCount(1 + static_cast<int>(rng() % static_cast<uint32_t>(p.Count())));
          break;
        case 2: {  // two entries swapped
          int a = 1 + static_cast<int>(rng() % static_cast<uint32_t>(p.Count()));
          int b = 1 + static_cast<int>(rng() % static_cast<uint32_t>(p.Count()));
          std::swap_ranges(p.Entry(a), p.Entry(a) + kL + 9, p.Entry(b));
          break;
        }
        case 3:  // a leaf made an inner page
          for (int i = 0; i <= p.Count(); ++i) p.SetChild(i, any());
          break;
        case 4:
          WriteI32(bytes, keyed::kIndexRoot, any());
          break;
        default:
          WriteI32(bytes, keyed::kIndexFreeHead, any());
          WriteI32(bytes, keyed::kIndexFreeCount, 1 + static_cast<int32_t>(rng() % 5));
          break;
      }
    }
    WriteFile("S.IDX", bytes);
    KfFileBlock b = nullptr;
    KfOpen(b, Name("S"), false, false, round % 2 == 1, false);
    if (b == nullptr) continue;
    for (int i = 0; i < 300; ++i) {
      uint32_t v = rng() % 30000;
      if (rng() % 2 == 0) {
        KfInsertKey(b, 1, static_cast<int32_t>(v), key(v));
      } else {
        KfRemoveKey(b, 1, static_cast<int32_t>(v / 7), key(v / 7 * 7));
      }
    }
    int32_t n = 0;
    std::string k;
    KfResetCursor(b, 1);
    for (int steps = 0; steps < 5000; ++steps) {
      KfStepForward(b, 1, n, k);
      if (!KfOk()) break;
    }
    KfClose(b);
    CheckKeyedFileStructure(Name("S"));
  }
}

TEST_F(KeyedFileTest, TheSequentialReaderTakesRandomSlots) {
  std::mt19937 rng(13);
  constexpr int32_t kR = 40;
  for (int round = 0; round < 200; ++round) {
    std::vector<uint8_t> bytes(static_cast<size_t>(kR) * (1 + rng() % 30) + rng() % kR);
    for (size_t i = 0; i < bytes.size(); ++i) {
      bytes[i] = static_cast<uint8_t>(rng() % 4 == 0 ? rng() : rng() % 3);
    }
    WriteFile("V.DAT", bytes);
    dos::File file;
    ASSERT_EQ(file.Open(Name("V.DAT"), dos::kOpenRead), dos::kOk);
    int32_t position = 0;
    std::vector<uint8_t> buffer(65520);
    for (int calls = 0;; ++calls) {
      ASSERT_LT(calls, 1000) << "the reader does not end";
      int32_t length = 0;
      int32_t before = position;
      VrReadNextRecord(file.handle(), kR, position, calls % 2 == 0, buffer, length, 2048);
      if (KfOk() && length == 0) break;
      if (KfOk() && calls % 2 == 0) continue;  // peeked: read the same record next
      ASSERT_GT(position, before);             // a failure leaves it at the broken head
    }
  }
}

}  // namespace
}  // namespace kirva
