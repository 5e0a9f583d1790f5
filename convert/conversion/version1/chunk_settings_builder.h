// Builds the settings chunks of USERSET.DAT ("USER" 1 to 4) and DATASET.DAT ("DATA" 1 to 6) from
// named values, for tests and for the demo's sample data set; chunk_file_writer.h writes them.
// Each chunk has the full size of its area (chunk_settings.h), zero where no value is given.
// The access password is given in clear and stored shifted, as version 1 keeps it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "convert/conversion/version1/chunk_file_writer.h"
#include "convert/conversion/version1/chunk_settings.h"

namespace kirva::conversion {

struct UserSettings {
  std::uint8_t user_byte = 0;                        // USER 1
  std::string notes_file = "NOTES.DAT";              // USER 1
  std::uint8_t user2_byte = 0;                       // USER 2
  std::string user2_text;                            // USER 2, text 79
  std::string options;                               // USER 3; "-I" = days before months
  std::array<std::uint8_t, 32> colours = settings_chunks::user4::kDefaultColours;  // USER 4
};

struct AttendanceAbbreviation {
  std::uint8_t code = ' ';
  std::string text;  // text 10
};

struct SettingsTableEntry {
  std::string text25;
  std::string text15;
  std::int32_t value = 0;
};

// DATA 2.
struct GeneralDefaults {
  std::array<std::string, 10> user_date_names;
  std::string text_110;  // text 3
  std::uint8_t byte_114 = 0;
  std::string city;         // text 25
  std::string state;        // text 3
  std::string postal_code;  // text 10
  std::array<std::string, 3> address_lines;  // text 58 each
  std::string address_city;
  std::string address_state;
  std::string address_postal_code;
  std::string date;  // "mm/dd/yyyy"
  std::array<std::string, 10> code_list;  // the first code list, text 12 each
  std::array<std::string, 6> user_text_names;
  std::array<std::string, 6> relationship_names;
  std::array<std::string, 8> payment_kind_names;
  std::array<AttendanceAbbreviation, 10> attendance;
  std::array<SettingsTableEntry, 50> table;
};

struct DataSettings {
  std::string text58;    // DATA 1
  std::string password;  // DATA 1, in clear; stored shifted
  GeneralDefaults general;                       // DATA 2
  std::array<std::string, 10> second_code_list;  // DATA 3
  std::string data4_text;                        // DATA 4, text 15
  std::uint8_t data5_byte = 0;                   // DATA 5
  std::string data5_text;                        // DATA 5, text 16
  std::uint8_t renumbering = 1;                  // DATA 6
  std::array<std::int32_t, 10> counters{};       // DATA 6, version-1 ID counters of types 0..9
  std::int32_t counters_in_use = 0;              // DATA 6 at 41
};

Chunk UserChunk1(const UserSettings& settings);
Chunk UserChunk2(const UserSettings& settings);
Chunk UserChunk3(const UserSettings& settings);
Chunk UserChunk4(const UserSettings& settings);
// USER 1 to 4 in order.
std::vector<Chunk> UserSetChunks(const UserSettings& settings);

Chunk DataChunk1(const DataSettings& settings, int password_shift);
Chunk DataChunk2(const GeneralDefaults& general);
Chunk DataChunk3(const DataSettings& settings);
Chunk DataChunk4(const DataSettings& settings);
Chunk DataChunk5(const DataSettings& settings);
Chunk DataChunk6(const DataSettings& settings);
// DATA 1 to 6 in order.
std::vector<Chunk> DataSetChunks(const DataSettings& settings, int password_shift);

// Writes USERSET.DAT (USER 1 to 4) and DATASET.DAT (DATA 1 to 6) into `directory` (a DOS path
// ending in a backslash, or empty for the current directory); the first failure is returned.
dos::DosError WriteSettingsChunkFiles(const UserSettings& user, const DataSettings& data, int password_shift,
                                      std::string_view directory = "");

// The chunks without the one of that name and number.
std::vector<Chunk> WithoutChunk(std::vector<Chunk> chunks, std::string_view name, std::uint16_t number);

}  // namespace kirva::conversion
