// Test harness for the keyed file engine: a scratch drive K: over a fresh host directory, an
// engine started with a chosen cache, and verbs to build, reopen, read and corrupt files.
// Only tests include this header.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/byte_fields.h"
#include "convert/storage/keyed_file/index_page.h"
#include "convert/storage/keyed_file/keyed_file_engine.h"
#include "platform/dos/dos_entries.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_memory.h"
#include "platform/dos/drive_faults.h"
#include "platform/dos/drive_table.h"

namespace kirva::testing_support {

inline constexpr char kDrive = 'K';
inline constexpr char kSecondDrive = 'L';  // for names of the "data;index" form
inline constexpr uint32_t kMemory = 655360;

// (key length, duplicates) pairs for KfCreate.
inline std::array<uint8_t, 200> Pairs(std::initializer_list<std::pair<int, bool>> indexes) {
  // Two bytes for each index, so 200 bytes take at most 100 pairs: {{4, false}, {32, true}} gives
  // 4, 0, 32, 1 and zeros after that.
  std::array<uint8_t, 200> pairs{};
  size_t i = 0;
  for (auto [length, duplicates] : indexes) {
    pairs[i++] = static_cast<uint8_t>(length);
    pairs[i++] = duplicates ? 1 : 0;
  }
  return pairs;
}

// Four zero bytes at the front are what a live record starts with in the rebuild's test of a slot;
// Record(6, 0xAA) gives 00 00 00 00 AA AA. A length below four yields zeros only.
inline std::vector<uint8_t> Record(int32_t length, uint8_t fill) {
  std::vector<uint8_t> record(static_cast<size_t>(length), fill);
  for (int i = 0; i < 4 && i < length; ++i) record[static_cast<size_t>(i)] = 0;
  return record;
}

class KeyedFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Memory-backed when the host has it: the engine commits its files, and tests need no disk.
    char pattern[] = "/dev/shm/kfXXXXXX";
    if (mkdtemp(pattern) == nullptr) {
      // mkdtemp needs its X's intact, so the pattern is written afresh; the /tmp form is shorter
      // and fits the same array.
      std::snprintf(pattern, sizeof pattern, "%s", "/tmp/kfXXXXXX");
      ASSERT_NE(mkdtemp(pattern), nullptr);
    }
    dir_ = pattern;
    // Drive L: lies inside K:'s directory, so removing dir_ clears both.
    std::filesystem::create_directory(dir_ + "/l");
    dos::SetDriveTable({{'C', dos::DriveKind::kHost, "/"},
                        {kDrive, dos::DriveKind::kHost, dir_},
                        {kSecondDrive, dos::DriveKind::kHost, dir_ + "/l"}});
    dos::SetMemorySize(kMemory);
    Start(static_cast<int32_t>(kMemory) - 50000);
  }

  // The engine stops first, while drive K: still leads to the test's directory; only then is the
  // drive table replaced and the directory removed.
  void TearDown() override {
    KfShutdown();
    dos::ClearDriveFaults(kDrive);
    dos::LoadDriveTableFromEnvironment();
    std::filesystem::remove_all(dir_);
  }

  void Start(int32_t leaveFree) {
    // Stops the engine SetUp started, so a test can call Start again with another cache size.
    KfShutdown();
    buffers_ = KfStartup(leaveFree, false);
    ASSERT_TRUE(KfOk()) << KfErrorCode();
  }

  static std::string Name(const std::string& base) { return std::string("K:\\") + base; }

  void Create(const std::string& base, int32_t recordLength,
              std::initializer_list<std::pair<int, bool>> indexes) {
    auto pairs = Pairs(indexes);
    KfCreate(Name(base), recordLength, static_cast<int>(indexes.size()), pairs);
    ASSERT_TRUE(KfOk()) << KfErrorCode();
  }

  KfFileBlock Open(const std::string& base) {
    KfFileBlock block = nullptr;
    KfOpen(block, Name(base), false, false, false, false);
    // The function returns a value, which rules out ASSERT_TRUE; on failure the test goes on with
    // whatever KfOpen left in the block.
    EXPECT_TRUE(KfOk()) << KfErrorCode();
    return block;
  }

  void Close(KfFileBlock& block) {
    KfClose(block);
    EXPECT_TRUE(KfOk()) << KfErrorCode();
  }

  std::vector<uint8_t> Bytes(const std::string& file) { return Bytes("K", file); }
  std::vector<uint8_t> Bytes(const std::string& drive, const std::string& file) {
    dos::File f;
    std::vector<uint8_t> bytes;
    // A file that cannot be opened gives an empty vector, just as an empty file does; Exists tells
    // a missing one apart.
    if (f.Open(drive + ":\\" + file, dos::kOpenRead) != dos::kOk) return bytes;
    auto size = f.Size();
    bytes.resize(size.value);
    f.Read(bytes);
    return bytes;
  }

  bool Exists(const std::string& file) { return dos::GetFileAttributes(Name(file)).ok(); }

  // Writes through the DOS layer, not the engine, so a page already in the cache keeps its old
  // bytes.
  void Poke(const std::string& file, uint32_t offset, std::vector<uint8_t> bytes) {
    dos::File f;
    ASSERT_EQ(f.Open(Name(file), dos::kOpenReadWrite), dos::kOk);
    f.Seek(static_cast<int32_t>(offset));
    ASSERT_EQ(f.Write(bytes).value, bytes.size());
  }

  void PokeLong(const std::string& file, uint32_t offset, int32_t value) {
    std::vector<uint8_t> bytes(4);
    WriteI32(bytes, 0, value);
    Poke(file, offset, bytes);
  }

  void WriteFile(const std::string& file, const std::vector<uint8_t>& bytes) {
    dos::File f;
    ASSERT_EQ(f.Create(Name(file)), dos::kOk);
    if (!bytes.empty()) {
      ASSERT_EQ(f.Write(bytes).value, bytes.size());
    }
  }

  int32_t Long(const std::vector<uint8_t>& bytes, size_t offset) {
    // INT32_MIN stands for an offset at which no four bytes can be read.
    return ReadI32(bytes, offset).value_or(INT32_MIN);
  }

  std::string dir_;
  int32_t buffers_ = 0;
};

}  // namespace kirva::testing_support
