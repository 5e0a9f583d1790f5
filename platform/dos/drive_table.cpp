/*
 * Keeps one process-wide State with a slot per drive letter and turns DOS path text into a backend
 * and the path to use on it. Parsed assignments go to Install, which builds the slots; Resolve and
 * ResolveDrive later pick a slot, apply its current directory and let Serve redirect substituted
 * drives. Effective then chooses between the plain backend and its fault wrapper. The public
 * functions at the end edit the same slots, so a pointer from Slot holds only until that slot is
 * replaced or removed.
 */
#include "platform/dos/drive_table.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <utility>

#include "platform/dos/dos_state.h"
#include "platform/dos/dos_system.h"
#include "platform/dos/host_drive.h"

namespace dos {

namespace detail {

namespace {

struct KindName {
  std::string_view name;
  DriveKind kind;
};
// A name matches only in full and in lower case. Host drives need no entry, because kHost is the
// kind ParseDriveTable starts from.
constexpr KindName kKindNames[] = {
    {"floppy", DriveKind::kFloppy1440},     {"floppy360", DriveKind::kFloppy360},
    {"floppy720", DriveKind::kFloppy720},   {"floppy1200", DriveKind::kFloppy1200},
    {"floppy1440", DriveKind::kFloppy1440}, {"cdrom", DriveKind::kCdRom},
    {"net", DriveKind::kNetwork},           {"ram", DriveKind::kRam},
    {"subst", DriveKind::kSubst},
};

DriveData DataOfKind(char letter, DriveKind kind) {
  DriveData data;
  data.drive_number = uint8_t(letter - 'A');
  data.sectors_per_fat = 250;
  data.highest_cluster = 65000;
  switch (kind) {
    case DriveKind::kRam: data.fat_count = 1; break;
    case DriveKind::kCdRom:
      data.has_parameter_block = false;
      data.cdrom = true;
      break;
    case DriveKind::kNetwork:
      data.has_parameter_block = false;
      data.network = true;
      break;
    default: break;
  }
  return data;
}

// A null result is a valid outcome: a floppy without a factory gets a slot that exists but
// resolves to kDriveNotReady.
std::shared_ptr<DriveBackend> MakeBackend(const DriveAssignment& assignment, const FloppyBackendFactory& floppy_factory) {
  if (IsFloppyKind(assignment.kind)) return floppy_factory ? floppy_factory(assignment) : nullptr;
  if (assignment.kind == DriveKind::kSubst) return nullptr;  // served by the drive it stands for
  return std::make_shared<HostDrive>(assignment.path, DataOfKind(assignment.letter, assignment.kind), assignment.kind == DriveKind::kCdRom);
}

// Rebuilds all slots, so current directories, faults and mounted backends of the old table are
// dropped, while the floppy factory stays. Letters must already be upper case, and if a letter
// comes twice the later entry wins.
void Install(State& state, const std::vector<DriveAssignment>& assignments) {
  state.drives = {};
  for (const DriveAssignment& assignment : assignments) {
    if (assignment.letter < 'A' || assignment.letter > 'Z') continue;
    DriveSlot slot;
    slot.assignment = assignment;
    slot.base = MakeBackend(assignment, state.floppy_factory);
    state.drives[size_t(assignment.letter - 'A')] = std::move(slot);
  }
  // C is preferred when it has a slot, else the lowest letter is taken: A and D give A, A and C
  // give C. An empty table leaves C current with no slot behind it.
  state.current_drive = 'C';
  for (const auto& slot : state.drives) {
    if (slot) {
      state.current_drive = slot->assignment.letter;
      break;
    }
  }
  if (state.drives[2]) state.current_drive = 'C';
}

// Runs inside the initialization of the static in GetState, so it must work on the State it is
// given; calling GetState or Slot from here would enter that initialization again.
void LoadFromEnvironment(State& state) {
  const char* text = std::getenv("KIRVA_DRIVES");
  std::vector<DriveAssignment> assignments = ParseDriveTable(text ? text : "");
  bool has_c = false;
  for (const DriveAssignment& assignment : assignments) has_c = has_c || assignment.letter == 'C';
  if (!has_c) assignments.push_back(DriveAssignment{'C', DriveKind::kHost, "/"});
  Install(state, assignments);
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) == nullptr) return;
  const auto place = DosPathOfHostPathIn(state, cwd);
  const auto parsed = place ? ParseDosPath(*place) : std::nullopt;
  if (!parsed) return;
  state.current_drive = parsed->drive;
  state.drives[size_t(parsed->drive - 'A')]->current_directory = DosPath{parsed->names, {}};
}

}  // namespace

