// Test harness of the conversion steps: a data set in a fresh temporary directory (drive C:),
// a recording screen, an error log in that directory and a conversion run over them, with
// verbs to feed version-1 records to a converter, start the ID table, store and read version-2
// records and relations, and read back the log's lines.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "convert/conversion/progress/error_log.h"
#include "convert/conversion/progress/progress_display.h"
#include "convert/conversion/steps/conversion_run.h"
#include "convert/conversion/steps/relations.h"
#include "convert/storage/data_set/data_set_test_support.h"
#include "convert/storage/data_set/record_layouts.h"
#include "platform/screen/recording_screen.h"

namespace kirva::conversion::testing {

using storage::testing::kTestToday;
using storage::testing::Record;

class ConversionTest : public storage::testing::DataSetTest {
 protected:
  void SetUp() override {
    DataSetTest::SetUp();
    Open();
    ASSERT_TRUE(log_.Create("C:\\ERRORS.LOG"));
    run_ = std::make_unique<ConversionRun>(*data_set_, log_, progress_);
    run_->conversion_date = kTestToday;
  }
  void TearDown() override {
    if (run_ != nullptr && run_->id_table != nullptr) storage::TmDispose(std::move(run_->id_table));
    run_.reset();
    log_.Close();
    DataSetTest::TearDown();
  }

  ConversionRun& run() { return *run_; }
  storage::DataSet& data_set() { return *data_set_; }

  void StartIdTable() {
    run_->id_table = storage::TmCreate("C:\\CNVTTEMP", 200000);
    ASSERT_NE(run_->id_table, nullptr);
  }

  // A record of the type as a converter would have stored it: in the data set, counted and in
  // the ID table (when there is one).
  void StoreConverted(Record& record, int type) {
    ASSERT_TRUE(data_set().DsStore(record, type)) << "type " << type;
    CountConverted(run(), type, storage::Get(record, storage::header::kId));
  }

  Record Read(int type, std::int32_t id) {
    Record record{};
    EXPECT_TRUE(data_set().DsReadById(record, type, id)) << "type " << type << " id " << id;
    return record;
  }
  bool Has(int type, std::int32_t id) {
    Record record{};
    return data_set().DsReadById(record, type, id);
  }

  std::vector<StoredRelation> Relations() {
    std::vector<StoredRelation> relations;
    StoredRelation relation;
    for (bool more = FirstRelation(data_set(), relation); more; more = NextRelation(data_set(), relation)) {
      relations.push_back(relation);
    }
    return relations;
  }

  // The log's lines so far (each ended by CR LF in the file).
  std::vector<std::string> LogLines() const {
    std::ifstream in(Host("ERRORS.LOG"), std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    std::vector<std::string> lines;
    std::string text = content.str();
    for (std::size_t at = 0; at < text.size();) {
      std::size_t end = text.find("\r\n", at);
      if (end == std::string::npos) {
        lines.push_back(text.substr(at) + "<no line end>");
        break;
      }
      lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }

  std::vector<std::string> ScreenRows() const { return screen_.rows(); }

  screen::RecordingScreen screen_;
  ProgressDisplay progress_{screen_};
  ErrorLog log_;
  std::unique_ptr<ConversionRun> run_;
};

}  // namespace kirva::conversion::testing
