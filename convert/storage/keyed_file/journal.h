// The undo journal (.DIA) of a keyed record file in journal mode: before-images of the pages and
// headers an operation changes, each written once per operation and committed before the change
// reaches the data or index file. Replaying writes them back; the end mark or the end of the
// file stops the replay, any other tag or a read or write error fails it with 10180.
#pragma once

#include <cstdint>

#include "convert/storage/keyed_file/file_block.h"
#include "convert/storage/keyed_file/index_page.h"

namespace kirva::keyed {

// Opens the journal of the file (creating it with its reserved byte when missing).
bool OpenJournal(KfFile& file);
// Starts an operation: nothing journalled yet.
void BeginJournalOperation(KfFile& file);

// The header of descriptor `index` (0 = data file) as it is now, with `v` the free head left
// after taking a slot from the chain, or -2. Does nothing when already journalled.
bool JournalHeader(KfFile& file, int index, int32_t v);
// The same with the header fields as they were before the operation began to change them.
bool JournalHeaderAsBefore(KfFile& file, int index, const Descriptor& before, int32_t v);
// The page as it is now. Does nothing when already journalled in this operation.
bool JournalPage(KfFile& file, int index, int32_t page, ConstPackedPage before);
bool IsJournalled(const KfFile& file, int index, int32_t page);

bool CommitJournal(KfFile& file);
// Back to the single reserved byte.
bool ResetJournal(KfFile& file);

// Writes every before-image back through the file's data and index handles (whose descriptors
// must hold the page sizes and columns). 10180 on failure.
bool ReplayJournal(KfFile& file);

}  // namespace kirva::keyed
