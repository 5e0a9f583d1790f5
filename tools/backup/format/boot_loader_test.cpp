// Boots formatted disks in qemu when it is installed; skips otherwise. The screen is read from
// the text memory at B8000h through qemu's monitor.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/disk/fat_volume.h"
#include "platform/disk/image_test_support.h"
#include "tools/backup/format/format_floppy.h"

namespace kirva::backup {
namespace {

using disk::testing::HaveTool;
using disk::testing::Quote;
using disk::testing::ReadWholeFile;
using disk::testing::RunCommand;
using disk::testing::ScratchDir;
using disk::testing::WriteWholeFile;

// The first name found wins. An empty string means neither is installed, which SetUp turns into a
// skip.
std::string Emulator() {
  for (const char* name : {"qemu-system-i386", "qemu-system-x86_64"}) {
    if (HaveTool(name)) return name;
  }
  return {};
}

// Boots the image and returns the screen text once `wanted` shows up, or after the deadline;
// nullopt when the emulator could not be started at all.
std::optional<std::string> BootAndRead(const std::string& emulator, const std::string& image, const std::string& dump,
                        const std::string& wanted) {
  // The child reads its standard input from this pipe, and "-monitor stdio" makes qemu take
  // monitor commands there, so writing to the pipe drives the emulator.
  int toQemu[2];
  if (::pipe(toQemu) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(toQemu[0], 0);
    ::close(toQemu[1]);
    // Monitor prompts and emulator warnings are dropped so that they do not mix with the test's
    // own output.
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    const std::string drive = "file=" + image + ",format=raw,if=floppy";
    ::execlp(emulator.c_str(), emulator.c_str(), "-display", "none", "-m", "16", "-boot", "a", "-drive",
             drive.c_str(), "-monitor", "stdio", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(toQemu[0]);
  std::string screen;
  // Each round sleeps 250 + 50 ms, so 120 rounds give the boot about 36 seconds before the last
  // screen is returned as it is.
  for (int round = 0; round < 120 && screen.find(wanted) == std::string::npos; ++round) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    int status = 0;
    // The child has ended by itself. Exit code 127 is the one the child uses when execlp fails, so
    // it becomes nullopt and the caller skips; any other end returns the last screen read. The
    // process is already reaped here, so the kill below must not run.
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      ::close(toQemu[1]);
      if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return std::nullopt;
      return screen;
    }
    // 4000 bytes are 80 x 25 cells of two bytes, the character first and its attribute second,
    // which is why the loop below takes every other byte.
    const std::string command = "pmemsave 0xb8000 4000 \"" + dump + "\"\n";
    if (::write(toQemu[1], command.data(), command.size()) < 0) break;
    // The monitor gives no answer that is read here, so the dump gets a moment to reach the file.
    // A late one is picked up in a later round.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::vector<uint8_t> cells = ReadWholeFile(dump);
    screen.clear();
    for (size_t i = 0; i < cells.size(); i += 2) screen += static_cast<char>(cells[i]);
  }
  const std::string quit = "quit\n";
  (void)!::write(toQemu[1], quit.data(), quit.size());
  ::close(toQemu[1]);
  // Gives qemu time to quit by itself; the kill and the blocking wait then make sure no process is
  // left behind.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return screen;
}

class BootLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    emulator = Emulator();
    if (emulator.empty()) GTEST_SKIP() << "qemu-system-i386 / qemu-system-x86_64 not installed";
    WriteWholeFile(image, {});
    bios.AttachDrive(0, disk::DriveType::k1440K, image);
    machine.bios = &bios;
  }

  std::string emulator;
  ScratchDir dir;
  // Must be declared after dir, since members are initialised in order and this one uses it.
  std::string image = dir.File("boot.img");
  disk::FloppyBios bios;
  FormatMachine machine;
};

