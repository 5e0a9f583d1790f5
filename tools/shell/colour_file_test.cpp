#include "tools/shell/colour_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/dos/dos_entries.h"
#include "platform/dos/dos_system.h"

namespace kirva::shell {
namespace {

class ColourFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("kirva_colour_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // A colour file of `size` bytes: record 0 names `scheme`, scheme k holds bytes 0x10 * k + i.
  std::string Write(std::size_t size, int scheme) {
    std::vector<char> bytes(size, 0);
    if (!bytes.empty()) bytes[0] = static_cast<char>(scheme);
    for (std::size_t i = colour_file::kRecordSize; i < size; ++i) {
      bytes[i] = static_cast<char>(0x10 * (i / colour_file::kRecordSize) + i % colour_file::kRecordSize);
    }
    const std::filesystem::path host = dir_ / "KIRVACLR.DAT";
    std::ofstream(host, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return dos::DosPathOfHostPath(host.string()).value_or("");
  }

  std::filesystem::path dir_;
};

TEST_F(ColourFileTest, ReadsTheSchemeInUse) {
  const std::optional<ColourScheme> scheme = ReadColourFile(Write(561, 3));
  ASSERT_TRUE(scheme.has_value());
  EXPECT_EQ((*scheme)[0], 0x30);
  EXPECT_EQ((*scheme)[50], 0x30 + 50);
  EXPECT_TRUE(ReadColourFile(Write(561, 1)).has_value());
  EXPECT_TRUE(ReadColourFile(Write(561, 10)).has_value());
}

TEST_F(ColourFileTest, EveryFailureGivesTheStandardColours) {
  struct Case {
    std::size_t size;
    int scheme;
  };
  const Case cases[] = {{560, 3}, {562, 3}, {0, 0}, {561, 0}, {561, 11}, {561, 255}};
  for (const Case& c : cases) EXPECT_FALSE(ReadColourFile(Write(c.size, c.scheme)).has_value()) << c.size << "/" << c.scheme;
  EXPECT_FALSE(ReadColourFile(dos::DosPathOfHostPath((dir_ / "MISSING.DAT").string()).value_or("")).has_value());
}

TEST_F(ColourFileTest, ReadOnlyFileIsNotUsed) {
  const std::string path = Write(561, 2);
  ASSERT_EQ(dos::SetFileAttributes(path, dos::kAttrReadOnly), dos::kOk);
  EXPECT_FALSE(ReadColourFile(path).has_value());
}

}  // namespace
}  // namespace kirva::shell
