/*
 * Lays out named settings as the fixed-size chunks of the two settings files. Each builder
 * function fills one chunk at the offsets from settings_chunks, UserSetChunks and DataSetChunks
 * put them in number order, and WriteSettingsChunkFiles hands both lists to WriteChunkFile. Apart
 * from the password, which is shifted first, values go in as given.
 */
#include "convert/conversion/version1/chunk_settings_builder.h"

#include <algorithm>

#include "common/byte_fields.h"
#include "common/length_text.h"

namespace kirva::conversion {

using namespace settings_chunks;

namespace {

// A chunk under construction. Its bytes are zeroed at full size at the start, so fields can be set
// in any order and whatever is not set stays zero.
struct ChunkBytes {
  Chunk chunk;
  ChunkBytes(std::string_view name, std::uint16_t number, std::size_t size)
      : chunk{std::string(name), number, std::vector<std::uint8_t>(size, 0)} {}
  void Text(ChunkText field, std::string_view text) {
    WriteLengthText(chunk.bytes, field.offset, field.capacity, text);
  }
  // N comes from the array in the settings struct, not from the entry counts in settings_chunks,
  // so the two must agree or the group runs into the field behind it.
  template <std::size_t N>
  void Texts(ChunkText first, std::size_t stride, const std::array<std::string, N>& texts) {
    for (std::size_t i = 0; i < N; ++i) Text(NthText(first, i, stride), texts[i]);
  }
  void Byte(std::size_t offset, std::uint8_t value) { WriteU8(chunk.bytes, offset, value); }
  void Long(std::size_t offset, std::int32_t value) { WriteI32(chunk.bytes, offset, value); }
};

}  // namespace

Chunk UserChunk1(const UserSettings& settings) {
  ChunkBytes c(kUserChunk, 1, user1::kSize);
  c.Byte(user1::kUserByte, settings.user_byte);
  c.Text(user1::kNotesFile, settings.notes_file);
  return c.chunk;
}

Chunk UserChunk2(const UserSettings& settings) {
  ChunkBytes c(kUserChunk, 2, user2::kSize);
  c.Byte(user2::kByte, settings.user2_byte);
  c.Text(user2::kText, settings.user2_text);
  return c.chunk;
}

Chunk UserChunk3(const UserSettings& settings) {
  ChunkBytes c(kUserChunk, 3, user3::kSize);
  c.Text(user3::kOptions, settings.options);
  return c.chunk;
}

Chunk UserChunk4(const UserSettings& settings) {
  // No offsets are needed: the 32 colour numbers are themselves the chunk, one byte each.
  return Chunk{std::string(kUserChunk), 4, std::vector<std::uint8_t>(settings.colours.begin(), settings.colours.end())};
}

std::vector<Chunk> UserSetChunks(const UserSettings& settings) {
  return {UserChunk1(settings), UserChunk2(settings), UserChunk3(settings), UserChunk4(settings)};
}

Chunk DataChunk1(const DataSettings& settings, int password_shift) {
  ChunkBytes c(kDataChunk, 1, data1::kSize);
  c.Text(data1::kText, settings.text58);
  // Only the characters are shifted; the length byte is written afterwards from the shifted text,
  // whose length is unchanged.
  c.Text(data1::kPassword, ShiftPasswordForStorage(settings.password, password_shift));
  return c.chunk;
}

Chunk DataChunk2(const GeneralDefaults& g) {
  ChunkBytes c(kDataChunk, 2, general::kSize);
  c.Texts(general::kUserDateName, general::kNameStride, g.user_date_names);
  c.Text(general::kText110, g.text_110);
  c.Byte(general::kByte114, g.byte_114);
  c.Text(general::kCity, g.city);
  c.Text(general::kState, g.state);
  c.Text(general::kPostalCode, g.postal_code);
  c.Texts(general::kAddressLine, general::kAddressLineStride, g.address_lines);
  c.Text(general::kAddressCity, g.address_city);
  c.Text(general::kAddressState, g.address_state);
  c.Text(general::kAddressPostalCode, g.address_postal_code);
  c.Text(general::kDate, g.date);
  c.Texts(general::kCodeListEntry, general::kCodeListStride, g.code_list);
  c.Texts(general::kUserTextName, general::kNameStride, g.user_text_names);
  c.Texts(general::kRelationshipName, general::kNameStride, g.relationship_names);
  c.Texts(general::kPaymentKindName, general::kNameStride, g.payment_kind_names);
  // The offset helpers count from 1, the array from 0. Entry 1 has its code at 745, right behind
  // the payment kind names (657 + 8 * 11), and entry 10 ends at 864, just before the table.
  for (std::size_t i = 1; i <= general::kAttendanceCodes; ++i) {
    c.Byte(general::AttendanceCode(i), g.attendance[i - 1].code);
    c.Text(general::AttendanceText(i), g.attendance[i - 1].text);
  }
  for (std::size_t e = 1; e <= general::kTableEntries; ++e) {
    const SettingsTableEntry& entry = g.table[e - 1];
    // Entry 50 starts at 865 + 46 * 49 = 3119 and its value takes bytes 3161 to 3164, the last of
    // the chunk.
    const std::size_t at = general::TableEntry(e);
    c.Text(Within(at, general::kTableText25), entry.text25);
    c.Text(Within(at, general::kTableText15), entry.text15);
    c.Long(at + general::kTableValue, entry.value);
  }
  return c.chunk;
}

Chunk DataChunk3(const DataSettings& settings) {
  ChunkBytes c(kDataChunk, 3, data3::kSize);
  // The second code list shares the stride of the first: 10 entries of 13 bytes fill the 130
  // exactly.
  c.Texts(data3::kCodeListEntry, general::kCodeListStride, settings.second_code_list);
  return c.chunk;
}

Chunk DataChunk4(const DataSettings& settings) {
  ChunkBytes c(kDataChunk, 4, data4::kSize);
  c.Text(data4::kText, settings.data4_text);
  return c.chunk;
}

Chunk DataChunk5(const DataSettings& settings) {
  ChunkBytes c(kDataChunk, 5, data5::kSize);
  c.Byte(data5::kByte, settings.data5_byte);
  c.Text(data5::kText, settings.data5_text);
  return c.chunk;
}

Chunk DataChunk6(const DataSettings& settings) {
  ChunkBytes c(kDataChunk, 6, data6::kSize);
  c.Byte(data6::kRenumbering, settings.renumbering);
  // The counters lie behind the flag byte, 4 bytes each: type 0 at 1, type 9 at 37. The in-use
  // value follows at 41, and bytes 45 to 49 stay zero.
  for (std::size_t type = 0; type < data6::kCounters; ++type) c.Long(data6::Counter(type), settings.counters[type]);
  c.Long(data6::kCountersInUse, settings.counters_in_use);
  return c.chunk;
}

std::vector<Chunk> DataSetChunks(const DataSettings& settings, int password_shift) {
  return {DataChunk1(settings, password_shift), DataChunk2(settings.general), DataChunk3(settings),
          DataChunk4(settings),                 DataChunk5(settings),         DataChunk6(settings)};
}

dos::DosError WriteSettingsChunkFiles(const UserSettings& user, const DataSettings& data, int password_shift,
                                      std::string_view directory) {
  const std::string prefix(directory);
  // The directory is joined to the name as it stands, with no separator added. A failure here
  // means DATASET.DAT is not attempted; a failure there leaves the new USERSET.DAT in place.
  if (dos::DosError error = WriteChunkFile(prefix + "USERSET.DAT", UserSetChunks(user)); error != dos::kOk) {
    return error;
  }
  return WriteChunkFile(prefix + "DATASET.DAT", DataSetChunks(data, password_shift));
}

std::vector<Chunk> WithoutChunk(std::vector<Chunk> chunks, std::string_view name, std::uint16_t number) {
  // Name and number must both match. The list is a copy, so the caller's own chunks stay as they
  // are, and with no match it comes back unchanged.
  std::erase_if(chunks, [&](const Chunk& chunk) { return chunk.name == name && chunk.number == number; });
  return chunks;
}

}  // namespace kirva::conversion
