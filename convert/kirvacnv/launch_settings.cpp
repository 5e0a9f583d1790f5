/*
 * Reads the launch token from the environment afresh at each call, falling back to the default on
 * a wrong length.
 */
#include "convert/kirvacnv/launch_settings.h"

#include "platform/dos/dos_system.h"

namespace kirva::conversion {

std::string LaunchToken() {
  std::optional<std::string> value = dos::GetEnvironment("KIRVA_TOKEN");
  if (value && value->size() == kLaunchTokenLength) return *value;
  return kDefaultLaunchToken;
}

}  // namespace kirva::conversion
