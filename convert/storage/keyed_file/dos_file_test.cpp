#include "convert/storage/keyed_file/dos_file.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kirva::keyed
