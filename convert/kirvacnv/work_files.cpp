#include "convert/kirvacnv/work_files.h"

#include "platform/dos/dos_system.h"

namespace kirva::conversion {

std::string DirectoryOfProgram(std::string_view program_path) {
  std::string_view kept = program_path.substr(0, kWorkPathLimit);
  std::size_t end = kept.find_last_of("\\:");
  if (end == std::string_view::npos) return "";
  return std::string(kept.substr(0, end + 1));
}

std::string WorkFileName(std::string_view file_name) {
  std::string name = DirectoryOfProgram(dos::ProgramPath()) + std::string(file_name);
  if (name.size() > kWorkPathLimit) name.resize(kWorkPathLimit);
  return name;
}

}  // namespace kirva::conversion
