// The DOS layer's own state, shared by its parts and not for callers: the drives with their
// current directories and faults, the current drive, and path resolution. One per process, as
// DOS was; loaded from the settings on first use.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/dos/critical_error.h"
#include "platform/dos/drive_table.h"
#include "platform/dos/faulty_drive.h"

namespace dos::detail {

struct DriveSlot {
  DriveAssignment assignment;
  std::shared_ptr<DriveBackend> base;     // null: an empty drive (no disk, no backend)
  std::shared_ptr<FaultState> faults;     // null: no faults set
  std::shared_ptr<DriveBackend> faulty;   // base behind the faults, while faults are set
  DosPath current_directory;
};

struct State {
  std::array<std::optional<DriveSlot>, 26> drives;
  char current_drive = 'C';
  FloppyBackendFactory floppy_factory;
};

State& GetState();
DriveSlot* Slot(char letter);  // null when the table has no such drive

// A path taken to the drive that serves it (a substituted drive's path is taken to the drive it
// stands for) and to a path from that drive's root.
struct Resolved {
  char letter = 0;   // the drive as named (for the prompt and the current directory)
  char served = 0;   // the drive whose backend serves the path
  std::shared_ptr<DriveBackend> backend;
  DosPath path;   // from the root of the serving drive
  DosPath named;  // from the root of the named drive
};

// kInvalidDrive for an unknown letter, kDriveNotReady for an empty drive, kPathNotFound for a
// text that is no DOS path. With `wildcards` the last name may be a search pattern. The letter
// is filled in also on failure (0 when the text names no usable drive).
DosResult<Resolved> Resolve(std::string_view text, bool wildcards = false);
// The backend of a letter (0: the current drive; subst followed); same errors as Resolve.
DosResult<Resolved> ResolveDrive(char letter);

inline DosError ErrorOf(DosError error) { return error; }
template <typename T>
DosError ErrorOf(const DosResult<T>& result) {
  return result.error;
}

// Runs `call` on an open file of `drive` again as long as a critical error meets a prompt that
// says Retry.
template <typename Call>
auto WithRetry(char drive, Call call) -> decltype(call()) {
  for (;;) {
    auto result = call();
    if (!RetryAfterCriticalError(ErrorOf(result), drive)) return result;
  }
}

// Runs `call(resolved)` on what `resolve()` gives, again as long as a critical error meets a
// prompt that says Retry. `call` returns a DosError or a DosResult.
template <typename Resolver, typename Call>
auto ResolveAndRetry(Resolver resolve, Call call) -> decltype(call(std::declval<const Resolved&>())) {
  using Result = decltype(call(std::declval<const Resolved&>()));
  for (;;) {
    const DosResult<Resolved> resolved = resolve();
    Result result{};
    if (resolved.ok()) {
      result = call(resolved.value);
    } else if constexpr (std::is_same_v<Result, DosError>) {
      result = resolved.error;
    } else {
      result.error = resolved.error;
    }
    if (!RetryAfterCriticalError(ErrorOf(result), resolved.value.letter)) return result;
  }
}

template <typename Call>
auto OnPath(std::string_view text, bool wildcards, Call call) {
  return ResolveAndRetry([&] { return Resolve(text, wildcards); }, call);
}

template <typename Call>
auto OnDrive(char letter, Call call) {
  return ResolveAndRetry([&] { return ResolveDrive(letter); }, call);
}

char UpperDrive(char letter);

// DosPathOfHostPath over a given state (used while the state is being set up).
std::optional<std::string> DosPathOfHostPathIn(const State& state, std::string_view host_path);  // 'a' -> 'A'; 0 for a non-letter

}  // namespace dos::detail
