#include "platform/dos/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <vector>

#include "platform/dos/directory_search.h"
#include "platform/dos/dos_directories.h"
#include "platform/dos/dos_entries.h"
#include "platform/dos/dos_test_fixture.h"
#include "platform/dos/drive_faults.h"
#include "platform/dos/file_mapping.h"

namespace dos {
namespace {

using testing::Bytes;
using testing::DosTest;

// Reads once from the current position, at most 4096 bytes, so it suits only small test files. The
// buffer is cut to the count returned; at the end of the file that gives an empty string.
std::string ReadAll(File& file) {
  std::vector<uint8_t> buffer(4096);
  const auto r = file.Read(buffer);
  EXPECT_TRUE(r.ok());
  return std::string(buffer.begin(), buffer.begin() + r.value);
}

class DosFiles : public DosTest {};

TEST_F(DosFiles, CreateWriteSeekReadTruncate) {
  File file;
  ASSERT_EQ(file.Create("C:\\NOTES.TXT"), kOk);
  EXPECT_GE(file.handle(), 5);
  const auto written = file.Write(Bytes("Hello, world"));
  EXPECT_TRUE(written.ok());
  EXPECT_EQ(written.value, 12u);
  // "Hello, " is seven characters long, so position 7 is the start of "world".
  EXPECT_EQ(file.Seek(7).value, 7u);
  EXPECT_EQ(ReadAll(file), "world");
  // Counted from the end, 12 - 5 gives 7; two more from there give 9, the length Truncate then
  // cuts to, leaving "Hello, wo".
  EXPECT_EQ(file.Seek(-5, SeekOrigin::kEnd).value, 7u);
  EXPECT_EQ(file.Seek(2, SeekOrigin::kCurrent).value, 9u);
  EXPECT_EQ(file.Truncate(), kOk);
  EXPECT_EQ(file.Size().value, 9u);
  EXPECT_EQ(file.Seek(0, SeekOrigin::kCurrent).value, 9u);  // Size leaves the position
  EXPECT_EQ(file.Seek(-1).error, kInvalidFunction);
  EXPECT_EQ(file.Seek(20).value, 20u);                      // beyond the end is allowed
  EXPECT_EQ(file.Write(Bytes("!")).value, 1u);              // and fills the gap with zeros
  EXPECT_EQ(file.Close(), kOk);
  // Nine bytes were kept, positions 9 to 19 are the eleven zeros of the gap, and "!" stands at 20.
  EXPECT_EQ(ReadHostFile("c/NOTES.TXT"), std::string("Hello, wo") + std::string(11, '\0') + "!");
  EXPECT_EQ(file.Close(), kOk);  // closing twice is harmless
  std::vector<uint8_t> one(1);
  // The closed File passes kNoHandle on, which no table slot matches.
  EXPECT_EQ(file.Read(one).error, kInvalidHandle);
}

// The calls with an offset share the handle's one position with Seek and Read, so the test checks
// where each of them leaves it.
TEST_F(DosFiles, ReadAndWriteAtAnOffset) {
  File file;
  ASSERT_EQ(file.Create("C:\\AT.DAT"), kOk);
  EXPECT_EQ(WriteFileAt(file.handle(), 4, Bytes("wxyz")).value, 4u);  // the gap before fills with zeros
  EXPECT_EQ(file.Seek(0, SeekOrigin::kCurrent).value, 8u);            // left where the write ended
  EXPECT_EQ(WriteFileAt(file.handle(), 0, Bytes("ab")).value, 2u);
  std::vector<uint8_t> four(4);
  // The file is 8 bytes long, so from offset 5 only three of the four bytes asked for exist.
  auto read = ReadFileAt(file.handle(), 5, four);
  EXPECT_TRUE(read.ok());
  EXPECT_EQ(read.value, 3u);  // fewer bytes at the end of the file, no error
  EXPECT_EQ(std::string(four.begin(), four.begin() + 3), "xyz");
  EXPECT_EQ(file.Seek(0, SeekOrigin::kCurrent).value, 8u);
  // Reading goes on from position 8, the end, and not from the 2 where the second write stopped.
  EXPECT_EQ(ReadAll(file), "");
  EXPECT_EQ(file.Close(), kOk);
  // The length 8 is given because the literal holds zero bytes; without it the string would stop
  // after "ab".
  EXPECT_EQ(ReadHostFile("c/AT.DAT"), std::string("ab\0\0wxyz", 8));

  ASSERT_EQ(file.Open("C:\\AT.DAT", kOpenRead), kOk);
  EXPECT_EQ(WriteFileAt(file.handle(), 0, Bytes("q")).error, kAccessDenied);
  EXPECT_EQ(ReadFileAt(file.handle(), 0, four).value, 4u);
  EXPECT_EQ(file.Close(), kOk);
  EXPECT_EQ(ReadFileAt(file.handle(), 0, four).error, kInvalidHandle);
}

// DOS keeps no access times: reading through a handle leaves the host file's alone, even where
// the host would otherwise refresh an access time older than the last change.
TEST_F(DosFiles, ReadsLeaveTheHostAccessTime) {
  MakeHostFile("c/OLD.TXT", "abc");
  // The first entry is the access time, the second the modification time, which UTIME_OMIT leaves
  // at the moment the file was made. Access older than change is the case in which a Linux
  // relatime mount refreshes the access time on a read.
  const timespec times[2] = {{1000000, 0}, {0, UTIME_OMIT}};  // access time long before the change
  ASSERT_EQ(utimensat(AT_FDCWD, Host("c/OLD.TXT").c_str(), times, 0), 0);
  // Both modes are tried, and each File closes at the end of its round, so the stat below also
  // covers what closing does.
  for (uint8_t mode : {kOpenRead, kOpenReadWrite}) {
    File file;
    ASSERT_EQ(file.Open("C:\\OLD.TXT", mode), kOk);
    EXPECT_EQ(ReadAll(file), "abc");
  }
  struct stat st {};
  ASSERT_EQ(stat(Host("c/OLD.TXT").c_str(), &st), 0);
  EXPECT_EQ(st.st_atim.tv_sec, 1000000);
}

// Each row opens one path and names the error expected. The rows separate a missing last name
// (kFileNotFound) from a missing or unusable directory part (kPathNotFound), and a directory or
// the root from both (kAccessDenied).
TEST_F(DosFiles, OpenErrors) {
  MakeHostFile("c/DATA/A.TXT", "abc");
  struct Case {
    const char* path;
    uint8_t mode;
    DosError error;
  };
  const Case cases[] = {
      {"C:\\DATA\\A.TXT", kOpenRead, kOk},
      {"C:\\DATA\\B.TXT", kOpenRead, kFileNotFound},
      {"C:\\NODIR\\A.TXT", kOpenRead, kPathNotFound},
      {"C:\\DATA\\A.TXT\\X", kOpenRead, kPathNotFound},
      {"C:\\DATA", kOpenRead, kAccessDenied},
      {"C:\\", kOpenRead, kAccessDenied},
      {"Q:\\A.TXT", kOpenRead, kInvalidDrive},
      {"C:\\DATA\\A.TXT", 3, kInvalidAccess},
      {"C:\\DATA\\A|B", kOpenRead, kPathNotFound},  // a name DOS cannot hold is an error, not a crash
      {"C:\\DATA\\A.TXT", kOpenReadWrite | 0x40, kOk},  // sharing bits are accepted
  };
  for (const Case& c : cases) {
    // A new File for each row, so a handle opened by one case is closed before the next.
    File file;
    EXPECT_EQ(file.Open(c.path, c.mode), c.error) << c.path;
  }
  // An overlong name is not a malformed one: it is looked up and simply not found.
  EXPECT_EQ(OpenFile("C:\\DATA\\" + std::string(300, 'X'), kOpenRead).error, kFileNotFound);
  // The length 11 keeps the zero byte and the B after it in the path, so the name really holds a
  // character DOS forbids.
  EXPECT_EQ(OpenFile(std::string("C:\\DATA\\A\0B", 11), kOpenRead).error, kPathNotFound);
}

TEST_F(DosFiles, AccessModeOfTheHandle) {
  MakeHostFile("c/A.TXT", "abc");
  // The reader stays open while the writer changes the file. Its refused calls must leave its
  // position at 0, or the last check would not see the whole file.
  File reader;
  ASSERT_EQ(reader.Open("C:\\A.TXT", kOpenRead), kOk);
  EXPECT_EQ(reader.Write(Bytes("x")).error, kAccessDenied);
  EXPECT_EQ(reader.Truncate(), kAccessDenied);
  File writer;
  ASSERT_EQ(writer.Open("C:\\A.TXT", kOpenWrite), kOk);
  std::vector<uint8_t> three(3);
  EXPECT_EQ(writer.Read(three).error, kAccessDenied);
  EXPECT_TRUE(writer.Write(Bytes("X")).ok());
  writer.Close();
  // Opening for writing does not truncate, so only the first byte changed, and the reader sees it
  // although it opened the file earlier.
  EXPECT_EQ(ReadAll(reader), "Xbc");
}

// Lookups ignore case; a new entry takes the case its name was written in, unless the name was
// cut to 8.3 (then the DOS form).
TEST_F(DosFiles, CaseInsensitiveLookupAndNewNamesInTheProgramsCase) {
  MakeHostFile("c/Data/kirva_1.dat", "one");
  File file;
  ASSERT_EQ(file.Open("c:\\DATA\\Kirva_1.Dat", kOpenRead), kOk);
  EXPECT_EQ(ReadAll(file), "one");
  File created;
  ASSERT_EQ(created.Create("C:\\data\\Errors.Log"), kOk);
  created.Close();
  EXPECT_TRUE(HostExists("c/Data/Errors.Log"));
  ASSERT_EQ(created.Create("C:\\DATA\\ERRORS.LOG"), kOk);  // the same file
  created.Close();
  EXPECT_FALSE(HostExists("c/Data/ERRORS.LOG"));
  ASSERT_EQ(created.Create("C:\\DATA\\membership.text"), kOk);
  created.Close();
  EXPECT_TRUE(HostExists("c/Data/MEMBERSH.TEX"));
  ASSERT_EQ(MakeDirectory("C:\\DATA\\Bin"), kOk);
  EXPECT_TRUE(HostExists("c/Data/Bin"));
  // Creating over a file of another case truncates that very file.
  ASSERT_EQ(created.Create("C:\\DATA\\KIRVA_1.DAT"), kOk);
  created.Close();
  EXPECT_EQ(ReadHostFile("c/Data/kirva_1.dat"), "");
  EXPECT_FALSE(HostExists("c/Data/KIRVA_1.DAT"));
}

TEST_F(DosFiles, HostNamesSeenThroughCodePage437) {
  // U+00A0, the no-break space, is byte 0xFF in code page 437, so the DOS path below spells it
  // with three of them.
  MakeHostFile("c/KIRVA\u00A0\u00A0\u00A0.BAK", "volume");
  MakeHostFile("c/m\u00fcller.txt", "u");
  File file;
  EXPECT_EQ(file.Open("C:\\KIRVA\xFF\xFF\xFF.BAK", kOpenRead), kOk);
  // 0x9A is the capital Ü while the host name has the small letter, so ignoring case has to work
  // beyond ASCII.
  EXPECT_EQ(file.Open("C:\\M\x9aLLER.TXT", kOpenRead), kOk);
  ASSERT_EQ(file.Create("C:\\\x8e" "RGER.TXT"), kOk);  // Ä
  file.Close();
  EXPECT_TRUE(HostExists("c/\u00c4RGER.TXT"));
}

TEST_F(DosFiles, LongHostNames) {
  MakeHostFile("c/membership_data/report_2024.txt", "long");
  MakeHostFile("c/membership_data/SHORT.TXT", "short");
  // Long names show under aliases (host_drive_test.cpp has more); a long name cut to 8.3 names
  // nothing, so creating the cut name makes a new file instead of overwriting the host's.
  File file;
  ASSERT_EQ(file.Open("C:\\MEMBER~1\\SHORT.TXT", kOpenRead), kOk);
  // The directory answers to its alias only; its first eight letters are not a name for it.
  EXPECT_EQ(file.Open("C:\\MEMBERSH\\SHORT.TXT", kOpenRead), kPathNotFound);
  EXPECT_EQ(file.Open("C:\\MEMBER~1\\REPORT_2.TXT", kOpenRead), kFileNotFound);
  ASSERT_EQ(file.Create("C:\\MEMBER~1\\REPORT_2.TXT"), kOk);
  file.Close();
  // Both files now stand side by side in the directory, the long one untouched.
  EXPECT_EQ(ReadHostFile("c/membership_data/report_2024.txt"), "long");
  EXPECT_TRUE(HostExists("c/membership_data/REPORT_2.TXT"));
}

TEST_F(DosFiles, ReadOnlyAttribute) {
  MakeHostFile("c/RO.DAT", "keep");
  ASSERT_EQ(SetFileAttributes("C:\\RO.DAT", kAttrReadOnly), kOk);
  EXPECT_EQ(GetFileAttributes("C:\\RO.DAT").value & kAttrReadOnly, kAttrReadOnly);
  struct stat st {};
  ASSERT_EQ(stat(Host("c/RO.DAT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & S_IWUSR, 0u);  // read-only is the host's write permission
  EXPECT_EQ(OpenFile("C:\\RO.DAT", kOpenReadWrite).error, kAccessDenied);
  EXPECT_EQ(CreateFile("C:\\RO.DAT").error, kAccessDenied);
  EXPECT_EQ(DeleteFile("C:\\RO.DAT"), kAccessDenied);
  File reader;
  EXPECT_EQ(reader.Open("C:\\RO.DAT", kOpenRead), kOk);
  EXPECT_EQ(ReadAll(reader), "keep");
  // Setting attributes replaces the whole set, so naming only the archive bit clears read-only,
  // and the delete that failed above now works.
  ASSERT_EQ(SetFileAttributes("C:\\RO.DAT", kAttrArchive), kOk);
  EXPECT_EQ(DeleteFile("C:\\RO.DAT"), kOk);
  EXPECT_FALSE(HostExists("c/RO.DAT"));

  // Created read-only: the handle still writes.
  const auto created = CreateFile("C:\\NEWRO.DAT", kAttrReadOnly);
  ASSERT_TRUE(created.ok());
  EXPECT_TRUE(WriteFile(created.value, Bytes("x")).ok());
  // A bare handle has no owner to close it, so the test does so itself.
  EXPECT_EQ(CloseFile(created.value), kOk);
  EXPECT_EQ(GetFileAttributes("C:\\NEWRO.DAT").value, kAttrReadOnly | kAttrArchive);
}

TEST_F(DosFiles, KeptAttributes) {
  MakeHostFile("c/H.DAT", "");
  EXPECT_EQ(GetFileAttributes("C:\\H.DAT").value, kAttrArchive);  // a host file counts as changed
  ASSERT_EQ(SetFileAttributes("C:\\H.DAT", kAttrHidden | kAttrSystem), kOk);
  // The archive bit is gone because it was not among the attributes set.
  EXPECT_EQ(GetFileAttributes("C:\\H.DAT").value, kAttrHidden | kAttrSystem);
  // Writing through DOS sets the archive bit again.
  File file;
  ASSERT_EQ(file.Open("C:\\H.DAT", kOpenWrite), kOk);
  file.Write(Bytes("x"));
  file.Close();
  EXPECT_EQ(GetFileAttributes("C:\\H.DAT").value, kAttrHidden | kAttrSystem | kAttrArchive);
  // These two bits say what an entry is, so they cannot be given to a file.
  EXPECT_EQ(SetFileAttributes("C:\\H.DAT", kAttrDirectory), kAccessDenied);
  EXPECT_EQ(SetFileAttributes("C:\\H.DAT", kAttrVolumeLabel), kAccessDenied);
  ASSERT_EQ(MakeDirectory("C:\\SUB"), kOk);
  EXPECT_EQ(GetFileAttributes("C:\\SUB").value, kAttrDirectory);
  EXPECT_EQ(GetFileAttributes("C:\\NONE").error, kFileNotFound);
}

// A mapping is the file: what is stored through it is read by another handle at once and stays
// after the mapping and the handle are gone; stores count as a write for the archive bit, a
// mapping alone does not. Only a handle open for reading and writing gets one, and a drive with
// faults laid on offers none.
TEST_F(DosFiles, MappedBytesAreTheFiles) {
  MakeHostFile("c/M.DAT", "abcdefgh");
  ASSERT_EQ(SetFileAttributes("C:\\M.DAT", 0), kOk);
  File file;
  ASSERT_EQ(file.Open("C:\\M.DAT", kOpenReadWrite), kOk);
  EXPECT_EQ(MapFile(file.handle(), 0), nullptr);
  {
    auto untouched = MapFile(file.handle(), 8);
    ASSERT_NE(untouched, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(untouched->bytes()), 8), "abcdefgh");
  }
  ASSERT_EQ(file.Close(), kOk);
  EXPECT_EQ(GetFileAttributes("C:\\M.DAT").value, 0);

  ASSERT_EQ(file.Open("C:\\M.DAT", kOpenReadWrite), kOk);
  auto mapping = MapFile(file.handle(), 8);
  ASSERT_NE(mapping, nullptr);
  mapping->bytes()[2] = 'X';
  mapping->Stored();
  File reader;
  ASSERT_EQ(reader.Open("C:\\M.DAT", kOpenRead), kOk);
  EXPECT_EQ(ReadAll(reader), "abXdefgh");
  ASSERT_EQ(file.Seek(16).value, 16u);
  ASSERT_TRUE(file.Write(Bytes("ij")).ok());
  ASSERT_TRUE(mapping->Resize(18));
  EXPECT_EQ(mapping->bytes()[2], 'X');
  mapping->bytes()[17] = 'J';
  mapping.reset();
  ASSERT_EQ(file.Close(), kOk);
  EXPECT_EQ(GetFileAttributes("C:\\M.DAT").value, kAttrArchive);
  ASSERT_EQ(reader.Seek(16).value, 16u);
  EXPECT_EQ(ReadAll(reader), "iJ");

  // Cut short by another handle, the file has no page to give: the copies fail, nothing ends.
  ASSERT_EQ(file.Open("C:\\M.DAT", kOpenReadWrite), kOk);
  mapping = MapFile(file.handle(), 18);
  ASSERT_NE(mapping, nullptr);
  std::vector<uint8_t> out(4);
  EXPECT_TRUE(mapping->Load(0, out));
  File cutter;
  ASSERT_EQ(cutter.Open("C:\\M.DAT", kOpenReadWrite), kOk);
  ASSERT_EQ(cutter.Truncate(), kOk);
  ASSERT_EQ(cutter.Close(), kOk);
  EXPECT_FALSE(mapping->Load(0, out));
  EXPECT_FALSE(mapping->Store(2, out));
  mapping.reset();
  ASSERT_EQ(file.Close(), kOk);

  ASSERT_EQ(file.Open("C:\\M.DAT", kOpenRead), kOk);
  EXPECT_EQ(MapFile(file.handle(), 8), nullptr);
  ASSERT_EQ(file.Close(), kOk);
  DriveFaults faults;
  faults.full_after_bytes = 1000;
  ASSERT_EQ(SetDriveFaults('C', faults), kOk);
  ASSERT_EQ(file.Open("C:\\M.DAT", kOpenReadWrite), kOk);
  EXPECT_EQ(MapFile(file.handle(), 8), nullptr);
  ASSERT_EQ(file.Close(), kOk);
  ClearDriveFaults('C');
}

TEST_F(DosFiles, DateAndTimeStayAfterLaterWrites) {
  // DOS times count in steps of two seconds; the even 8 comes back exactly, where an odd second
  // would not.
  const kirva::DosDateTime stamp{*kirva::PackDosDate({1993, 6, 15}), *kirva::PackDosTime({13, 5, 8})};
  File file;
  ASSERT_EQ(file.Create("C:\\STAMP.DAT"), kOk);
  ASSERT_EQ(file.SetDateTime(stamp), kOk);
  // Written after the stamp was set, to show that neither the write nor the close replaces it.
  file.Write(Bytes("after"));
  EXPECT_EQ(file.GetDateTime().value, stamp);
  ASSERT_EQ(file.Close(), kOk);
  const auto found = FindAll("C:\\STAMP.DAT", 0);
  ASSERT_TRUE(found.ok());
  // The directory search must agree with the handle on the stamp, and gives the size after the
  // late write, five bytes.
  EXPECT_EQ(found.value[0].stamp, stamp);
  EXPECT_EQ(found.value[0].size, 5u);
  ASSERT_EQ(file.Open("C:\\STAMP.DAT", kOpenRead), kOk);
  EXPECT_EQ(file.GetDateTime().value, stamp);
  EXPECT_EQ(file.SetDateTime({0, 0}), kInvalidFunction);  // month 0 is no date
}

TEST_F(DosFiles, DeleteAndRename) {
  MakeHostFile("c/A.TXT", "a");
  MakeHostFile("c/B.TXT", "b");
  MakeHostFile("c/SUB/C.TXT", "c");
  // The first four renames fail and must leave A.TXT where it is, since the fifth one moves it.
  EXPECT_EQ(RenameFile("C:\\A.TXT", "C:\\B.TXT"), kAccessDenied);   // does not overwrite
  EXPECT_EQ(RenameFile("C:\\A.TXT", "D:\\A.TXT"), kNotSameDevice);
  EXPECT_EQ(RenameFile("C:\\NONE.TXT", "C:\\X.TXT"), kFileNotFound);
  EXPECT_EQ(RenameFile("C:\\A.TXT", "C:\\NODIR\\A.TXT"), kPathNotFound);
  EXPECT_EQ(RenameFile("C:\\A.TXT", "C:\\SUB\\MOVED.TXT"), kOk);
  EXPECT_EQ(ReadHostFile("c/SUB/MOVED.TXT"), "a");
  EXPECT_EQ(DeleteFile("C:\\SUB\\MOVED.TXT"), kOk);
  EXPECT_EQ(DeleteFile("C:\\SUB\\MOVED.TXT"), kFileNotFound);
  EXPECT_EQ(DeleteFile("C:\\SUB"), kAccessDenied);
  EXPECT_EQ(DeleteFile("C:\\NODIR\\X"), kPathNotFound);
}

// Replace puts one file in place of another in one step: the old one, read-only or not, is gone,
// a directory in the way is refused and left alone, a missing target is a plain rename.
TEST_F(DosFiles, ReplacePutsAFileInPlaceOfAnother) {
  MakeHostFile("c/NEW.TXT", "new");
  MakeHostFile("c/OLD.TXT", "old");
  MakeHostFile("c/KEEP.TXT", "keep");
  MakeHostFile("c/DIR.DAT/INSIDE.TXT", "inside");
  // The target is read-only on purpose: DeleteFile would refuse it, but ReplaceFile does not.
  ASSERT_EQ(SetFileAttributes("C:\\OLD.TXT", kAttrReadOnly), kOk);
  EXPECT_EQ(ReplaceFile("C:\\NEW.TXT", "C:\\OLD.TXT"), kOk);
  EXPECT_EQ(ReadHostFile("c/OLD.TXT"), "new");
  EXPECT_EQ(GetFileAttributes("C:\\NEW.TXT").error, kFileNotFound);
  EXPECT_EQ(ReplaceFile("C:\\KEEP.TXT", "C:\\DIR.DAT"), kAccessDenied);
  EXPECT_EQ(ReadHostFile("c/DIR.DAT/INSIDE.TXT"), "inside");
  EXPECT_EQ(ReadHostFile("c/KEEP.TXT"), "keep");
  // KEEP.TXT is still there to be moved because the refused replace above left its source alone.
  EXPECT_EQ(ReplaceFile("C:\\KEEP.TXT", "C:\\FRESH.TXT"), kOk);
  EXPECT_EQ(ReadHostFile("c/FRESH.TXT"), "keep");
  EXPECT_EQ(ReplaceFile("C:\\FRESH.TXT", "D:\\FRESH.TXT"), kNotSameDevice);
  EXPECT_EQ(ReplaceFile("C:\\NONE.TXT", "C:\\OLD.TXT"), kFileNotFound);
  // A missing source must not cost the target its content.
  EXPECT_EQ(ReadHostFile("c/OLD.TXT"), "new");
}

TEST_F(DosFiles, CreateNewRefusesAnExistingFile) {
  MakeHostFile("c/A.TXT", "a");
  EXPECT_EQ(CreateNewFile("C:\\A.TXT").error, kAccessDenied);
  const auto created = CreateNewFile("C:\\B.TXT");
  ASSERT_TRUE(created.ok());
  CloseFile(created.value);
  // CreateFile would have emptied A.TXT, so the old content proves that the existence check came
  // first.
  EXPECT_EQ(ReadHostFile("c/A.TXT"), "a");
}

TEST_F(DosFiles, HandlesRunOut) {
  MakeHostFile("c/A.TXT", "a");
  // Holds the Files so their handles stay open. When the vector grows, the Files are moved, which
  // passes the handles on without closing them.
  std::vector<File> files;
  DosError last = kOk;
  // 300 is more than the table can hold, so the loop has to end by the error and not by its bound.
  for (int i = 0; i < 300 && last == kOk; ++i) {
    File f;
    last = f.Open("C:\\A.TXT", kOpenRead);
    if (last == kOk) files.push_back(std::move(f));
  }
  EXPECT_EQ(last, kTooManyOpenFiles);
  // Destroying the last File closes its handle and leaves one slot free for the open below.
  files.pop_back();
  File again;
  EXPECT_EQ(again.Open("C:\\A.TXT", kOpenRead), kOk);  // a closed handle is free again
}

TEST_F(DosFiles, NullDevice) {
  File nul;
  // The test makes no directory ANY, and the name has an extension: neither keeps NUL from opening
  // as the device.
  ASSERT_EQ(nul.Create("C:\\ANY\\NUL.TXT"), kOk);
  EXPECT_EQ(nul.Write(Bytes("gone")).value, 4u);
  EXPECT_EQ(GetDeviceInformation(nul.handle()).value & kDeviceBit, kDeviceBit);
}

}  // namespace
}  // namespace dos
