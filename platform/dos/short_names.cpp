#include "platform/dos/short_names.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "common/cp437.h"
#include "platform/dos/dos_name.h"

namespace dos {

namespace {

// Alias numbers run up to 999999, where one character of the name is left before the "~".
constexpr int kLastAliasNumber = 999999;

// The alias `number` of a name cut to 8.3 ("DATASETS" -> "DATASE~1", "REPORT_2.TXT" ->
// "REPORT~1.TXT"): the name is shortened so that "~" and the number fit in eight characters.
std::string AliasOf(const std::string& cut_name, int number) {
  const size_t dot = cut_name.find('.');
  const std::string base = cut_name.substr(0, dot);
  const std::string extension = dot == std::string::npos ? std::string() : cut_name.substr(dot);
  const std::string suffix = "~" + std::to_string(number);
  return base.substr(0, 8 - suffix.size()) + suffix + extension;
}

// A host name with what DOS cannot hold in a name taken out, as the usual 8.3 alias rule takes
// it out: the blanks, and every dot but the one before the extension (what follows the last
// dot), so "my.notes.txt" reads "mynotes.txt" and "long file name.txt" "longfilename.txt".
// Anything else DOS refuses stays in, for the name to be refused.
std::string SqueezedHostName(std::string_view name) {
  // A trailing dot only says "no extension".
  if (name.back() == '.') name.remove_suffix(1);
  const size_t last_dot = name.rfind('.');
  std::string squeezed;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == ' ' || (name[i] == '.' && i != last_dot)) continue;
    squeezed += name[i];
  }
  return squeezed;
}

}  // namespace

std::optional<std::string> DosNameOfHostName(std::string_view host_name, bool cut) {
  const auto cp437 = kirva::Utf8ToCp437Exact(host_name);
  if (!cp437 || cp437->empty() || cp437->find('\0') != std::string::npos) return std::nullopt;
  if (!cut) {
    const auto name = NormalizeDosName(*cp437);
    if (!name) return std::nullopt;
    // Fits as it is when cutting took nothing away (a trailing dot only says "no extension").
    std::string_view given = *cp437;
    if (given.back() == '.') given.remove_suffix(1);
    if (name->size() != given.size()) return std::nullopt;
    return name;
  }
  // A name starting with a dot is a hidden host file (.git, .bashrc), never shown to DOS.
  if (cp437->front() == '.') return std::nullopt;
  return NormalizeDosName(SqueezedHostName(*cp437));
}

std::vector<ShortName> AssignShortNames(std::vector<std::string> host_names) {
  return AssignShortNames(std::move(host_names), {});
}

std::vector<ShortName> AssignShortNames(std::vector<std::string> host_names,
                                        const std::map<std::string, std::string>& held) {
  std::sort(host_names.begin(), host_names.end());
  host_names.erase(std::unique(host_names.begin(), host_names.end()), host_names.end());
  const auto present = [&](const std::string& host_name) {
    return !host_name.empty() && std::binary_search(host_names.begin(), host_names.end(), host_name);
  };
  // The held names of entries still present keep them.
  std::map<std::string, std::string> kept;  // DOS name -> host name
  std::set<std::string> named;              // host names already named
  for (const auto& [dos_name, host_name] : held) {
    if (present(host_name) && named.insert(host_name).second) kept.emplace(dos_name, host_name);
  }
  // A held DOS name whose entry is gone may go to another host name only when it was that
  // entry's own name, not an alias.
  const auto free_for = [&](const std::string& dos_name) {
    const auto it = held.find(dos_name);
    if (it == held.end()) return true;
    if (present(it->second) || it->second.empty()) return false;
    return DosNameOfHostName(it->second, false) == dos_name;
  };
  // Then the names that are DOS names themselves; then the long ones and those that lost their
  // DOS name to another spelling, in byte order.
  std::map<std::string, std::string> holders;  // DOS name -> host name
  std::vector<std::string> long_names;
  for (std::string& host_name : host_names) {
    if (host_name == "." || host_name == ".." || named.count(host_name) != 0) continue;
    const auto own = DosNameOfHostName(host_name, false);
    if (!own) {
      if (DosNameOfHostName(host_name, true)) long_names.push_back(std::move(host_name));
      continue;
    }
    if (!free_for(*own)) {
      long_names.push_back(std::move(host_name));
      continue;
    }
    const auto [holder, inserted] = holders.try_emplace(*own, host_name);
    if (inserted) continue;
    if (host_name == kirva::Cp437ToUtf8(*own)) std::swap(holder->second, host_name);
    long_names.push_back(std::move(host_name));
  }
  std::sort(long_names.begin(), long_names.end());

  std::vector<ShortName> names;
  std::set<std::string> taken;
  for (const auto& [dos_name, host_name] : held) taken.insert(dos_name);
  for (const auto& [dos_name, host_name] : kept) names.push_back({host_name, dos_name});
  for (const auto& [dos_name, host_name] : holders) {
    names.push_back({host_name, dos_name});
    taken.insert(dos_name);
  }
  // The next number to try for each cut name, so that a directory of many alike names is not
  // searched from ~1 again for every one of them.
  std::map<std::string, int> next_number;
  for (std::string& host_name : long_names) {
    const std::string cut = *DosNameOfHostName(host_name, true);
    int& number = next_number.try_emplace(cut, 1).first->second;
    while (number <= kLastAliasNumber && taken.count(AliasOf(cut, number)) != 0) ++number;
    if (number > kLastAliasNumber) continue;  // no alias left: not seen
    std::string alias = AliasOf(cut, number++);
    taken.insert(alias);
    names.push_back({std::move(host_name), std::move(alias)});
  }
  std::sort(names.begin(), names.end(), [](const ShortName& a, const ShortName& b) { return a.dos_name < b.dos_name; });
  return names;
}

}  // namespace dos
