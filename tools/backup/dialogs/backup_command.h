// The Backup command of kirvatls (menu command 6033): asks for the source ("Backup From") and
// destination ("Backup To") directories, backs up the data-set files with the dialog engine,
// and shows the result box. DOS critical errors come back as status codes for the whole
// command; the framework's prompt is switched on again when it ends.
#pragma once

namespace kirva::backup {

void RunBackupCommand();

}  // namespace kirva::backup
