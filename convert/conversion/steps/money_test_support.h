// Test harness of the money steps: a data set in a temporary directory (drive C:), a conversion
// run over it with an error log, a recording screen and an empty PlgSplit.Rec, and verbs to
// store version-2 members, funds and relations and to read back the log and the records.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "convert/conversion/progress/error_log.h"
#include "convert/conversion/progress/progress_display.h"
#include "convert/conversion/steps/conversion_run.h"
#include "convert/conversion/steps/relations.h"
#include "convert/storage/data_set/data_set_test_support.h"
#include "platform/dos/dos_files.h"
#include "platform/screen/recording_screen.h"

namespace kirva::conversion::testing {

using storage::testing::kTestToday;
using storage::testing::Record;

class MoneyStepTest : public storage::testing::DataSetTest {
 protected:
  void SetUp() override {
    DataSetTest::SetUp();
    StartRun();
  }
  void TearDown() override {
    run_.reset();
    log_.Close();
    DataSetTest::TearDown();
  }

  // A run over a freshly opened data set whose layer takes `today` as its date.
  void StartRun(std::int32_t today = kTestToday) {
    run_.reset();
    storage::DataSetOptions options;
    options.today = today;
    Open(options);
    if (!log_.is_open()) {
      ASSERT_TRUE(log_.Create(kLogName));
    }
    run_ = std::make_unique<ConversionRun>(*data_set_, log_, progress_);
    run_->conversion_date = kTestToday;
    run_->pledge_split_name = kSplitName;
    if (!split_created_) {
      ASSERT_EQ(run_->pledge_split_file.Create(run_->pledge_split_name), dos::kOk);
      run_->pledge_split_open = true;
      split_created_ = true;
    }
  }

  ConversionRun& run() { return *run_; }
  storage::DataSet& ds() { return *data_set_; }

  static constexpr const char* kLogName = "C:\\ERRORS.LOG";
  static constexpr const char* kSplitName = "C:\\PLGSPLIT.REC";

  // The whole of a file of drive C:.
  static std::string FileText(const char* name) {
    dos::File file;
    if (file.Open(name, dos::kOpenRead) != dos::kOk) return "";
    std::string text;
    std::uint8_t chunk[4096];
    for (;;) {
      dos::DosResult<std::uint32_t> got = file.Read(chunk);
      if (!got.ok() || got.value == 0) break;
      text.append(reinterpret_cast<const char*>(chunk), got.value);
    }
    return text;
  }

  std::vector<std::string> LogLines() const {
    std::string text = FileText(kLogName);
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = text.find("\r\n", at);
      if (end == std::string::npos) end = text.size();
      lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }

  void StoreMember(std::int32_t id, const std::string& last_name) {
    Record member = Make(storage::kMember, id);
    storage::Set(member, storage::member::kLastName, last_name);
    ASSERT_TRUE(ds().DsStore(member, storage::kMember));
  }
  void StoreFund(std::int32_t id, std::uint8_t period, std::int32_t year_start) {
    Record fund = Make(storage::kFund, id);
    storage::Set(fund, storage::fund::kPostingPeriod, period);
    storage::Set(fund, storage::fund::kPostingYearStart, year_start);
    ASSERT_TRUE(ds().DsStore(fund, storage::kFund));
  }
  void StoreRelation(std::uint16_t type, std::int32_t left, std::int32_t right) {
    ASSERT_TRUE(AddRelation(ds(), type, left, right));
  }
  Record Read(int type, std::int32_t id) {
    Record record{};
    EXPECT_TRUE(ds().DsReadById(record, type, id)) << storage::TypeInfo(type).name << " " << id;
    return record;
  }
  bool Has(int type, std::int32_t id) {
    Record record{};
    return ds().DsReadById(record, type, id);
  }

  screen::RecordingScreen screen_;
  ProgressDisplay progress_{screen_};
  ErrorLog log_;
  std::unique_ptr<ConversionRun> run_;
  bool split_created_ = false;
};

}  // namespace kirva::conversion::testing
