#include "platform/dos/dos_directories.h"

#include "platform/dos/dos_state.h"

namespace dos {

namespace {

std::string FullText(char letter, const DosPath& path) { return std::string(1, letter) + ":" + path.ToString(); }

DosResult<std::string> FullPathOf(std::string_view path, bool as_spelled) {
  const auto parsed = ParseDosPath(path, true);
  const char letter = parsed && parsed->drive != 0 ? parsed->drive : CurrentDrive();
  const detail::DriveSlot* slot = detail::Slot(path.size() >= 2 && path[1] == ':' ? path[0] : letter);
  if (slot == nullptr) return Fail<std::string>(kInvalidDrive);
  if (!parsed) return Fail<std::string>(kPathNotFound);
  DosPath full = ApplyRelative(parsed->absolute ? DosPath{} : slot->current_directory, *parsed);
  if (as_spelled && !full.spelling.empty()) full.names.back() = full.spelling;
  return DosResult<std::string>{FullText(slot->assignment.letter, full), kOk};
}

}  // namespace

DosError MakeDirectory(std::string_view path) {
  return detail::OnPath(path, false, [](const detail::Resolved& r) -> DosError {
    if (r.path.is_root()) return kAccessDenied;
    return r.backend->MakeDirectory(r.path);
  });
}

DosError RemoveDirectory(std::string_view path) {
  return detail::OnPath(path, false, [](const detail::Resolved& r) -> DosError {
    if (r.path.is_root()) return kAccessDenied;
    const detail::DriveSlot* slot = detail::Slot(r.letter);
    // ChangeDirectory stores r.named, so that form is compared here and not r.path, the one given
    // to the backend.
    if (slot != nullptr && slot->current_directory == r.named) return kRemoveCurrentDirectory;
    return r.backend->RemoveDirectory(r.path);
  });
}

bool DirectoryAcceptsNewFiles(std::string_view path) {
  // Any error, a bad path included, ends up as false.
  const auto accepts = detail::OnPath(path, false, [](const detail::Resolved& r) -> DosError {
    return r.backend->AcceptsNewEntries(r.path) ? kOk : kAccessDenied;
  });
  return accepts == kOk;
}

DosError ChangeDirectory(std::string_view path) {
  return detail::OnPath(path, false, [](const detail::Resolved& r) -> DosError {
    // A root has no entry whose attributes could be read, so listing it is the test that the drive
    // answers.
    if (!r.path.is_root()) {
      const auto attributes = r.backend->GetAttributes(r.path);
      // Critical errors keep their number; any other failure is reported as a missing path, as is
      // a file where a directory is wanted.
      if (!attributes.ok()) return IsCriticalError(attributes.error) ? attributes.error : kPathNotFound;
      if ((attributes.value & kAttrDirectory) == 0) return kPathNotFound;
    } else if (const auto listed = r.backend->List(r.path); !listed.ok()) {
      return IsCriticalError(listed.error) ? listed.error : kPathNotFound;
    }
    // Set only after the checks, so a failed change leaves the old directory in force.
    detail::Slot(r.letter)->current_directory = r.named;
    return kOk;
  });
}

DosResult<std::string> GetCurrentDirectory(char drive) {
  const char letter = drive == 0 ? CurrentDrive() : detail::UpperDrive(drive);
  const detail::DriveSlot* slot = detail::Slot(letter);
  if (slot == nullptr) return Fail<std::string>(kInvalidDrive);
  return DosResult<std::string>{FullText(letter, slot->current_directory), kOk};
}

char CurrentDrive() { return detail::GetState().current_drive; }

DosError SetCurrentDrive(char drive) {
  const char letter = detail::UpperDrive(drive);
  if (detail::Slot(letter) == nullptr) return kInvalidDrive;
  detail::GetState().current_drive = letter;
  return kOk;
}

DosResult<std::string> FullPath(std::string_view path) { return FullPathOf(path, false); }

DosResult<std::string> FullPathAsSpelled(std::string_view path) { return FullPathOf(path, true); }

}  // namespace dos
