// Our streams against the two peer implementations of the format, used as black boxes:
// libstorm's exported implode/explode and node-pkware's command-line programs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/implode/kit_test_support.h"
#include "platform/implode/storm_peer.h"

namespace kirva {
namespace {

using kit_test::Bytes;
using kit_test::ExplodeBytes;
using kit_test::ImplodeBytes;

TEST(StormInterop, OurStreamsDecodeThereAndTheirsHere) {
  kit_test::StormPeer storm;
  if (!storm.Available()) GTEST_SKIP() << "libstorm is not installed";
  for (const auto& item : kit_test::Corpus()) {
    for (unsigned dictionary : {1024u, 4096u}) {
      Bytes ours, theirs, back;
      ASSERT_EQ(ImplodeBytes(item.data, ours, static_cast<uint16_t>(dictionary)), kImplodeOk);
      // The peers refuse the 4-byte stream of an empty input.
      if (!item.data.empty()) {
        ASSERT_EQ(storm.Explode(ours, back), 0u) << item.name;
        EXPECT_EQ(back, item.data) << item.name << " decoded by libstorm";
      }

      ASSERT_EQ(storm.Implode(item.data, theirs, dictionary), 0u) << item.name;
      // Their streams end with the byte of the end code, as ours do: a backup set's stated
      // stream lengths can be held to that.
      size_t unused = 1;
      ASSERT_EQ(ExplodeBytes(theirs, back, 0, SIZE_MAX, &unused), kImplodeOk) << item.name;
      EXPECT_EQ(unused, 0u) << item.name;
      EXPECT_EQ(back, item.data) << item.name << " encoded by libstorm";
    }
  }
}

class NodePkware : public ::testing::Test {
 protected:
  void SetUp() override {
    bin_ = std::filesystem::path(KIRVA_SOURCE_DIR) / "peers" / "node_modules" / ".bin";
    if (std::system("node --version >/dev/null 2>&1") != 0 ||
        !std::filesystem::exists(bin_ / "implode") || !std::filesystem::exists(bin_ / "explode")) {
      GTEST_SKIP() << "node or node-pkware is not installed (scripts/setup.sh)";
    }
    dir_ = std::filesystem::path(KIRVA_BINARY_DIR) / "implode_interop";
    std::filesystem::create_directories(dir_);
  }

  // Runs one of the peer's programs from `in` to a file; false when it fails.
  bool Run(const std::string& program_and_options, const Bytes& in, Bytes& out) {
    const auto in_path = dir_ / "in.bin";
    const auto out_path = dir_ / "out.bin";
    {
      std::ofstream f(in_path, std::ios::binary);
      f.write(reinterpret_cast<const char*>(in.data()), static_cast<std::streamsize>(in.size()));
    }
    std::filesystem::remove(out_path);
    // With standard output redirected the programs end with status 13, so they write a file.
    const std::string command = (bin_ / program_and_options).string() + " '" + in_path.string() +
                                "' --output='" + out_path.string() + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return false;
    std::ifstream f(out_path, std::ios::binary);
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
  }

  std::filesystem::path bin_;
  std::filesystem::path dir_;
};

TEST_F(NodePkware, OurStreamsDecodeThereAndTheirsHere) {
  for (const auto& item : kit_test::Corpus()) {
    // node-pkware neither decodes the 4-byte stream of an empty input nor encodes one.
    if (item.data.empty()) continue;
    Bytes ours, theirs, back;
    ASSERT_EQ(ImplodeBytes(item.data, ours), kImplodeOk);
    ASSERT_TRUE(Run("explode", ours, back)) << item.name;
    EXPECT_EQ(back, item.data) << item.name << " decoded by node-pkware";

    // node-pkware writes a truncated stream (00 06 00) for inputs of one or two bytes.
    if (item.data.size() < 3) continue;
    ASSERT_TRUE(Run("implode --binary --large", item.data, theirs)) << item.name;
    ASSERT_EQ(ExplodeBytes(theirs, back), kImplodeOk) << item.name;
    EXPECT_EQ(back, item.data) << item.name << " encoded by node-pkware";
  }
}

}  // namespace
}  // namespace kirva
