// The routing table: the one place that says which tool carries out each application command.
// A tool joins by adding one row (its command and the function that runs it); commands without
// a row do nothing.
#pragma once

#include <cstdint>
#include <span>

namespace kirva::shell {

class ToolsApplication;

using ToolRun = void (*)(ToolsApplication& app);

struct ToolRoute {
  std::uint16_t command;
  ToolRun run;
};

std::span<const ToolRoute> ToolRoutes();

}  // namespace kirva::shell
