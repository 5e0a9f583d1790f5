/*
 * Pins the backup set's byte layout by writing out literal offsets and expected bytes, so a
 * changed layout constant shows up as a failure. Headers and file entries are encoded, inspected
 * and decoded again, and damaged or odd volume headers go through the parser and the matcher. The
 * last test covers how a status chooses among several reported codes.
 */
#include <gtest/gtest.h>

#include <string>

#include "tools/backup/set_format/backup_file_entry.h"
#include "tools/backup/set_format/backup_set_format.h"
#include "tools/backup/set_format/operation_status.h"

namespace kirva {
namespace {

using namespace backup_format;

// Copies by count, so zero bytes are kept; the range must lie inside the bytes, as nothing checks
// it.
std::string Text(ConstBytes b, size_t offset, size_t count) {
  return std::string(b.begin() + offset, b.begin() + offset + count);
}

TEST(BackupSetFormat, VolumeHeaderHoldsConstantNumberDateAndTime) {
  const BackupVolumeHeader h1 = BuildVolumeHeader(1, 143706, 3600);
  // The 35 characters are 29 of signature, 5 of number and the 0x1A; the closing zero is added
  // separately to make 36.
  EXPECT_EQ(Text(h1, 0, 36), std::string("Kirvandelstrome Backup File #    1\x1A", 35) + '\0');
  EXPECT_EQ(ReadI32(h1, 36), 143706);
  EXPECT_EQ(ReadI32(h1, 40), 3600);
  EXPECT_EQ(Text(BuildVolumeHeader(23, 0, 0), 29, 5), "   23");
  // The widest number leaves no blanks and must not spill into the signature.
  EXPECT_EQ(Text(BuildVolumeHeader(65535, 0, 0), 29, 5), "65535");
  EXPECT_EQ(VolumeFileName("A:\\"), "A:\\KIRVA\xFF\xFF\xFF.BAK");
  EXPECT_EQ(kVolumeFileName.size(), 12u);
}

TEST(BackupSetFormat, SetHeaderFieldsRoundTrip) {
  BackupSetHeader h;
  h.set_date = 143706;
  // The last second of a day, 24 * 3600 - 1.
  h.set_time = 86399;
  h.volume_count = 3;
  h.entry_count = 10;
  h.total_size = 123456789;
  h.complete = 1;
  h.source_directory = "C:\\KIRVA\\";
  const auto bytes = EncodeSetHeader(h);
  // The number field stays 1 although volume_count is 3, because the set header always opens
  // volume 1.
  EXPECT_EQ(Text(bytes, 29, 5), "    1");
  EXPECT_EQ(bytes[44], 0);
  EXPECT_EQ(ReadU16(bytes, 45), 3);
  EXPECT_EQ(ReadU16(bytes, 47), 10);
  EXPECT_EQ(ReadI32(bytes, 49), 123456789);
  EXPECT_EQ(bytes[53], 1);
  EXPECT_EQ(bytes[54], 9);
  EXPECT_EQ(Text(bytes, 55, 9), "C:\\KIRVA\\");
  // The directory's nine characters start at 55, so padding runs from 64 to the end.
  for (size_t i = 64; i < 134; ++i) EXPECT_EQ(bytes[i], 0) << i;
  const BackupSetHeader back = DecodeSetHeader(bytes);
  EXPECT_EQ(back.set_date, h.set_date);
  EXPECT_EQ(back.set_time, h.set_time);
  EXPECT_EQ(back.entry_count, h.entry_count);
  EXPECT_EQ(back.total_size, h.total_size);
  EXPECT_EQ(back.complete, 1);
  EXPECT_EQ(back.source_directory, h.source_directory);

  auto damaged = bytes;
  damaged[54] = 200;  // a length past the field is cut to the field
  EXPECT_EQ(DecodeSetHeader(damaged).source_directory.size(), 79u);
}

TEST(BackupSetFormat, FileEntryLayout) {
  BackupFileEntry e;
  e.name = "BIN\\KIRVACLR.DAT";
  e.file_time = 0x1A2B3C4D;
  e.uncompressed_size = 1000;
  e.compressed_size = 400;
  e.attributes = 0x20;
  e.flags = kEntryStored;
  e.check_sum = 0xDEADBEEF;
  std::vector<uint8_t> final_bytes, provisional;
  AppendFileEntry(e, false, final_bytes);
  AppendFileEntry(e, true, provisional);
  // One length byte, 16 name characters and 18 fixed bytes make 35.
  ASSERT_EQ(final_bytes.size(), 35u);
  EXPECT_EQ(e.StoredSize(), 35u);
  EXPECT_EQ(final_bytes[0], 16);
  EXPECT_EQ(Text(final_bytes, 1, 16), "BIN\\KIRVACLR.DAT");
  // The fixed fields begin at 1 + 16 = 17, and the later offsets follow from their widths.
  EXPECT_EQ(ReadU32(final_bytes, 17), 0x1A2B3C4Du);
  EXPECT_EQ(ReadI32(final_bytes, 21), 1000);
  EXPECT_EQ(ReadI32(final_bytes, 25), 400);
  EXPECT_EQ(final_bytes[29], 0x20);
  EXPECT_EQ(final_bytes[30], 1);
  EXPECT_EQ(ReadU32(final_bytes, 31), 0xDEADBEEFu);
  EXPECT_EQ(ReadI32(provisional, 25), 0);
  EXPECT_EQ(ReadU32(provisional, 31), 0u);

  BackupFileEntry back;
  // Skips the length byte and name, since the decoder expects the fixed fields first.
  DecodeEntryFields(ConstBytes(final_bytes).subspan(17), back);
  EXPECT_EQ(back.file_time, e.file_time);
  EXPECT_EQ(back.compressed_size, 400);
  EXPECT_EQ(back.check_sum, e.check_sum);
  EXPECT_TRUE(back.stored());
}

TEST(BackupSetFormat, VolumeNumberFieldParsing) {
  struct Case {
    const char* field;
    int32_t number;
  };
  const Case cases[] = {{"    1", 1}, {"   12", 12}, {"1    ", 1}, {"  7  ", 7}, {"65535", 65535},
                        {"     ", -1}, {"  1 2", -1}, {"   -1", -1}, {"  1x ", -1}, {"   +1", -1}};
  for (const Case& c : cases) {
    auto h = BuildVolumeHeader(1, 0, 0);
    // Copies five characters without the terminator, so every case's field must be exactly five
    // long.
    std::copy(c.field, c.field + 5, h.begin() + 29);
    EXPECT_EQ(ParseVolumeNumber(h), c.number) << '"' << c.field << '"';
  }
}

TEST(BackupSetFormat, EveryCheckedHeaderByteMatters) {
  const auto good = BuildVolumeHeader(2, 143706, 45000);
  EXPECT_TRUE(VolumeHeaderMatches(good, 2, 143706, 45000));
  EXPECT_TRUE(VolumeHeaderMatches(good, 2, 0, 0)) << "date and time not known yet";
  EXPECT_FALSE(VolumeHeaderMatches(good, 3, 143706, 45000));
  EXPECT_FALSE(VolumeHeaderMatches(good, 2, 143707, 45000));
  EXPECT_FALSE(VolumeHeaderMatches(good, 2, 143706, 45001));
  // One byte short of a full header fails even when date and time are not compared.
  EXPECT_FALSE(VolumeHeaderMatches(ConstBytes(good).first(43), 2, 0, 0));
  for (size_t i = 0; i < 36; ++i) {
    auto bad = good;
    // Outside the number field the flip breaks the constant. Inside it, a blank 0x20 becomes 0x60
    // and the digit 2 (0x32) becomes 0x72, neither a digit nor a blank, so parsing fails.
    bad[i] ^= 0x40;
    EXPECT_FALSE(VolumeHeaderMatches(bad, 2, 143706, 45000)) << "byte " << i;
  }
}

TEST(OperationStatus, OnlyAHigherClassReplacesTheCode) {
  struct Case {
    std::vector<uint16_t> reports;
    uint16_t result;
  };
  // Order matters in each list: 150 survives a later 101, while 255 gives way to 256, so a class
  // boundary lies between those two. A later 0 does not wipe out an earlier 5.
  const Case cases[] = {
      {{0}, 0},
      {{2, 5}, 2},          // same class: the first stays
      {{2, 101}, 101},      // higher class wins
      {{150, 101}, 150},
      {{1002, 152, 2}, 1002},
      {{1002, 1007}, 1002},
      {{255, 256}, 256},
      {{99, 100, 149, 199, 200}, 200},
      {{5, 0}, 5},
  };
  for (const Case& c : cases) {
    OperationStatus s;
    for (uint16_t code : c.reports) s.Report(code);
    EXPECT_EQ(s.code(), c.result);
  }
  OperationStatus s;
  s.Report(1002);
  // Clearing drops even a high code, which no later report of a lower class could do.
  s.Clear();
  EXPECT_TRUE(s.ok());
}

}  // namespace
}  // namespace kirva
