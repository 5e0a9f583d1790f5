/*
 * Passes each call straight on to the platform's DOS functions and keeps no state of its own.
 */
#include "convert/storage/keyed_file/dos_services.h"

#include "platform/dos/dos_clock.h"
#include "platform/dos/dos_entries.h"
#include "platform/dos/dos_memory.h"

namespace kirva::storage {

// A name counts as existing when its attributes can be read.
bool FileExists(const std::string& name) { return dos::GetFileAttributes(name).ok(); }

std::uint16_t RenameFile(const std::string& from, const std::string& to) { return dos::RenameFile(from, to); }

// The result is dropped, so callers cannot tell a failed delete from a successful one.
void DeleteFileQuietly(const std::string& name) { dos::DeleteFile(name); }

std::int32_t ClockToday() { return dos::TodayDayNumber(); }
std::int32_t ClockNow() { return dos::NowSecondOfDay(); }
std::int64_t FreeMemoryFigure() { return dos::FreeMemory(); }

}  // namespace kirva::storage
