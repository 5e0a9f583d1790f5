/*
 * Checks how AssignShortNames names the entries of a directory, first from the host names alone
 * and then around DOS names handed out earlier. Tables of cases compare whole results, including
 * their order by DOS name, so a missing, extra or misplaced entry fails. Two further tests cover
 * what single cases show poorly: aliases whose number grows to two digits, and results that must
 * not depend on the order of the input.
 */
#include "platform/dos/short_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/dos/dos_name.h"

namespace dos {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;  // host name, DOS name

// Keeps the order in which AssignShortNames returns the names, so comparing with a list also
// checks the sorting.
Pairs Assigned(const std::vector<std::string>& host_names) {
  Pairs pairs;
  for (const ShortName& name : AssignShortNames(host_names)) pairs.emplace_back(name.host_name, name.dos_name);
  return pairs;
}

TEST(ShortNames, EveryHostNameGetsItsOwnDosName) {
  struct Case {
    const char* what;
    std::vector<std::string> host_names;
    Pairs expected;  // sorted by DOS name, byte by byte
  };
  // Names that are DOS names already are placed before any alias is made. In the third case
  // DATASE~1 and DATASE~3 are taken that way, so datasets_x tries 1 and gets 2, and datasets_y
  // goes on at 3 and gets 4. Byte order puts capitals before small letters and a blank before a
  // dot, which is why Data gets DATA~1 before data, and "my notes.txt" gets MYNOTE~1.TXT before
  // "my.notes.txt".
  const Case cases[] = {
      {"two long names with one prefix",
       {"datasets_scratch", "datasets_production"},
       {{"datasets_production", "DATASE~1"}, {"datasets_scratch", "DATASE~2"}}},
      {"8.3 names stay themselves, upper-cased",
       {"kirva_1.dat", "README", "Bin"},
       {{"Bin", "BIN"}, {"kirva_1.dat", "KIRVA_1.DAT"}, {"README", "README"}}},
      {"an alias skips a real name that looks like one",
       {"datasets_x", "DATASE~1", "datase~3", "datasets_y"},
       {{"DATASE~1", "DATASE~1"}, {"datasets_x", "DATASE~2"}, {"datase~3", "DATASE~3"}, {"datasets_y", "DATASE~4"}}},
      {"the cut name is never an alias: it may be a real entry",
       {"datasets_production", "DATASETS"},
       {{"DATASETS", "DATASETS"}, {"datasets_production", "DATASE~1"}}},
      {"of names alike but for case, the exact spelling holds the name",
       {"data", "Data", "DATA"},
       {{"DATA", "DATA"}, {"Data", "DATA~1"}, {"data", "DATA~2"}}},
      {"without the exact spelling the first in byte order holds it",
       {"notes.txt", "Notes.TXT"},
       {{"Notes.TXT", "NOTES.TXT"}, {"notes.txt", "NOTES~1.TXT"}}},
      {"extensions are kept, cut to three",
       {"report_2024.txt", "report.final", "abc.longer"},
       {{"abc.longer", "ABC~1.LON"}, {"report.final", "REPORT~1.FIN"}, {"report_2024.txt", "REPORT~1.TXT"}}},
      {"blanks and every dot but the last are dropped: the extension follows the last dot",
       {"my.notes.txt", "long file name.txt", "a.b.c", "report.2024.final", "  spaced  .t x t"},
       {{"a.b.c", "AB~1.C"}, {"long file name.txt", "LONGFI~1.TXT"}, {"my.notes.txt", "MYNOTE~1.TXT"},
        {"report.2024.final", "REPORT~1.FIN"}, {"  spaced  .t x t", "SPACED~1.TXT"}}},
      {"a name cut to a real entry's name still gets an alias",
       {"my notes.txt", "my.notes.txt", "mynotes.txt"},
       {{"mynotes.txt", "MYNOTES.TXT"}, {"my notes.txt", "MYNOTE~1.TXT"}, {"my.notes.txt", "MYNOTE~2.TXT"}}},
      {"names DOS cannot hold even so are not seen",
       {".git", ".bashrc", "..hidden.txt", ".", "..", "   ", " .txt", "a+b.txt", "caf\xE2\x82\xAC.txt",
        "tab\there", "ok.txt"},
       {{"ok.txt", "OK.TXT"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Assigned(c.host_names), c.expected) << c.what;
}

TEST(ShortNames, ManyAlikeNamesShortenTheirPrefix) {
  std::vector<std::string> host_names;
  // The leading zero makes byte order agree with the numbers. Without it backup_set_10 would sort
  // before backup_set_2 and would not get alias number 10.
  for (int i = 1; i <= 12; ++i) host_names.push_back("backup_set_" + std::string(i < 10 ? "0" : "") + std::to_string(i));
  const Pairs pairs = Assigned(host_names);
  ASSERT_EQ(pairs.size(), 12u);
  std::set<std::string> aliases;
  for (const auto& [host, dos] : pairs) aliases.insert(dos);
  EXPECT_EQ(aliases.size(), 12u);
  // The alias has eight characters in all: "~9" leaves six for the prefix, BACKUP, while "~10"
  // leaves five, BACKU.
  EXPECT_TRUE(aliases.count("BACKUP~1") && aliases.count("BACKUP~9") && aliases.count("BACKU~10") &&
              aliases.count("BACKU~12"));
  for (const auto& [host, dos] : pairs) {
    if (host == "backup_set_10") {
      EXPECT_EQ(dos, "BACKU~10");
    }
  }
}

// The names depend on the directory's names alone, not on the order the host lists them in; no
// DOS name is given twice, and each is a valid 8.3 name that reads back as itself.
TEST(ShortNames, StableUniqueAndValid) {
  // The list mixes the cases that compete for names: a real entry spelled like an alias, two pairs
  // alike but for case, and long names with a common prefix. The bytes C3 BC are a u with umlaut
  // in UTF-8, which code page 437 can hold, so that name must be seen as well.
  std::vector<std::string> host_names = {"datasets_production", "datasets_scratch", "DATASE~2", "Datasets",
                                         "datasets", "kirva_1.dat", "KIRVA_1.DAT", "membership_data",
                                         "membership.report", "m\xC3\xBCller_long_name.txt", "x"};
  const Pairs first = Assigned(host_names);
  // The fixed seed makes a failing order come up again on the next run.
  std::mt19937 shuffle(7);
  for (int round = 0; round < 5; ++round) {
    std::shuffle(host_names.begin(), host_names.end(), shuffle);
    EXPECT_EQ(Assigned(host_names), first);
  }
  // Every name in the list can be held by DOS, so none may be dropped; the checks below would not
  // notice a missing one.
  EXPECT_EQ(first.size(), host_names.size());
  std::set<std::string> seen;
  for (const auto& [host, dos] : first) {
    EXPECT_TRUE(seen.insert(dos).second) << dos;
    // A refused name yields no value and so fails the comparison too.
    EXPECT_EQ(NormalizeDosName(dos), dos) << host;
  }
}

// Names already handed out stay; the newcomers are named around them.
TEST(ShortNames, NamesHeldStayTheirHostNamesAndNewcomersGetOthers) {
  using Held = std::map<std::string, std::string>;
  struct Case {
    const char* what;
    std::vector<std::string> host_names;
    // Runs from DOS name to host name, the reverse of the pairs in expected.
    Held held;
    Pairs expected;
  };
  // Every held DOS name counts as taken when aliases are numbered, whether its entry is present,
  // gone or empty. So in the second case datasets_other finds DATASE~1 taken and gets DATASE~2.
  // Only a name that was its lost entry's own can pass on: KIRVA_1.DAT goes to kirva_1.dat. In the
  // last case DATA is free in that way, but the entry DATA is present and already holds DATA~1,
  // which it keeps.
  const Case cases[] = {
      {"a newcomer sorting first does not take the alias held",
       {"datasets_production", "datasets_scratch"},
       {{"DATASE~1", "datasets_scratch"}},
       {{"datasets_scratch", "DATASE~1"}, {"datasets_production", "DATASE~2"}}},
      {"the alias of an entry that is gone is given to nobody",
       {"datasets_other"},
       {{"DATASE~1", "datasets_scratch"}},
       {{"datasets_other", "DATASE~2"}}},
      {"a name kept from every entry is given to nobody",
       {"datasets_other"},
       {{"DATASE~1", ""}},
       {{"datasets_other", "DATASE~2"}}},
      {"a newcomer spelled as the alias held gets an alias of its own",
       {"datasets_scratch", "DATASE~1"},
       {{"DATASE~1", "datasets_scratch"}},
       {{"datasets_scratch", "DATASE~1"}, {"DATASE~1", "DATASE~2"}}},
      {"an own name stays with its spelling when the exact spelling appears",
       {"DATA", "Data"},
       {{"DATA", "Data"}},
       {{"Data", "DATA"}, {"DATA", "DATA~1"}}},
      {"an own name whose entry is gone goes to another spelling of it",
       {"kirva_1.dat"},
       {{"KIRVA_1.DAT", "KIRVA_1.DAT"}},
       {{"kirva_1.dat", "KIRVA_1.DAT"}}},
      {"but not to an entry that holds another name",
       {"DATA"},
       {{"DATA", "Data"}, {"DATA~1", "DATA"}},
       {{"DATA", "DATA~1"}}},
  };
  for (const Case& c : cases) {
    Pairs got;
    for (const ShortName& name : AssignShortNames(c.host_names, c.held)) got.emplace_back(name.host_name, name.dos_name);
    Pairs expected = c.expected;
    // Sorting by DOS name, as the result is, lets the rows above list their pairs in whatever
    // order reads best.
    std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    EXPECT_EQ(got, expected) << c.what;
  }
}

}  // namespace
}  // namespace dos
