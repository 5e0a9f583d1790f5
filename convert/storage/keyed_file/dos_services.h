// The few DOS services of the data-set layer, its rebuild and the temporary ID table, in the
// forms they use: whether a file exists, rename and delete, today's date and the time of day,
// and the free-memory figure.
#pragma once

#include <cstdint>
#include <string>

namespace kirva::storage {

bool FileExists(const std::string& name);
// The DOS error of the rename (0 on success).
std::uint16_t RenameFile(const std::string& from, const std::string& to);
void DeleteFileQuietly(const std::string& name);

// Today as a day number and the time as seconds since midnight, from the DOS clock.
std::int32_t ClockToday();
std::int32_t ClockNow();
// What the DOS heap offers, in bytes.
std::int64_t FreeMemoryFigure();

}  // namespace kirva::storage
