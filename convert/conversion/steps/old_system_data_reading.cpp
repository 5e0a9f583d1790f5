#include "convert/conversion/steps/old_system_data_reading.h"

#include <algorithm>
#include <functional>
#include <span>

#include "common/length_text.h"

namespace kirva::conversion {

using namespace settings_chunks;

namespace {

using Area = std::span<std::uint8_t>;

void ClearArea(Area area) { std::fill(area.begin(), area.end(), std::uint8_t{0}); }

void WriteText(Area area, ChunkText field, std::string_view text) {
  WriteLengthText(area, field.offset, field.capacity, text);
}

// Reads the chunk into its area; a missing chunk gets `missing` instead.
void ReadInto(ChunkFile& unit, std::string_view name, std::uint16_t number, Area area,
              const std::function<void(Area)>& missing) {
  if (!unit.ReadChunk(name, number, area)) missing(area);
}

void ReadUserSet(ChunkFile& unit, VersionOneSettings& s) {
  ReadInto(unit, kUserChunk, 1, s.user1, [](Area area) {
    area[user1::kUserByte] = 0;
    WriteText(area, user1::kNotesFile, user1::kMissingNotesFile);
  });
  ReadInto(unit, kUserChunk, 2, s.user2, ClearArea);
  ReadInto(unit, kUserChunk, 3, s.user3, ClearArea);
  ReadInto(unit, kUserChunk, 4, s.user4, [](Area area) {
    std::copy(user4::kDefaultColours.begin(), user4::kDefaultColours.end(), area.begin());
  });
}

void ReadDataSet(ChunkFile& unit, VersionOneSettings& s, bool& renumbering) {
  ReadInto(unit, kDataChunk, 1, s.data1, [](Area area) {
    WriteText(area, data1::kText, "");
    WriteText(area, data1::kPassword, "");
  });
  ReadInto(unit, kDataChunk, 2, s.general, ClearArea);
  ReadInto(unit, kDataChunk, 3, s.data3, ClearArea);
  ReadInto(unit, kDataChunk, 4, s.data4, ClearArea);
  ReadInto(unit, kDataChunk, 5, s.data5, ClearArea);
  // A data set without chunk 6 always renumbers.
  if (unit.ReadChunk(kDataChunk, 6, s.data6)) {
    renumbering = s.data6[data6::kRenumbering] != 0;
  } else {
    ClearArea(s.data6);
  }
}

}  // namespace

void ReadVersionOneSettings(ChunkFile& unit, VersionOneSettings& settings, int password_shift, bool& renumbering) {
  renumbering = true;
  if (!unit.Open(kUserSetFile)) return;
  ReadUserSet(unit, settings);
  if (!unit.Close()) return;
  if (!unit.Open(kDataSetFile)) return;
  ReadDataSet(unit, settings, renumbering);
  if (!unit.Close()) return;
  const std::string stored = ReadLengthText(settings.data1, data1::kPassword.offset, data1::kPassword.capacity).value_or("");
  WriteText(settings.data1, data1::kPassword, UndoPasswordShift(stored, password_shift));
}

}  // namespace kirva::conversion