TEST_F(BootLoaderTest, DiskWithoutSystemFilesSaysSo) {
  ASSERT_EQ(FormatFloppyOn(machine, 0, 4, true, 0, "KV BACKUP", nullptr), 0);
  // Waits for the later of the two message lines, so the first is already on the screen when both
  // are checked.
  const std::optional<std::string> booted = BootAndRead(emulator, image, dir.File("screen.bin"), "Replace and strike any key");
  if (!booted) GTEST_SKIP() << emulator << " did not start";
  const std::string& screen = *booted;
  EXPECT_NE(screen.find("Non-System disk or disk error"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Replace and strike any key when ready"), std::string::npos);
}

TEST_F(BootLoaderTest, SystemFilesAreLoadedAndStarted) {
  if (!HaveTool("nasm")) GTEST_SKIP() << "nasm missing";
  // A stand-in IO.SYS that reports the media byte the loader handed over in CH.
  const std::string source = dir.File("io.asm");
  // DS is set to CS so that lodsb finds the text at its org 0 offset. With a media byte other than
  // F0h the program halts without printing, so the wait runs out and the check fails.
  const std::string program =
      "bits 16\norg 0\n mov al, ch\n push cs\n pop ds\n cmp al, 0xF0\n jne stop\n mov si, text\n"
      "next: lodsb\n or al, al\n jz stop\n mov ah, 0x0E\n mov bx, 7\n int 0x10\n jmp next\n"
      "stop: hlt\n jmp stop\ntext: db 'IO.SYS STARTED', 0\n";
  WriteWholeFile(source, std::vector<uint8_t>(program.begin(), program.end()));
  ASSERT_EQ(RunCommand("nasm -f bin -o " + Quote(dir.File("io.sys")) + " " + Quote(source)).exitCode, 0);
  struct Case {
    bool unreadable;  // IO.SYS's first cluster lies beyond the disk
    const char* shown;
  };
  // Each case formats the disk again, so the second does not inherit the files of the first.
  for (const Case& c : {Case{false, "IO.SYS STARTED"}, Case{true, "Disk Boot failure"}}) {
    // No label: the system files must be the first two entries of the root directory.
    ASSERT_EQ(FormatFloppyOn(machine, 0, 4, true, 0, "", nullptr), 0);
    disk::FloppyBlockDevice device(bios, 0);
    disk::FatVolume volume(device);
    for (const auto& [name, bytes] : {std::pair{"\\IO.SYS", ReadWholeFile(dir.File("io.sys"))},
                                      std::pair{"\\MSDOS.SYS", std::vector<uint8_t>(100, 0x90)}}) {
      int h = -1;
      // Attribute 07h is read-only, hidden and system.
      ASSERT_EQ(volume.Create(name, 0x07, h), disk::FatStatus::kOk);
      uint32_t done = 0;
      ASSERT_EQ(volume.Write(h, bytes.data(), static_cast<uint32_t>(bytes.size()), done), disk::FatStatus::kOk);
      ASSERT_EQ(volume.Close(h), disk::FatStatus::kOk);
    }
    if (c.unreadable) {
      std::vector<uint8_t> img = ReadWholeFile(image);
      // Sector 19 is the root directory and offset 26 of an entry its first cluster, low byte
      // first. Data starts at sector 33 with cluster 2, so cluster FF0h = 4080 would be sector 33
      // + 4078 = 4111, while the disk has 2880.
      img[19 * 512 + 26] = 0xF0;  // cluster FF0h of the root's first entry
      img[19 * 512 + 27] = 0x0F;
      WriteWholeFile(image, img);
    }
    const std::optional<std::string> booted = BootAndRead(emulator, image, dir.File("screen.bin"), c.shown);
    if (!booted) GTEST_SKIP() << emulator << " did not start";
    const std::string& screen = *booted;
    EXPECT_NE(screen.find(c.shown), std::string::npos) << screen;
  }
}

}  // namespace
}  // namespace kirva::backup