State& GetState() {
  static State* state = [] {
    auto* s = new State();  // lives to the end of the process: files may close at exit
    LoadFromEnvironment(*s);
    return s;
  }();
  return *state;
}

char UpperDrive(char letter) {
  if (letter >= 'a' && letter <= 'z') return char(letter - 'a' + 'A');
  if (letter >= 'A' && letter <= 'Z') return letter;
  return 0;
}

DriveSlot* Slot(char letter) {
  letter = UpperDrive(letter);
  if (letter == 0) return nullptr;
  auto& slot = GetState().drives[size_t(letter - 'A')];
  return slot ? &*slot : nullptr;
}

namespace {

// The wrapper is built on first need and kept, sharing the slot's fault state. It holds the base
// it was built with, so code that changes base must also reset faulty.
std::shared_ptr<DriveBackend> Effective(DriveSlot& slot) {
  if (!slot.base) return nullptr;
  if (!slot.faults) return slot.base;
  if (!slot.faulty) slot.faulty = std::make_shared<FaultyDrive>(slot.base, slot.faults);
  return slot.faulty;
}

// Takes a path on a substituted drive to the drive it stands for.
DosResult<Resolved> Serve(Resolved r, const DriveSlot& slot) {
  if (slot.assignment.kind != DriveKind::kSubst) return DosResult<Resolved>{std::move(r), kOk};
  const auto target = ParseDosPath(slot.assignment.path);
  DriveSlot* target_slot = target ? Slot(target->drive) : nullptr;
  // A substituted drive may not stand for another one; such a chain, a target that does not parse
  // and a target letter without a slot all end in kPathNotFound.
  if (target_slot == nullptr || target_slot->assignment.kind == DriveKind::kSubst) return DosResult<Resolved>{r, kPathNotFound};
  // With E standing for C:\DATA, the path E:\X\Y becomes \DATA\X\Y served by C, while letter and
  // named keep the E side.
  DosPath path = ApplyRelative(DosPath{}, target->names);
  for (const std::string& name : r.path.names) path.names.push_back(name);
  r.served = target_slot->assignment.letter;
  r.path = std::move(path);
  r.backend = Effective(*target_slot);
  if (!r.backend) return DosResult<Resolved>{r, kDriveNotReady};
  return DosResult<Resolved>{std::move(r), kOk};
}

}  // namespace

DosResult<Resolved> ResolveDrive(char letter) {
  Resolved r;
  r.letter = letter == 0 ? GetState().current_drive : UpperDrive(letter);
  DriveSlot* slot = Slot(r.letter);
  if (slot == nullptr) return DosResult<Resolved>{r, kInvalidDrive};
  r.served = r.letter;
  r.named = slot->current_directory;
  r.path = slot->current_directory;
  // A substituted drive has no base, so asking Effective here would report it as not ready; Serve
  // finds its backend through the target slot.
  if (slot->assignment.kind != DriveKind::kSubst) {
    r.backend = Effective(*slot);
    if (!r.backend) return DosResult<Resolved>{r, kDriveNotReady};
  }
  return Serve(std::move(r), *slot);
}

std::function<void()>& ResolutionHook() {
  static auto* hook = new std::function<void()>;
  return *hook;
}

DosResult<Resolved> Resolve(std::string_view text, bool wildcards) {
  // Runs before the slot is looked up, so a hook that changes the drive table takes effect in this
  // same resolution and leaves no stale slot pointer.
  if (ResolutionHook()) ResolutionHook()();
  Resolved r;
  const auto parsed = ParseDosPath(text, wildcards);
  if (!parsed) {
    // Text that does not parse still needs a letter to choose the error: a bad path gives
    // kPathNotFound on a drive in the table and kInvalidDrive on a letter without a slot.
    r.letter = text.size() >= 2 && text[1] == ':' ? UpperDrive(text[0]) : GetState().current_drive;
    return DosResult<Resolved>{r, Slot(r.letter) ? kPathNotFound : kInvalidDrive};
  }
  r.letter = parsed->drive != 0 ? parsed->drive : GetState().current_drive;
  DriveSlot* slot = Slot(r.letter);
  if (slot == nullptr) return DosResult<Resolved>{r, kInvalidDrive};
  r.path = ApplyRelative(parsed->absolute ? DosPath{} : slot->current_directory, *parsed);
  r.named = r.path;
  r.served = r.letter;
  if (slot->assignment.kind != DriveKind::kSubst) {
    r.backend = Effective(*slot);
    if (!r.backend) return DosResult<Resolved>{r, kDriveNotReady};
  }
  return Serve(std::move(r), *slot);
}

}  // namespace detail

using detail::GetState;
using detail::Slot;

