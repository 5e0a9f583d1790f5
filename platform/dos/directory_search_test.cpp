#include "platform/dos/directory_search.h"

#include "platform/dos/dos_directories.h"
#include "platform/dos/dos_entries.h"
#include "platform/dos/dos_test_fixture.h"

namespace dos {
namespace {

class DirectorySearchTest : public testing::DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    for (const char* name : {"KIRVA_1.DAT", "KIRVA_1.IDX", "KIRVA_2.DAT", "kirvarpt.dat", "README", "notes.txt",
                             "long file name.txt", "a.b.c", ".bashrc", ".git/config", "SUB/INNER.DAT"})
      MakeHostFile(std::string("c/") + name, "x");
    ASSERT_EQ(SetFileAttributes("C:\\NOTES.TXT", kAttrHidden), kOk);
  }

  std::vector<std::string> Names(std::string_view pattern, uint8_t mask) {
    std::vector<std::string> names;
    DirectorySearch search;
    // Any error ends the loop, so an empty list does not tell "no match" from a bad path; the
    // Errors test looks at the numbers themselves.
    for (DosError e = search.First(pattern, mask); e == kOk; e = search.Next()) names.push_back(search.entry().name);
    return names;
  }
};

TEST_F(DirectorySearchTest, WildcardsAndMasks) {
  using V = std::vector<std::string>;
  struct Case {
    const char* pattern;
    uint8_t mask;
    V names;
  };
  const Case cases[] = {
      {"C:\\*.DAT", 0, V{"KIRVARPT.DAT", "KIRVA_1.DAT", "KIRVA_2.DAT"}},
      {"C:\\KIRVA_?.*", 0, V{"KIRVA_1.DAT", "KIRVA_1.IDX", "KIRVA_2.DAT"}},
      {"C:\\*", 0, V{"README"}},                               // no extension only
      {"C:\\*.*", 0, V{"AB~1.C", "KIRVARPT.DAT", "KIRVA_1.DAT", "KIRVA_1.IDX", "KIRVA_2.DAT", "LONGFI~1.TXT", "README"}},
      {"C:\\*.*", kAttrHidden,
       V{"AB~1.C", "KIRVARPT.DAT", "KIRVA_1.DAT", "KIRVA_1.IDX", "KIRVA_2.DAT", "LONGFI~1.TXT", "NOTES.TXT", "README"}},
      {"C:\\*.*", kAttrDirectory,
       V{"AB~1.C", "KIRVARPT.DAT", "KIRVA_1.DAT", "KIRVA_1.IDX", "KIRVA_2.DAT", "LONGFI~1.TXT", "README", "SUB"}},
      // Hidden host files (.bashrc, .git) are not seen whatever the mask.
      {"C:\\*.*", kAttrHidden | kAttrDirectory,
       V{"AB~1.C", "KIRVARPT.DAT", "KIRVA_1.DAT", "KIRVA_1.IDX", "KIRVA_2.DAT", "LONGFI~1.TXT", "NOTES.TXT", "README", "SUB"}},
      {"C:\\*.TXT", 0, V{"LONGFI~1.TXT"}},
      {"C:\\longfi~1.txt", 0, V{"LONGFI~1.TXT"}},
      {"C:\\SUB\\*.*", kAttrDirectory, V{".", "..", "INNER.DAT"}},
      {"C:\\SUB\\*.*", 0, V{"INNER.DAT"}},
      {"C:\\kirva_2.dat", 0, V{"KIRVA_2.DAT"}},
      {"C:\\*.*", kAttrVolumeLabel, V{}},                      // host directories have no label
  };
  // Entries come sorted by name, byte by byte.
  for (const Case& c : cases) EXPECT_EQ(Names(c.pattern, c.mask), c.names) << c.pattern << " " << int(c.mask);
}

TEST_F(DirectorySearchTest, Errors) {
  DirectorySearch search;
  EXPECT_EQ(search.First("C:\\*.XYZ", kAttrAll), kNoMoreFiles);
  EXPECT_EQ(search.First("C:\\NODIR\\*.*", kAttrAll), kPathNotFound);
  EXPECT_EQ(search.First("Q:\\*.*", kAttrAll), kInvalidDrive);
  EXPECT_EQ(search.First("C:\\README", 0), kOk);
  EXPECT_EQ(search.Next(), kNoMoreFiles);
  // Asking again after the end must repeat the answer, not start the search over.
  EXPECT_EQ(search.Next(), kNoMoreFiles);
}

TEST_F(DirectorySearchTest, RelativeToTheCurrentDirectory) {
  ASSERT_EQ(ChangeDirectory("C:\\SUB"), kOk);
  EXPECT_EQ(Names("*.DAT", 0), std::vector<std::string>{"INNER.DAT"});
  // The current directory is SUB, so ".." leads back to the root, where KIRVA_1.IDX lies.
  EXPECT_EQ(Names("..\\*.IDX", 0), std::vector<std::string>{"KIRVA_1.IDX"});
}

}  // namespace
}  // namespace dos
