/*
 * Runs the dispatch over a two-entry table whose stub converters note their number in a shared
 * vector, so the test sees both which stub ran and that its answer is passed on.
 */
#include "convert/kirvacnv/record_kind_dispatch.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/screen/recording_screen.h"

namespace kirva::conversion {
namespace {

// At namespace scope because the table holds plain function pointers, which cannot carry captures.
std::vector<int> calls;

bool First(ConversionRun&, std::span<const std::uint8_t>) {
  calls.push_back(1);
  return true;
}
bool Second(ConversionRun&, std::span<const std::uint8_t>) {
  calls.push_back(2);
  return false;
}

TEST(RecordKindDispatchTest, EachRecordGoesToTheConverterOfItsKind) {
  storage::DataSet data_set;
  ErrorLog log;
  screen::RecordingScreen screen;
  ProgressDisplay progress(screen);
  ConversionRun run(data_set, log, progress);
  const KindConverter table[] = {{1, First, SummaryRow::kGroups}, {3, Second, SummaryRow::kPledges}};
  ConversionSummary summary;
  RecordConverter convert = DispatchByKind(run, table, summary);
  calls.clear();
  struct Case {
    std::vector<std::uint8_t> record;
    bool taken;
  } cases[] = {
      {{0, 0, 0, 0, 1, 9}, true},
      {{0, 0, 0, 0, 3}, false},     // the converter's own answer
      {{0, 0, 0, 0, 2, 9}, false},  // a kind the file does not have: no converter called
      {{0, 0, 0, 0}, false},        // too short to hold a kind
      {{}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(convert(c.record), c.taken);
  // Five records give two calls: kinds 1 and 3 match, while kind 2 and the records of four and
  // zero bytes reach neither stub.
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace kirva::conversion
