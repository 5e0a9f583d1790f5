/*
 * Runs the start-up steps against files created through the DOS fixture and against the test
 * process's own environment. Because environment and current directory outlast a single test,
 * ScopedEnvironment and TearDown put them back.
 */
#include "tools/shell/startup.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/dos/dos_directories.h"
#include "platform/dos/dos_test_fixture.h"

namespace kirva::shell {
namespace {

// Sets an environment variable for one test and puts the old value back afterwards.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
    // Copied into a string, since the setenv below may invalidate the pointer getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnvironment() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  // Not copied: the name must outlive this object, as the literal and kScreenSetting do.
  const char* name_;
  // No value means the variable was unset, which the destructor keeps distinct from set but empty.
  std::optional<std::string> old_;
};

class StartupTest : public dos::testing::DosTest {
 protected:
  void TearDown() override {
    // The help search test leaves C:\WORK current, so the root is restored before the base class
    // cleans up.
    dos::ChangeDirectory("C:\\");
    DosTest::TearDown();
  }
};

TEST_F(StartupTest, HelpFileSearchReplacesTheNameWithTheFullPath) {
  MakeHostFile("c/WORK/KIRVAHLP.HLP", "help");
  MakeHostFile("c/OTHER/KIRVAHLP.HLP", "other");
  MakeHostFile("d/HELP/ONLYPATH.HLP", "path");
  ASSERT_EQ(dos::ChangeDirectory("C:\\WORK"), dos::kOk);
  ScopedEnvironment path("PATH", "C:\\NONE;D:\\HELP;");
  struct Case {
    std::vector<std::string> parameters;
    std::string name;
  };
  const Case cases[] = {
      {{}, "C:\\WORK\\KIRVAHLP.HLP"},
      {{"F=C:\\OTHER\\KIRVAHLP.HLP"}, "C:\\WORK\\KIRVAHLP.HLP"},  // the given directory is not used
      {{"f=onlypath.hlp"}, "D:\\HELP\\onlypath.hlp"},
      {{"F=MISSING.HLP"}, "MISSING.HLP"},  // not found: the name stays
      {{"F="}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadStartOptions(c.parameters).help_file_name, c.name);
}

TEST_F(StartupTest, CallerScreenFromTheSetting) {
  // 80 columns by 25 rows at two bytes a cell make 4000 bytes, 50 rows make 8000; 4002 fits
  // neither.
  MakeHostFile("c/SCREEN.BIN", std::string(4000, 'A'));
  MakeHostFile("c/TALL.BIN", std::string(8000, 'B'));
  MakeHostFile("c/ODD.BIN", std::string(4002, 'C'));
  struct Case {
    std::string setting;
    int rows;
    std::uint8_t ch;
  };
  const Case cases[] = {
      {Host("c/SCREEN.BIN"), 25, 'A'}, {"C:\\TALL.BIN", 50, 'B'}, {"C:\\ODD.BIN", 0, ' '},
      {"C:\\NONE.BIN", 0, ' '},        {"", 0, ' '},
  };
  for (const Case& c : cases) {
    ScopedEnvironment screen(kScreenSetting, c.setting);
    const SavedScreen saved = CallerScreen();
    EXPECT_EQ(saved.rows(), c.rows) << c.setting;
    EXPECT_EQ(saved.CharAt(0, 0), c.ch) << c.setting;
  }
}

TEST(Startup, ParametersBecomeCodePage437) {
  char program[] = "kirvatls";
  // The literal is split because the b and e of "ber" would otherwise be read as further hex
  // digits of \xBC.
  char password[] = "p=\xC3\xBC" "ber";  // u umlaut in UTF-8
  // The byte FF never occurs in valid UTF-8, so the conversion fails and the parameter stays as it
  // is.
  char broken[] = "f=\xFF";
  char* argv[] = {program, password, broken};
  EXPECT_EQ(Cp437Parameters(3, argv), (std::vector<std::string>{"p=\x81" "ber", "f=\xFF"}));
}

}  // namespace
}  // namespace kirva::shell
