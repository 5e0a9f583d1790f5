// The salutation and tax-identification rules of the household step.
#include <gtest/gtest.h>

#include "convert/conversion/steps/salutation.h"
#include "convert/conversion/steps/tax_identification.h"
#include "convert/storage/data_set/data_set_test_support.h"

namespace kirva::conversion {
namespace {

using storage::Set;
using storage::testing::Record;

// One side of a salutation case. As the second person, an id of 0 stands for nobody, whatever the
// title and sex say.
struct Person {
  std::int32_t id;
  std::string title;
  std::uint8_t sex;
};

// Both persons get the same name, so the cases tell titles and sexes apart but not whose name was
// printed.
Record Build(const Person& person) {
  Record record{};
  Set(record, storage::header::kId, person.id);
  Set(record, storage::member::kTitle, person.title);
  Set(record, storage::member::kSex, person.sex);
  Set(record, storage::member::kFirstName, "Ann");
  Set(record, storage::member::kLastName, "Lee");
  return record;
}

TEST(SalutationTest, TitlesAndSexesOfOneOrTwoPersons) {
  struct Case {
    Person first;
    Person second;
    std::string expected;
  };
  // A title replaces the word chosen by sex. Sex 2 gives Ms for the first person but Mrs for the
  // second, and sex 0 without a title gives nothing.
  const Case cases[] = {
      {{1, "", 2}, {2, "", 1}, "Ms & Mr Ann Lee"},
      {{1, "Dr", 1}, {2, "", 2}, "Dr & Mrs Ann Lee"},
      {{1, "", 1}, {2, "Rev", 1}, "Mr & Rev Ann Lee"},
      {{1, "", 0}, {2, "", 0}, "Ann Lee"},
      {{1, "", 2}, {0, "", 1}, "Ms Ann Lee"},       // ID 0: no second person
      {{1, "Prof", 0}, {0, "Dr", 0}, "Prof Ann Lee"},
      {{1, "", 1}, {3, "", 2}, "Mr & Mrs Ann Lee"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Salutation(Build(c.first), Build(c.second)), c.expected) << c.expected;
  }
  EXPECT_EQ(Salutation(Build({1, "", 2}), {}), "Ms Ann Lee");
}

TEST(TaxIdentificationTest, GroupedThreeTwoFour) {
  struct Case {
    std::string text;
    std::string expected;
  };
  // Once there is a digit both dashes are written, even around empty groups: 123 becomes 123--.
  // Digits past the ninth are dropped.
  const Case cases[] = {
      {" 123456789  ", "123-45-6789"},
      {"\t123456789\x01", "123-45-6789"},
      {"123-45-6789", "123-45-6789"},
      {"12345", "123-45-"},
      {"123", "123--"},
      {"1234567", "123-45-67"},
      {"---", ""},
      {"  -- ", ""},
      {"", ""},
      {"12345678901", "123-45-6789"},
  };
  for (const Case& c : cases) EXPECT_EQ(NormaliseTaxIdentification(c.text), c.expected) << "'" << c.text << "'";
}

}  // namespace
}  // namespace kirva::conversion
