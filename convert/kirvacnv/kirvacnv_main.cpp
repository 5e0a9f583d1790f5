// kirvacnv: converts the version-1 data set in the current directory into the version-2 data
// set. The main application starts it with its launch token as the only parameter; --help and
// --version are answered before that rule.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "convert/kirvacnv/conversion_driver.h"
#include "kirva_version.h"
#include "platform/screen/screen_factory.h"

namespace {

constexpr char kUsage[] =
    "Usage: kirvacnv TOKEN\n"
    "Converts the version-1 data set in the current directory (MEM_ADD, GRP_FND, ATT_REC and\n"
    "MEM_REL .DAT with their .IDX files, USERSET.DAT and DATASET.DAT) into the version-2 data set\n"
    "KIRVA_1.DAT to KIRVA_4.DAT. TOKEN is the launch token of the main application (KIRVA_TOKEN,\n"
    "default K2C). The version-1 files consumed are kept in the subdirectory V1KEEP. Errors.Log and\n"
    "PlgSplit.Rec go into the program's directory (into the current one for an installed program,\n"
    "share/kirva beside its bin, or when the program's directory takes no new files). A completed\n"
    "run ends with where the log is and a table of the records read, stored and not converted.\n"
    "Settings: KIRVA_TOKEN, KIRVA_PASSWORD_SHIFT, KIRVA_GENERAL_PASSWORD, KIRVA_NOTE_KEY (see kirvacnv(1)).\n"
    "Exit code: 0 at every end of its own.\n";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.size() == 1 && arguments[0] == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (arguments.size() == 1 && arguments[0] == "--version") {
    std::printf("kirvacnv %s\n", kKirvaVersion);
    return 0;
  }
  std::unique_ptr<kirva::screen::Screen> screen = kirva::screen::MakeStandardOutputScreen();
  return kirva::conversion::RunConversion(arguments, *screen);
}