bool IsFloppyKind(DriveKind kind) {
  return kind == DriveKind::kFloppy360 || kind == DriveKind::kFloppy720 || kind == DriveKind::kFloppy1200 ||
         kind == DriveKind::kFloppy1440;
}

std::vector<DriveAssignment> ParseDriveTable(std::string_view text, std::vector<std::string>* rejected) {
  std::vector<DriveAssignment> assignments;
  size_t start = 0;
  // The bound includes text.size() and still ends: in "D=/x;" the semicolon is at 4, start becomes
  // 5, the empty tail is skipped, and start 6 stops the loop.
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view entry = text.substr(start, end - start);
    start = end + 1;
    while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
    while (!entry.empty() && entry.back() == ' ') entry.remove_suffix(1);
    if (entry.empty()) continue;
    const char letter = detail::UpperDrive(entry[0]);
    const bool shaped = letter != 0 && entry.size() > 2 && entry[1] == '=';
    DriveAssignment assignment{letter, DriveKind::kHost, ""};
    std::string_view rest = shaped ? entry.substr(2) : std::string_view();
    // Only the first colon counts: E=subst:C:\DATA leaves subst:C:\DATA here with the colon at 5,
    // which selects kSubst and keeps C:\DATA, with its own colon, as the path.
    const size_t colon = rest.find(':');
    if (colon != std::string_view::npos) {
      for (const auto& k : detail::kKindNames) {
        if (rest.substr(0, colon) == k.name) {
          assignment.kind = k.kind;
          rest.remove_prefix(colon + 1);
          break;
        }
      }
    }
    assignment.path = std::string(rest);
    if (!shaped || assignment.path.empty()) {
      if (rejected) rejected->emplace_back(entry);
      continue;
    }
    assignments.push_back(std::move(assignment));
  }
  return assignments;
}

void SetDriveTable(const std::vector<DriveAssignment>& assignments) { detail::Install(GetState(), assignments); }

void LoadDriveTableFromEnvironment() { detail::LoadFromEnvironment(GetState()); }

// The fresh slot starts at the root and without faults, whatever the letter had before. A
// character that is not a letter is ignored.
void MountDrive(char letter, std::shared_ptr<DriveBackend> backend, DriveKind kind) {
  letter = detail::UpperDrive(letter);
  if (letter == 0) return;
  detail::DriveSlot slot;
  slot.assignment = DriveAssignment{letter, kind, ""};
  slot.base = std::move(backend);
  GetState().drives[size_t(letter - 'A')] = std::move(slot);
}

void UnmountDrive(char letter) {
  letter = detail::UpperDrive(letter);
  if (letter != 0) GetState().drives[size_t(letter - 'A')].reset();
}

// Faults and current directories of the floppy slots survive the change. The wrapper is dropped
// because it still holds the old base; Effective builds a new one over the new backend.
void SetFloppyBackendFactory(FloppyBackendFactory factory) {
  auto& state = GetState();
  state.floppy_factory = std::move(factory);
  for (auto& slot : state.drives) {
    if (!slot || !IsFloppyKind(slot->assignment.kind)) continue;
    slot->base = detail::MakeBackend(slot->assignment, state.floppy_factory);
    slot->faulty.reset();
  }
}

std::vector<DriveAssignment> DriveTable() {
  std::vector<DriveAssignment> assignments;
  for (const auto& slot : GetState().drives) {
    if (slot) assignments.push_back(slot->assignment);
  }
  return assignments;
}

std::optional<DriveAssignment> DriveAssignmentOf(char letter) {
  const detail::DriveSlot* slot = Slot(letter);
  if (slot == nullptr) return std::nullopt;
  return slot->assignment;
}

bool DriveExists(char letter) { return Slot(letter) != nullptr; }

void SetResolutionHook(std::function<void()> hook) { detail::ResolutionHook() = std::move(hook); }

// An existing state is changed in place, since files opened through the wrapper share it and see
// the new faults that way. The count restarts at zero, so a full_after_bytes budget is measured
// from this call.
DosError SetDriveFaults(char letter, const DriveFaults& faults) {
  detail::DriveSlot* slot = Slot(letter);
  if (slot == nullptr) return kInvalidDrive;
  if (!slot->faults) slot->faults = std::make_shared<FaultState>();
  slot->faults->faults = faults;
  slot->faults->written = 0;
  return kOk;
}

void ClearDriveFaults(char letter) {
  detail::DriveSlot* slot = Slot(letter);
  if (slot == nullptr || !slot->faults) return;
  // Files opened under the faults hold the state; switching it to "no faults" frees them too.
  slot->faults->faults = DriveFaults{};
  slot->faults.reset();
  slot->faulty.reset();
}

}  // namespace dos
