#include "convert/storage/keyed_file/dos_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <vector>

#include "convert/storage/keyed_file/engine_errors.h"
#include "convert/storage/keyed_file/engine_result.h"

#include "convert/storage/keyed_file/keyed_file_test_support.h"

namespace kirva::keyed {
namespace {

using testing_support::KeyedFileTest;

// Runs `body` in a child process whose files may not grow past `limit` bytes (a full disk); the
// body ends the child with a non-zero code on a failed check, returning means it passed.
template <typename Body>
void ExpectExitZeroUnderFileLimit(rlim_t limit, Body body) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limits{limit, limit};
    if (setrlimit(RLIMIT_FSIZE, &limits) != 0) _exit(2);
    body();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The handle counts the file as the model (size, reads) and the disk, read by a plain handle,
// holds the model followed by `fill` repeated (from offset 0 on) to its end.
void ExpectTheModel(DosFile& file, DosFile& plain, const std::vector<uint8_t>& model,
                    const std::vector<uint8_t>& fill) {
  int64_t size = 0;
  ASSERT_TRUE(file.Size(size));
  EXPECT_EQ(size, static_cast<int64_t>(model.size()));
  std::vector<uint8_t> mine(model.size() + 50, 0xEE);
  size_t got = 0;
  ASSERT_TRUE(file.ReadSomeAt(0, mine, got));
  mine.resize(got);
  EXPECT_TRUE(mine == model);
  int64_t onDisk = 0;
  ASSERT_TRUE(plain.Size(onDisk));
  ASSERT_GE(onDisk, static_cast<int64_t>(model.size()));
  std::vector<uint8_t> disk(static_cast<size_t>(onDisk));
  ASSERT_TRUE(plain.ReadAt(0, disk));
  EXPECT_TRUE(std::equal(model.begin(), model.end(), disk.begin()));
  size_t wrong = 0;
  for (size_t i = model.size(); i < disk.size(); ++i) wrong += disk[i] != fill[i % fill.size()] ? 1 : 0;
  EXPECT_EQ(wrong, 0u);
}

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

// A mapped handle: after every write the file on the disk (what a kill right then would leave)
// holds every byte written, and past them only the fill the file grew by, whole slots marked as
// the fill marks them; its own reads answer as the bytes written; WriteBack and Close leave the
// file at exactly the length written.
TEST_F(KeyedFileTest, MappedWritesAreTheFilesAtOnceAndTheGrowthIsCutAtWriteBack) {
  const std::string name = Name("M.DAT");
  DosFile mapped, plain;
  ASSERT_TRUE(mapped.Create(name));
  std::vector<uint8_t> model(100, 0);
  ASSERT_TRUE(mapped.WriteAt(0, model));
  const std::vector<uint8_t> fill = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0};
  ASSERT_TRUE(mapped.MapShared(fill));
  ASSERT_TRUE(plain.Open(name, true));
  auto check = [&](const char* what) {
    SCOPED_TRACE(what);
    ExpectTheModel(mapped, plain, model, fill);
  };
  auto write = [&](size_t offset, size_t length, uint8_t value) {
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(value + i);
    ASSERT_TRUE(mapped.WriteAt(static_cast<int64_t>(offset), bytes));
    if (model.size() < offset + length) model.resize(offset + length, 0);
    std::copy(bytes.begin(), bytes.end(), model.begin() + static_cast<std::ptrdiff_t>(offset));
  };
  // A kill leaves the file as grown: in whole slots, so that no slot is cut short.
  auto expect_whole_slots = [&](const char* what) {
    int64_t grown = 0;
    ASSERT_TRUE(plain.Size(grown));
    EXPECT_GE(grown, static_cast<int64_t>(model.size())) << what;
    EXPECT_EQ(grown % static_cast<int64_t>(fill.size()), 0) << what;
  };
  write(100, 10, 1);  // appended: the file grows ahead
  check("appended");
  write(50, 3, 9);  // inside, shorter than a slot's link
  check("inside");
  write(1000, 20, 40);  // past the end: the gap reads as zeros, on the disk too
  check("past the end");
  expect_whole_slots("appended");
  write(2000, 600000, 7);  // more than one step of growth at once
  check("grown");
  expect_whole_slots("grown");
  for (size_t at = model.size(); at < 700000; at += 10) write(at, 10, 3);  // slot after slot
  check("slots");
  ASSERT_TRUE(mapped.WriteBack());
  int64_t onDisk = 0;
  ASSERT_TRUE(plain.Size(onDisk));
  EXPECT_EQ(onDisk, static_cast<int64_t>(model.size()));
  write(model.size(), 10, 5);
  check("after a write-back");
  ASSERT_TRUE(mapped.Truncate(1500));
  model.resize(1500);
  check("truncated");
  write(1500, 10, 6);
  check("after the truncation");
  EXPECT_TRUE(mapped.Close());
  ASSERT_TRUE(plain.Size(onDisk));
  EXPECT_EQ(onDisk, static_cast<int64_t>(model.size()));
  EXPECT_TRUE(plain.Close());
}

// Zeros added with room ahead on a plain handle: the file counts as long as asked (size, reads,
// writes past it), the disk holds the room as zeros, and WriteBack, Commit, Close and Truncate
// leave the disk exactly as long as the file counts.
TEST_F(KeyedFileTest, RoomAddedAheadCountsOnlyWhenUsedAndIsCutAtWriteBack) {
  const std::string name = Name("Z.IDX");
  DosFile file, plain;
  ASSERT_TRUE(file.Create(name));
  std::vector<uint8_t> model(100, 0x11);
  ASSERT_TRUE(file.WriteAt(0, model));
  ASSERT_TRUE(plain.Open(name, true));
  auto check = [&](const char* what, bool cut) {
    SCOPED_TRACE(what);
    ExpectTheModel(file, plain, model, {0});
    std::vector<uint8_t> past(100);
    size_t got = 0;
    ASSERT_TRUE(file.ReadSomeAt(static_cast<int64_t>(model.size()) + 10, past, got));
    EXPECT_EQ(got, 0u);
    int64_t onDisk = 0;
    ASSERT_TRUE(plain.Size(onDisk));
    if (cut) {
      EXPECT_EQ(onDisk, static_cast<int64_t>(model.size()));
    }
  };
  auto extend = [&](size_t by, int64_t ahead) {
    int64_t from = static_cast<int64_t>(model.size());
    ASSERT_TRUE(file.ZeroExtend(from, from + static_cast<int64_t>(by), ahead));
    model.resize(model.size() + by, 0);
  };
  extend(50, 200000);
  check("room taken", false);
  int64_t onDisk = 0;
  ASSERT_TRUE(plain.Size(onDisk));
  EXPECT_EQ(onDisk, 150 + 200000);
  for (int i = 0; i < 100; ++i) extend(50, 200000);  // inside the room: nothing written
  check("room used", false);
  std::vector<uint8_t> bytes(30, 0x77);
  ASSERT_TRUE(file.WriteAt(static_cast<int64_t>(model.size()) + 20, bytes));  // past the end
  model.resize(model.size() + 20, 0);
  model.insert(model.end(), bytes.begin(), bytes.end());
  check("written past the end", false);
  ASSERT_TRUE(file.WriteBack());
  check("written back", true);
  extend(4000, 100000);
  extend(300000, 100000);  // more than the room
  check("grown again", false);
  ASSERT_TRUE(file.Commit());
  check("committed", true);
  extend(10, 5000);
  ASSERT_TRUE(file.Truncate(1000));
  model.resize(1000);
  check("truncated", true);
  extend(10, 0);  // no room asked: zeros written as they are
  check("without room", true);
  extend(10, 5000);
  EXPECT_TRUE(file.Close());
  ASSERT_TRUE(plain.Size(onDisk));
  EXPECT_EQ(onDisk, static_cast<int64_t>(model.size()));
  EXPECT_TRUE(plain.Close());
}

// Room that the disk cannot give: the zeros asked for are written if they fit (the rest cut at
// the close), and when not even they fit the call fails with the short-write code and the close
// leaves the file as long as it was.
TEST_F(KeyedFileTest, RoomAheadOnAFullDiskFallsBackToTheZerosAsked) {
  ExpectExitZeroUnderFileLimit(300000, [&] {
    DosFile file;
    if (!file.Create(Name("ROOM.IDX"))) _exit(3);
    int64_t at = 0;
    while (file.ZeroExtend(at, at + 4000, 63 * 4000)) at += 4000;
    if (KfErrorCode() != kKfShortWrite || at != 300000) _exit(4);
    int64_t size = 0;
    if (!file.Size(size) || size != at) _exit(5);
    if (!file.Close() || !file.Open(Name("ROOM.IDX"), true) || !file.Size(size) || size != at) _exit(6);
    file.Close();
    // A first lengthening that fails whole leaves the file as long as it was, once closed.
    DosFile other;
    if (!other.Create(Name("ROOM2.IDX")) || !other.WriteZerosAt(0, 299000)) _exit(7);
    if (other.ZeroExtend(299000, 303000, 8000) || KfErrorCode() != kKfShortWrite) _exit(8);
    if (!other.Size(size) || size != 299000) _exit(9);
    if (!other.Close() || !other.Open(Name("ROOM2.IDX"), true) || !other.Size(size) || size != 299000) _exit(10);
  });
}

// A mapped file larger than the memory its pages may hold: the pages given back along the way
// keep every store, and the reads (by read calls then) answer as the bytes written.
TEST_F(KeyedFileTest, AMappedFileLargerThanItsMemoryKeepsEveryStore) {
  const std::string name = Name("L.DAT");
  DosFile mapped, plain;
  ASSERT_TRUE(mapped.Create(name));
  std::vector<uint8_t> piece(4000);
  ASSERT_TRUE(mapped.WriteAt(0, piece));
  const std::vector<uint8_t> fill = {0};
  ASSERT_TRUE(mapped.MapShared(fill));
  auto pattern = [&](int64_t at) {
    for (size_t i = 0; i < piece.size(); ++i) piece[i] = static_cast<uint8_t>((at + static_cast<int64_t>(i)) * 31 / 7);
  };
  const int64_t end = 12 * 1024 * 1024;
  for (int64_t at = 4000; at + 4000 <= end; at += 4000) {
    pattern(at);
    ASSERT_TRUE(mapped.WriteAt(at, piece));
  }
  ASSERT_TRUE(plain.Open(name, true));
  std::vector<uint8_t> mine(4000), disk(4000);
  for (int64_t at = 4000; at + 4000 <= end; at += 4000 * 97) {
    pattern(at);
    ASSERT_TRUE(mapped.ReadAt(at, mine));
    ASSERT_TRUE(plain.ReadAt(at, disk));
    ASSERT_EQ(mine, piece) << at;
    ASSERT_EQ(disk, piece) << at;
  }
  EXPECT_TRUE(mapped.Close());
  EXPECT_TRUE(plain.Close());
}

// A mapped file cut short under it by another handle fails its reads and writes with an engine
// code (the host's fault caught), and the process goes on.
TEST_F(KeyedFileTest, AMappedFileCutShortUnderItFailsWithACode) {
  const std::string name = Name("CUT.DAT");
  DosFile mapped;
  ASSERT_TRUE(mapped.Create(name));
  std::vector<uint8_t> bytes(9000, 3);
  ASSERT_TRUE(mapped.WriteAt(0, bytes));
  const std::vector<uint8_t> fill = {0};
  ASSERT_TRUE(mapped.MapShared(fill));
  {
    dos::File cutter;
    ASSERT_EQ(cutter.Open(name, dos::kOpenReadWrite), dos::kOk);
    ASSERT_EQ(cutter.Truncate(), dos::kOk);
  }
  ClearResult();
  EXPECT_FALSE(mapped.ReadAt(100, std::span<uint8_t>(bytes.data(), 100)));
  EXPECT_NE(KfErrorCode(), 0);
  ClearResult();
  EXPECT_FALSE(mapped.WriteAt(5000, std::span<const uint8_t>(bytes.data(), 100)));
  EXPECT_NE(KfErrorCode(), 0);
  ClearResult();
  mapped.Close();
}

// A mapped file that cannot grow (the host refuses the file any more bytes) fails the write that
// needs the room with 10075, as a plain write does, and never faults on the mapping; what it
// wrote before stays, and the engine reports the same for a record insert.
TEST_F(KeyedFileTest, MappedFileThatCannotGrowFailsTheWriteWithTheShortWriteCode) {
  Create("FULL", 64, {{12, false}});
  ExpectExitZeroUnderFileLimit(300000, [&] {
    DosFile file;
    std::vector<uint8_t> bytes(64, 1);
    const std::vector<uint8_t> fill = {0xFF, 0xFF, 0xFF, 0xFF};
    if (!file.Create(Name("RAW.DAT")) || !file.WriteAt(0, bytes) || !file.MapShared(fill)) _exit(3);
    int64_t at = 64;
    while (file.WriteAt(at, bytes)) at += 64;
    if (KfErrorCode() != kKfShortWrite || at < 290000 || at > 300000) _exit(4);
    int64_t size = 0;
    if (!file.Close() || !file.Open(Name("RAW.DAT"), true) || !file.Size(size) || size != at) _exit(7);
    file.Close();
    KfFileBlock block = nullptr;
    KfOpen(block, Name("FULL"), false, false, false, false);
    if (!KfOk()) _exit(5);
    std::vector<uint8_t> record = testing_support::Record(64, 7);
    int inserted = 0;
    for (;; ++inserted) {
      int32_t number = 0;
      KfInsertRecord(block, number, record);
      if (!KfOk()) break;
    }
    if (KfErrorCode() != kKfShortWrite || inserted < 4000) _exit(6);
  });
}

}  // namespace
}  // namespace kirva::keyed
