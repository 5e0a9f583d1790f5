/*
 * Exercises the DOS layer's services through their public calls: printer devices, the command
 * interpreter, the memory figure, the clock, the environment, country case mapping, and the
 * mapping between host and DOS paths. The fixture gives each test a fresh host tree with C: and D:
 * on it, and results are mostly checked from the host side, by reading the files a call left
 * there. Much of what the tests set is process-wide (environment variables, child process hooks,
 * memory size, clock, working directory), so each test has to put back what the fixture does not.
 */
#include <cstdlib>

#include "platform/dos/command_interpreter.h"
#include "platform/dos/dos_clock.h"
#include "platform/dos/dos_country.h"
#include "platform/dos/dos_directories.h"
#include "platform/dos/dos_entries.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_memory.h"
#include "platform/dos/dos_system.h"
#include "platform/dos/dos_test_fixture.h"

namespace dos {
namespace {

using testing::Bytes;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied before setenv or unsetenv runs, as either may invalidate the pointer
    // getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    // A null `value` removes the variable for the test, which is how "not set" cases are made.
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  // Nested guards on one variable unwind in reverse order, so the inner one restores the outer
  // one's value and the outer one the original.
  ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  // Only the pointer is kept, so the name must outlive the guard; the tests pass string literals.
  const char* name_;
  std::optional<std::string> old_;
};

class DosServices : public testing::DosTest {};

TEST_F(DosServices, PrinterToAFile) {
  ScopedEnv lpt1("KIRVA_LPT1", Host("printer.out").c_str());
  // Each pass opens the device anew, so the joined text at the end shows that a second Create does
  // not cut off what the first one wrote.
  for (const char* text : {"first ", "second"}) {
    File printer;
    ASSERT_EQ(printer.Create("LPT1"), kOk);
    const uint16_t info = GetDeviceInformation(printer.handle()).value;
    EXPECT_EQ(info & kDeviceBit, kDeviceBit);
    EXPECT_EQ(SetDeviceInformation(printer.handle(), info | kRawModeBit), kOk);
    EXPECT_EQ(GetDeviceInformation(printer.handle()).value & kRawModeBit, kRawModeBit);
    EXPECT_TRUE(printer.Write(Bytes(text)).ok());
  }
  EXPECT_EQ(ReadHostFile("printer.out"), "first second");  // appended
}

TEST_F(DosServices, PrinterIntoACommand) {
  // The leading '|' makes the setting a command fed with the printed bytes instead of a file name.
  // The single quotes keep the host path one word for the shell.
  const std::string command = "|cat > '" + Host("piped.out") + "'";
  ScopedEnv lpt1("KIRVA_LPT1", command.c_str());
  File printer;
  ASSERT_EQ(printer.Open("PRN", kOpenWrite), kOk);
  EXPECT_TRUE(printer.Write(Bytes("page\f")).ok());
  EXPECT_EQ(printer.Close(), kOk);  // waits for the command
  EXPECT_EQ(ReadHostFile("piped.out"), "page\f");

  ScopedEnv gone("KIRVA_LPT1", "|exit 0");
  ASSERT_EQ(printer.Open("LPT1", kOpenWrite), kOk);
  DosError error = kOk;
  // The first writes may succeed while the command is still exiting or the pipe has room, so up to
  // 1000 blocks of 4096 bytes are sent until one reports an error.
  for (int i = 0; i < 1000 && error == kOk; ++i) error = printer.Write(Bytes(std::string(4096, 'x'))).error;
  EXPECT_EQ(error, kWriteFault);  // a command that went away is a write fault, not a signal
}

TEST_F(DosServices, NoPrinterIsNotReady) {
  ScopedEnv lpt1("KIRVA_LPT1", nullptr);
  CriticalErrorPromptOff off;
  EXPECT_EQ(OpenFile("LPT1", kOpenWrite).error, kDriveNotReady);
  int asked = 0;
  SetCriticalErrorPromptEnabled(true);
  // The callback holds `asked` by reference, so it must not run once the test body ends; the
  // fixture's TearDown removes it. Answering Fail ends the retry loop, hence exactly one question.
  SetCriticalErrorPrompt([&](DosError, char drive) {
    ++asked;
    EXPECT_EQ(drive, 0);  // a device, not a drive
    return CriticalAnswer::kFail;
  });
  EXPECT_EQ(OpenFile("LPT1", kOpenWrite).error, kDriveNotReady);
  EXPECT_EQ(asked, 1);
}

TEST_F(DosServices, CommandInterpreterFromComspec) {
  const std::string script = Host("comspec.sh");
  // The script records its argument count, then each argument, each followed by '|', then its
  // working directory. Its exit code 3 has to come back as the run's value.
  MakeHostFile("comspec.sh", "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"$OUT\"\npwd >> \"$OUT\"\nexit 3\n");
  chmod(script.c_str(), 0755);
  ScopedEnv comspec("COMSPEC", script.c_str());
  ScopedEnv out("OUT", Host("args.out").c_str());
  ASSERT_EQ(MakeDirectory("C:\\WORK"), kOk);
  // The child is expected to start in the host directory behind the current DOS directory, which
  // the script's pwd line then shows.
  ASSERT_EQ(ChangeDirectory("C:\\WORK"), kOk);
  std::vector<std::string> calls;
  SetChildProcessHooks({[&] { calls.push_back("before"); }, [&] { calls.push_back("after"); }});
  const auto run = RunCommandLine(" dir  *.*");
  EXPECT_TRUE(run.ok());
  EXPECT_EQ(run.value, 3);
  EXPECT_EQ(ReadHostFile("args.out"), "1|/C dir  *.*|" + Host("c/WORK") + "\n");  // the tail as typed
  EXPECT_EQ(calls, (std::vector<std::string>{"before", "after"}));
  EXPECT_TRUE(RunInteractiveShell().ok());
  EXPECT_EQ(ReadHostFile("args.out").substr(0, 2), "0|");  // no tail
  // The hooks capture the local `calls`, and the fixture does not reset them, so they are cleared
  // before it goes out of scope.
  SetChildProcessHooks({});
}

TEST_F(DosServices, CommandInterpreterWithoutComspec) {
  ScopedEnv comspec("COMSPEC", nullptr);
  ScopedEnv shell("SHELL", "/bin/sh");
  const std::string line = "echo hi > '" + Host("shell.out") + "'";
  EXPECT_EQ(RunCommandLine(line).value, 0);
  EXPECT_EQ(ReadHostFile("shell.out"), "hi\n");
  // SHELL still names a working shell here, so the error shows that a COMSPEC that is set but
  // missing is not replaced by it.
  ScopedEnv missing("COMSPEC", "/nonexistent/command.com");
  EXPECT_EQ(RunCommandLine("x").error, kFileNotFound);
}

// A host shell named by COMSPEC runs the line with -c, as it expects; other programs get /C.
TEST_F(DosServices, ComspecNamingAHostShell) {
  for (const char* shell : {"/bin/sh", "/bin/bash"}) {
    ScopedEnv comspec("COMSPEC", shell);
    const std::string line = "echo hi > '" + Host("shell.out") + "'";
    EXPECT_EQ(RunCommandLine(line).value, 0) << shell;
    EXPECT_EQ(ReadHostFile("shell.out"), "hi\n") << shell;
  }
  struct Case { const char* program; bool dash_c; };
  // The program's own name decides, with or without a directory; merely ending in "sh", as
  // comspec.sh does, is not enough.
  const Case cases[] = {{"/bin/sh", true}, {"/usr/bin/zsh", true}, {"dash", true},
                        {"C:\\COMMAND.COM", false}, {"/opt/dos/command.com", false}, {"/tmp/comspec.sh", false}};
  for (const Case& c : cases) EXPECT_EQ(TakesDashC(c.program), c.dash_c) << c.program;
}

TEST_F(DosServices, MemoryFigure) {
  SetMemorySize(100000);
  EXPECT_EQ(FreeMemory(), 100000u);
  {
    MemoryReservation buffer(35256);
    EXPECT_TRUE(buffer.ok());
    EXPECT_EQ(LargestFreeBlock(), 100000u - 35256u);
    // 100000 - 35256 leaves 64744 bytes, so 70000 cannot be had, and the failed reservation must
    // not change the figure.
    MemoryReservation too_much(70000);
    EXPECT_FALSE(too_much.ok());
    EXPECT_EQ(FreeMemory(), 100000u - 35256u);
  }
  EXPECT_EQ(FreeMemory(), 100000u);
  // The size outlasts the test, so it is set to 640 * 1024 for those that follow.
  SetMemorySize(655360);
}

TEST_F(DosServices, ClockVersionEnvironment) {
  SetClock([] { return FixedClockReading(1993, 6, 15, 13, 5, 8); });
  EXPECT_EQ(TodayDayNumber(), 143706);
  EXPECT_EQ(NowSecondOfDay(), 13 * 3600 + 5 * 60 + 8);
  EXPECT_EQ(ReadClock().weekday, 2);
  // A null clock brings back the real one, which the year check below relies on.
  SetClock(nullptr);
  EXPECT_GE(ReadClock().date.year, 2020);
  EXPECT_EQ(GetDosVersion().major, 5);
  EXPECT_EQ(GetDosVersion().minor, 0);
  ScopedEnv var("KIRVA_TEST_VALUE", "x y");
  EXPECT_EQ(GetEnvironment("KIRVA_TEST_VALUE"), "x y");
  EXPECT_FALSE(GetEnvironment("KIRVA_TEST_NOT_SET"));
}

TEST_F(DosServices, CountryCaseMapLeavesAsciiToTheCaller) {
  EXPECT_EQ(CountryCaseMap('a'), 'a');
  EXPECT_EQ(CountryCaseMap(0x81), 0x9A);  // ü -> Ü
  EXPECT_EQ(CountryCaseMap(0xA4), 0xA5);  // ñ -> Ñ
  // 0xA6 (ª) and 0xE1 (ß) have no capital in code page 437 and come back unchanged.
  EXPECT_EQ(CountryCaseMap(0xA6), 0xA6);
  EXPECT_EQ(CountryCaseMap(0xE1), 0xE1);
}

TEST_F(DosServices, HostPathsAsDosPaths) {
  MakeHostFile("c/Sub/file.txt", "");
  EXPECT_EQ(DosPathOfHostPath(Host("c/Sub/file.txt")), "C:\\SUB\\FILE.TXT");
  EXPECT_EQ(DosPathOfHostPath(Host("c")), "C:\\");
  // The host path is made canonical first, so a text that goes through D:'s directory still ends
  // up on C:.
  EXPECT_EQ(DosPathOfHostPath(Host("d/../c/Sub")), "C:\\SUB");
  EXPECT_FALSE(DosPathOfHostPath("/"));  // no drive holds the host root here
  // And back, in the host's own spelling; nothing for a missing entry.
  EXPECT_EQ(HostPathOfDosPath("C:\\SUB\\FILE.TXT"), Host("c/Sub/file.txt"));
  EXPECT_FALSE(HostPathOfDosPath("C:\\SUB\\OTHER.TXT"));
  // Why a host path has none: the one cause found, after the path.
  MakeHostFile("c/Sub/.hidden/x.txt", "");
  EXPECT_EQ(WhyNoDosPath(Host("c/Sub/file.txt")), "");
  const struct {
    std::string path, cause;
  } causes[] = {
      {Host("c/Gone/x"), Host("c/Gone") + ": no such file or directory"},
      {Host("c/Sub/file.txt/x"), Host("c/Sub/file.txt") + ": not a directory"},
      {Host("c/Sub/.hidden/x.txt"), Host("c/Sub/.hidden/x.txt") + ": the name '.hidden' on its way has no DOS name"},
      {"/", "/: no drive of the drive table (KIRVA_DRIVES) holds it"},
  };
  // Only the start is compared, because the message for a hidden name goes on to list the reasons
  // a name can have no DOS form.
  for (const auto& c : causes) EXPECT_EQ(WhyNoDosPath(c.path).substr(0, c.cause.size()), c.cause) << c.path;
  // Both roots hold Host("d"), and the longer one is chosen over "/". With C: on the host root,
  // the test program itself also gets a DOS path.
  SetDriveTable({{'C', DriveKind::kHost, "/"}, {'D', DriveKind::kHost, Host("d")}});
  EXPECT_EQ(DosPathOfHostPath(Host("d")), "D:\\");  // the drive nearest to the path wins
  const std::string program = ProgramPath();
  EXPECT_EQ(program.substr(0, 3), "C:\\");
  // kirva_dos_test as the alias its directory shows it under (KIRVA_~N or KIRVA~NN, by how many
  // programs of that prefix lie beside it): the path reaches the program.
  const std::string name = program.substr(program.rfind('\\') + 1);
  EXPECT_EQ(name.rfind("KIRVA", 0), 0u) << name;
  EXPECT_NE(name.find('~'), std::string::npos) << name;
  const auto attributes = GetFileAttributes(program);
  ASSERT_TRUE(attributes.ok()) << program;
  EXPECT_EQ(attributes.value & kAttrDirectory, 0);
}

// A program started in a long-named directory works there, not in one whose name starts alike.
TEST_F(DosServices, StartsInTheWorkingDirectoryThroughItsAlias) {
  MakeHostFile("c/x/datasets_production/KIRVA_1.DAT", "production");
  std::filesystem::create_directories(Host("c/x/datasets_scratch"));
  const std::filesystem::path old = std::filesystem::current_path();
  // The drive table takes its starting directory from the process's working directory, so this has
  // to come before the load below.
  std::filesystem::current_path(Host("c/x/datasets_scratch"));
  {
    ScopedEnv drives("KIRVA_DRIVES", ("C=" + Host("c")).c_str());
    LoadDriveTableFromEnvironment();
    // Both long names begin with "datase", so their aliases differ only in the number.
    EXPECT_EQ(GetCurrentDirectory().value, "C:\\X\\DATASE~2");
    File file;
    // The production directory does hold this name, so finding nothing shows that the lookup went
    // to the scratch one.
    EXPECT_EQ(file.Open("KIRVA_1.DAT", kOpenRead), kFileNotFound);
    ASSERT_EQ(file.Create("KIRVA_1.DAT"), kOk);
    file.Close();
  }
  // The working directory belongs to the whole process and lies in the tree that TearDown deletes,
  // so it is put back first.
  std::filesystem::current_path(old);
  EXPECT_TRUE(HostExists("c/x/datasets_scratch/KIRVA_1.DAT"));
  EXPECT_EQ(ReadHostFile("c/x/datasets_production/KIRVA_1.DAT"), "production");
}

}  // namespace
}  // namespace dos
