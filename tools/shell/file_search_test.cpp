/*
 * Checks the search order for the help and colour files against a made-up set of existing paths.
 * The existence check handed to the search answers from that set and notes each path it is asked
 * for, so the tests can verify both the result and the places tried. Most cases share one set of
 * places, to which the last test adds an installed data directory.
 */
#include "tools/shell/file_search.h"

#include <gtest/gtest.h>

#include <set>

namespace kirva::shell {
namespace {

// The returned function holds a pointer to this fixture, so the fixture must outlive it and stay
// where it is.
struct Fixture {
  std::set<std::string> files;
  std::vector<std::string> asked;
  FileExists Exists() {
    return [this](const std::string& p) {
      asked.push_back(p);
      return files.count(p) > 0;
    };
  }
};

// The installed data directory is left empty and therefore skipped. Current and program directory
// differ in their trailing backslash, so both spellings get joined.
const SearchPlaces kPlaces = {"C:\\WORK", "C:\\KIRVA\\BIN\\", "C:\\DOS;D:\\TOOLS\\;;E:\\HELP;"};

TEST(FileSearch, PathVariableEntries) {
  EXPECT_EQ(PathDirectories("C:\\DOS;D:\\TOOLS\\;;E:\\HELP;"),
            (std::vector<std::string>{"C:\\DOS\\", "D:\\TOOLS\\", "E:\\HELP\\"}));
  EXPECT_TRUE(PathDirectories("").empty());
  EXPECT_TRUE(PathDirectories(";").empty());
}

TEST(FileSearch, SearchesCurrentProgramThenPathIgnoringTheGivenDirectory) {
  struct Case {
    std::string name;
    std::set<std::string> files;
    std::optional<std::string> found;
  };
  // The last two rows list the directory path itself as existing: without the check for an empty
  // base name, joining would produce exactly that path and report a match.
  const Case cases[] = {
      {"KIRVAHLP.HLP", {"C:\\WORK\\KIRVAHLP.HLP", "C:\\KIRVA\\BIN\\KIRVAHLP.HLP"}, "C:\\WORK\\KIRVAHLP.HLP"},
      {"C:\\OTHER\\KIRVAHLP.HLP", {"C:\\WORK\\KIRVAHLP.HLP", "C:\\OTHER\\KIRVAHLP.HLP"}, "C:\\WORK\\KIRVAHLP.HLP"},
      {"A:HELP.HLP", {"C:\\KIRVA\\BIN\\HELP.HLP"}, "C:\\KIRVA\\BIN\\HELP.HLP"},
      {"KIRVAHLP.HLP", {"E:\\HELP\\KIRVAHLP.HLP", "D:\\TOOLS\\KIRVAHLP.HLP"}, "D:\\TOOLS\\KIRVAHLP.HLP"},
      {"KIRVAHLP.HLP", {"C:\\OTHER\\KIRVAHLP.HLP"}, std::nullopt},
      {"", {"C:\\WORK\\"}, std::nullopt},
      {"C:\\WORK\\", {"C:\\WORK\\"}, std::nullopt},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.files = c.files;
    EXPECT_EQ(FindFile(c.name, kPlaces, f.Exists()), c.found) << c.name;
  }
}

TEST(FileSearch, UnknownProgramDirectoryIsSkipped) {
  Fixture f;
  f.files = {"C:\\DOS\\X.HLP"};
  EXPECT_EQ(FindFile("X.HLP", {"C:\\", "", "C:\\DOS"}, f.Exists()), "C:\\DOS\\X.HLP");
  // The root keeps its single backslash, and the empty program directory causes no question at
  // all.
  EXPECT_EQ(f.asked, (std::vector<std::string>{"C:\\X.HLP", "C:\\DOS\\X.HLP"}));
}

TEST(FileSearch, ColourFileOnlyInCurrentOrProgramDirectory) {
  Fixture f;
  // The PATH copy is a decoy: it must not be found even when it is the only one, as the last check
  // shows.
  f.files = {"C:\\KIRVA\\BIN\\KIRVACLR.DAT", "C:\\DOS\\KIRVACLR.DAT"};
  EXPECT_EQ(LocateColourFile(kPlaces, f.Exists()), "C:\\KIRVA\\BIN\\KIRVACLR.DAT");
  f.files.insert("C:\\WORK\\KIRVACLR.DAT");
  EXPECT_EQ(LocateColourFile(kPlaces, f.Exists()), "C:\\WORK\\KIRVACLR.DAT");
  f.files = {"C:\\DOS\\KIRVACLR.DAT"};
  EXPECT_EQ(LocateColourFile(kPlaces, f.Exists()), std::nullopt);
}

// An installed program finds the help and colour files of the installation last, after every
// place of its own.
TEST(FileSearch, TheInstalledDataDirectoryComesLast) {
  EXPECT_EQ(InstalledDataDirectory("C:\\USR\\BIN\\"), "C:\\USR\\SHARE\\KIRVA\\");
  EXPECT_EQ(InstalledDataDirectory("C:\\USR\\BIN"), "C:\\USR\\SHARE\\KIRVA\\");
  // A root has no parent to hold SHARE, so the result is empty.
  EXPECT_EQ(InstalledDataDirectory("C:\\"), "");
  EXPECT_EQ(InstalledDataDirectory(""), "");
  SearchPlaces places = kPlaces;
  places.installed_data_directory = "C:\\USR\\SHARE\\KIRVA\\";
  Fixture f;
  f.files = {"C:\\USR\\SHARE\\KIRVA\\KIRVAHLP.HLP", "C:\\USR\\SHARE\\KIRVA\\KIRVACLR.DAT"};
  EXPECT_EQ(FindFile("KIRVAHLP.HLP", places, f.Exists()), "C:\\USR\\SHARE\\KIRVA\\KIRVAHLP.HLP");
  EXPECT_EQ(f.asked.back(), "C:\\USR\\SHARE\\KIRVA\\KIRVAHLP.HLP");
  // Six questions: current directory, program directory, three PATH entries, then the installed
  // data directory. This must be checked before the next search adds its own questions to the
  // list.
  EXPECT_EQ(f.asked.size(), 6u);
  EXPECT_EQ(LocateColourFile(places, f.Exists()), "C:\\USR\\SHARE\\KIRVA\\KIRVACLR.DAT");
  // A copy in the program directory now wins over the installed one.
  f.files.insert("C:\\KIRVA\\BIN\\KIRVAHLP.HLP");
  EXPECT_EQ(FindFile("KIRVAHLP.HLP", places, f.Exists()), "C:\\KIRVA\\BIN\\KIRVAHLP.HLP");
}

}  // namespace
}  // namespace kirva::shell
