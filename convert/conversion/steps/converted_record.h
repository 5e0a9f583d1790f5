// The frame every converter builds its version-2 record in: the record is built in the run's
// version-2 buffer (zero-filled to the type's length, with a new record's header and the
// version-1 ID), then stored; a stored record is counted and entered in the ID table, a record
// that cannot be stored is written to the error log with the converter's own line.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "convert/conversion/steps/conversion_run.h"

namespace kirva::conversion {

// The type's length of the version-2 buffer, started as a new record of the type with `id`.
std::span<std::uint8_t> BeginConvertedRecord(ConversionRun& run, int type, std::int32_t id);

// Stores the record; on success counts it (CountConverted with the ID it now holds), else
// writes `failure_line` to the error log. Returns whether it was stored.
bool StoreConvertedRecord(ConversionRun& run, std::span<std::uint8_t> record, int type,
                          std::string_view failure_line);

}  // namespace kirva::conversion
