// Test harness of the data-set tests: a fresh temporary directory per test that is drive C:
// (so KIRVA_1.DAT and friends land in it), a fixed date, and verbs to build records, open and
// close a data set, and read the files' bytes straight from the host.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "convert/storage/data_set/data_set.h"
#include "convert/storage/data_set/record_layouts.h"
#include "platform/dos/drive_table.h"

namespace kirva::storage::testing {

inline constexpr std::int32_t kTestToday = 143706;  // 15 June 1993

using Record = std::array<std::uint8_t, kRecordBufferSize>;

inline DataSetOptions TestOptions() {
  DataSetOptions options;
  options.today = kTestToday;
  options.now = 0;
  return options;
}

class DataSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kirvadsXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    dos::SetDriveTable({{'C', dos::DriveKind::kHost, root_}});
  }
  void TearDown() override {
    data_set_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  DataSet& Open(DataSetOptions options = {}) {
    data_set_.reset();
    if (options.today == -2) options.today = kTestToday;
    if (options.now == -2) options.now = 36000;
    data_set_ = std::make_unique<DataSet>(options);
    EXPECT_TRUE(data_set_->DsStart());
    EXPECT_TRUE(data_set_->DsOpen()) << "error " << data_set_->error_code();
    return *data_set_;
  }
  void Close() {
    if (data_set_ == nullptr) return;
    EXPECT_TRUE(data_set_->DsClose());
    data_set_->DsStop();
    data_set_.reset();
  }

  static Record Make(int type, std::int32_t id = 0) {
    Record record{};
    StartRecord(record, type, kTestToday);
    Set(record, header::kId, id);
    return record;
  }

  std::string Host(const std::string& name) const { return root_ + "/" + name; }
  bool Exists(const std::string& name) const { return std::filesystem::exists(Host(name)); }
  std::vector<std::uint8_t> Bytes(const std::string& name) const {
    std::ifstream in(Host(name), std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void Poke(const std::string& name, std::size_t offset, std::uint8_t value) const {
    std::fstream file(Host(name), std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(static_cast<std::streamoff>(offset));
    file.put(static_cast<char>(value));
  }

  std::string root_;
  std::unique_ptr<DataSet> data_set_;
};

}  // namespace kirva::storage::testing
