// kirvacnv: converts the version-1 data set in the current directory into the version-2 data
// set. The main application starts it with its launch token as the only parameter.
#include <memory>
#include <string>
#include <vector>

#include "convert/kirvacnv/conversion_driver.h"
#include "platform/screen/screen_factory.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  std::unique_ptr<kirva::screen::Screen> screen = kirva::screen::MakeStandardOutputScreen();
  return kirva::conversion::RunConversion(arguments, *screen);
}
