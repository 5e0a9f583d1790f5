#include "convert/storage/keyed_file/dos_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "convert/storage/keyed_file/keyed_file_test_support.h"

namespace kirva::keyed {
namespace {

using testing_support::KeyedFileTest;

// A handle reading from its blocks in memory answers every read as a plain handle on the same
// file does, through writes that cross blocks, grow the file past a gap and truncate it.
TEST_F(KeyedFileTest, CachedReadsAnswerAsTheDisk) {
  const std::string name = Name("C.DAT");
  DosFile cached, plain;
  ASSERT_TRUE(cached.Create(name));
  std::vector<uint8_t> start(10000);
  for (size_t i = 0; i < start.size(); ++i) start[i] = static_cast<uint8_t>(i * 7);
  ASSERT_TRUE(cached.WriteAt(0, start));
  ASSERT_TRUE(cached.CacheReads(4096, 2));
  ASSERT_TRUE(plain.Open(name, true));

  auto same = [&](int64_t offset, size_t length) {
    std::vector<uint8_t> a(length, 0xEE), b(length, 0xEE);
    size_t gotA = 0, gotB = 0;
    ASSERT_TRUE(cached.ReadSomeAt(offset, a, gotA));
    ASSERT_TRUE(plain.ReadSomeAt(offset, b, gotB));
    EXPECT_EQ(gotA, gotB) << offset << "+" << length;
    EXPECT_EQ(a, b) << offset << "+" << length;
    int64_t sizeA = 0, sizeB = 0;
    ASSERT_TRUE(cached.Size(sizeA));
    ASSERT_TRUE(plain.Size(sizeB));
    EXPECT_EQ(sizeA, sizeB);
  };
  auto every_read = [&] {
    for (int64_t offset : {0, 50, 4090, 8190, 9990, 10000, 12000, 20470, 30000})
      for (size_t length : {1u, 4u, 50u, 4096u, 9000u}) same(offset, length);
  };
  every_read();
  std::vector<uint8_t> piece(300, 0xA5);
  // Each write lands where the blocks were just read, so that it meets the copies it must change.
  auto write = [&](int64_t offset, int64_t readFrom) {
    same(readFrom, 4096);
    ASSERT_TRUE(cached.WriteAt(offset, piece));
    every_read();
  };
  write(4000, 2000);    // across two blocks, both held
  write(9950, 8192);    // a held block grows at the end
  write(20000, 9000);   // past the end, leaving a gap
  same(4096, 10);
  ASSERT_TRUE(cached.Truncate(5000));
  every_read();
  write(6000, 4096);
  EXPECT_TRUE(plain.Close());
  EXPECT_TRUE(cached.Close());
}


// A handle that holds its writes answers every read as the bytes it was given, however its few
// blocks come and go, and leaves exactly those bytes on the disk at Close; WriteNowAt's bytes and
// what WriteBack wrote are on the disk at once.
TEST_F(KeyedFileTest, HeldWritesReachTheDiskAtWriteBackAndClose) {
  const std::string name = Name("H.DAT");
  DosFile held, plain;
  ASSERT_TRUE(held.Create(name));
  std::vector<uint8_t> model(7000);
  for (size_t i = 0; i < model.size(); ++i) model[i] = static_cast<uint8_t>(i * 13);
  ASSERT_TRUE(held.WriteAt(0, model));
  ASSERT_TRUE(held.HoldWrites(1024, 3));
  ASSERT_TRUE(plain.Open(name, true));
  auto on_disk = [&] {
    std::vector<uint8_t> bytes(model.size() + 100, 0xEE);
    size_t got = 0;
    EXPECT_TRUE(plain.ReadSomeAt(0, bytes, got));
    bytes.resize(got);
    return bytes;
  };
  auto write = [&](int64_t offset, size_t length, uint8_t fill) {
    std::vector<uint8_t> bytes(length, fill);
    ASSERT_TRUE(held.WriteAt(offset, bytes));
    if (model.size() < offset + length) model.resize(static_cast<size_t>(offset) + length, 0);
    std::fill_n(model.begin() + offset, length, fill);
  };
  auto reads_as_model = [&] {
    int64_t size = 0;
    ASSERT_TRUE(held.Size(size));
    ASSERT_EQ(size, static_cast<int64_t>(model.size()));
    for (int64_t offset : {0, 1000, 1023, 2047, 5000, 6999, 9000})
      for (size_t length : {1u, 100u, 2500u}) {
        std::vector<uint8_t> bytes(length, 0xEE);
        size_t got = 0;
        ASSERT_TRUE(held.ReadSomeAt(offset, bytes, got));
        size_t expected = offset < size ? std::min<size_t>(length, static_cast<size_t>(size - offset)) : 0;
        ASSERT_EQ(got, expected) << offset;
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(got), model.begin() + offset)) << offset;
      }
  };
  const std::vector<uint8_t> before = model;
  write(10, 20, 0x11);
  write(1000, 2100, 0x22);  // across three blocks
  reads_as_model();
  EXPECT_EQ(on_disk().size(), before.size());  // nothing beyond what eviction wrote has grown the file
  write(6990, 2500, 0x33);  // grows the file across blocks never read
  write(4000, 10, 0x44);
  reads_as_model();
  ASSERT_TRUE(held.WriteBack());
  EXPECT_EQ(on_disk(), model);
  write(20, 4, 0x55);
  const std::array<uint8_t, 2> now{0x66, 0x66};
  ASSERT_TRUE(held.WriteNowAt(5000, now));
  model[5000] = model[5001] = 0x66;
  EXPECT_EQ(on_disk()[5000], 0x66);
  EXPECT_NE(on_disk()[20], 0x55);  // still held
  reads_as_model();
  ASSERT_TRUE(held.Truncate(3000));  // writes back first, then cuts
  model.resize(3000);
  reads_as_model();
  write(2990, 30, 0x77);
  ASSERT_TRUE(held.Close());
  EXPECT_EQ(on_disk(), model);
  EXPECT_TRUE(plain.Close());
}

}  // namespace
}  // namespace kirva::keyed
