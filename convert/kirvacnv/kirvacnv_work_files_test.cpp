// kirvacnv writes only where it was started: a directory created beside the data set's while the
// conversion runs (datasets_production beside datasets_scratch) keeps every byte, at whatever
// moment it appears; and symbolic links planted under the names of the work files (Errors.Log,
// PlgSplit.Rec, CnvtTemp.IDX, the .MSG dumps) are replaced, never written through.
#include <sys/stat.h>

#include <algorithm>
#include <random>

#include "convert/kirvacnv/conversion_driver.h"
#include "convert/kirvacnv/kirvacnv_test_support.h"
#include "convert/kirvacnv/version1_sample_set.h"
#include "platform/dos/dos_directories.h"
#include "platform/dos/dos_system.h"
#include "platform/dos/drive_faults.h"
#include "platform/screen/recording_screen.h"

namespace kirva::conversion::testing {
namespace {

// Every regular file below a directory, by its path there, with its bytes.
std::map<std::string, std::vector<std::uint8_t>> Tree(const fs::path& directory) {
  std::map<std::string, std::vector<std::uint8_t>> files;
  for (const auto& entry : fs::recursive_directory_iterator(directory)) {
    if (entry.is_regular_file()) files[fs::relative(entry.path(), directory).string()] = HostBytes(entry.path());
  }
  return files;
}

class KirvacnvWorkFiles : public KirvacnvTest {
 protected:
  void TearDown() override {
    dos::SetResolutionHook(nullptr);
    KirvacnvTest::TearDown();
  }

  // Converts, in this process, the sample set written into `directory`, which the run takes as
  // its current directory through its DOS path; `hook` sees every path resolution of the run.
  std::vector<std::string> ConvertIn(const fs::path& directory, std::function<void()> hook) {
    const auto dos_path = dos::DosPathOfHostPath(directory.string());
    EXPECT_TRUE(dos_path);
    if (!dos_path || dos::ChangeDirectory(*dos_path) != dos::kOk) return {};
    Version1SampleOptions options;
    options.members = 12;
    EXPECT_TRUE(WriteVersion1Sample(BuildVersion1Sample(options), ""));
    screen::RecordingScreen screen(false);
    dos::SetResolutionHook(std::move(hook));
    EXPECT_EQ(RunConversion({"K2C"}, screen), 0);
    dos::SetResolutionHook(nullptr);
    dos::ChangeDirectory("C:\\");
    return screen.rows();
  }
};

TEST_F(KirvacnvWorkFiles, ADirectoryMadeBesideTheDataSetDuringTheConversionKeepsEveryByte) {
  dos::SetDriveTable({{'C', dos::DriveKind::kHost, root_.string()}});
  // A data set of its own, as the newcomer brings it: version-1 files and a version-2 set.
  const fs::path production = root_ / "production";
  fs::create_directories(production);
  for (const char* name : {"MEM_ADD.DAT", "GRP_FND.DAT", "ATT_REC.DAT", "MEM_REL.DAT", "DATASET.DAT", "USERSET.DAT",
                           "KIRVA_1.DAT", "KIRVA_1.IDX", "KIRVA_2.DAT", "Errors.Log", "CnvtTemp.IDX"}) {
    std::ofstream(production / name, std::ios::binary) << "production " << name;
  }
  const auto kept = Tree(production);

  int count = 0;
  fs::create_directories(root_ / "first" / "datasets_scratch");
  const auto first = ConvertIn(root_ / "first" / "datasets_scratch", [&] { ++count; });
  ASSERT_FALSE(first.empty());
  ASSERT_EQ(PartLines(first).back(), kCompleted);
  ASSERT_GT(count, 20);

  std::vector<int> moments;
  for (int i = 0; i < 10; ++i) moments.push_back(1 + (count - 1) * i / 9);
  std::mt19937 random(25);
  for (int i = 0; i < 5; ++i) moments.push_back(1 + int(random() % unsigned(count)));
  for (const int moment : moments) {
    SCOPED_TRACE(moment);
    const fs::path place = root_ / ("at" + std::to_string(moment));
    fs::create_directories(place / "datasets_scratch");
    int seen = 0;
    const auto rows = ConvertIn(place / "datasets_scratch", [&] {
      if (++seen == moment) fs::copy(production, place / "datasets_production", fs::copy_options::recursive);
    });
    // The same screen, but for the log's place: each run's data-set directory.
    EXPECT_EQ(WithoutLogLine(rows), WithoutLogLine(first));
    EXPECT_EQ(Tree(place / "datasets_production"), kept);
    for (int n = 1; n <= 4; ++n) {
      EXPECT_TRUE(fs::is_regular_file(place / "datasets_scratch" / ("KIRVA_" + std::to_string(n) + ".DAT")));
    }
  }
}

TEST_F(KirvacnvWorkFiles, LinksPlantedUnderTheWorkFileNamesAreNeverWrittenThrough) {
  v1::Version1RecordSet::RecordHeads heads;
  Version1SampleOptions options;
  options.members = 20;
  const Version1Sample sample = BuildVersion1Sample(options);
  ASSERT_TRUE(sample.records.Write("", true, heads));
  ASSERT_EQ(WriteSettingsChunkFiles(sample.user, sample.data, kDefaultPasswordShift, ""), dos::kOk);
  ASSERT_TRUE(v1::BreakChain("MEM_ADD", 200, heads["MEM_ADD"].at(1)));
  ASSERT_TRUE(v1::BreakChain("MEM_REL", 34, heads["MEM_REL"].at(1)));

  const fs::path outside = root_ / "outside";
  fs::create_directories(outside);
  const std::vector<fs::path> links = {bin_ / "ERRORS.LOG", bin_ / "PLGSPLIT.REC", data_ / "CNVTTEMP.IDX",
                                       data_ / "MEM_ADD.MSG", data_ / "MEM_REL.MSG"};
  for (const fs::path& link : links) {
    const fs::path target = outside / link.filename();
    std::ofstream(target, std::ios::binary) << "outside " << link.filename().string();
    fs::create_symlink(target, link);
  }
  // One more that leads nowhere: nothing may be made at its end.
  fs::create_symlink(outside / "nowhere", data_ / "GRP_FND.MSG");
  const auto before = Tree(outside);

  const ProgramRun run = Convert();
  EXPECT_EQ(PartLines(run).back(), kCompleted) << run.output;
  EXPECT_EQ(Tree(outside), before);
  for (const fs::path& link : links) {
    SCOPED_TRACE(link.string());
    EXPECT_FALSE(fs::is_symlink(link));
  }
  EXPECT_FALSE(ErrorLog().empty());
  EXPECT_GT(fs::file_size(data_ / "MEM_ADD.MSG"), 0u);
  EXPECT_GT(fs::file_size(data_ / "MEM_REL.MSG"), 0u);
  EXPECT_FALSE(fs::exists(data_ / "CNVTTEMP.IDX"));  // made in the link's place and removed at the end
}

}  // namespace
}  // namespace kirva::conversion::testing
