// The Restore command of kirvatls (menu command 6034): warns when run from the main
// application's DOS shell, asks for the set's directory ("Restore From") and, once the set
// header is read, the destination ("Restore To"), restores every file through temporary files
// and puts them in place only when all went well; then shows the result box. DOS critical
// errors come back as status codes for the whole command.
#pragma once

namespace kirva::backup {

void RunRestoreCommand();

}  // namespace kirva::backup
