// The settings of kirvacnv that another program may wish to vary, read from the environment:
// the launch token the main application passes (KIRVA_TOKEN, three characters, "K2C" when the
// setting is not given or is not three characters long).
#pragma once

#include <string>

namespace kirva::conversion {

inline constexpr const char* kDefaultLaunchToken = "K2C";
inline constexpr std::size_t kLaunchTokenLength = 3;

std::string LaunchToken();

}  // namespace kirva::conversion
