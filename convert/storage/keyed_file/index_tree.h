// The B-tree of one index: the bisection descent, insertion with redistribution into a sibling
// and 31/31 splits, deletion with predecessor replacement, borrowing and merging, root growth and
// collapse, and cursor steps. The page contents after each change are part of the file format.
// A change is built on private copies of the pages it touches and reaches the cache only when
// every step (page reads, page allocations) has succeeded, so a failed change leaves the tree as
// it was. Depth is limited to 8 levels: a deeper descent means a corrupt file (10070), as does a
// change whose path meets one page twice.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "convert/storage/keyed_file/file_block.h"
#include "convert/storage/keyed_file/index_page.h"

namespace kirva::keyed {

class PageCache;
// The engine's cache; set while the engine is started.
PageCache& Cache();
void SetCache(PageCache* cache);

// Descends from the root to the entry equal to (key, record), or to the leaf position where it
// would go. `path` holds every level: (page, entry) where found, (page, child index) above it.
// `last`, when given, receives the view of the last page met (valid as a Fetch's view is).
bool Descend(KfFile& file, int index, std::string_view key, int32_t record, Cursor& path,
             bool& found, std::optional<ConstPackedPage>* last = nullptr);
// After a failed descent: drops trailing levels at child index 0, so that the cursor rests on
// the greatest entry below the search key (depth 0 when there is none).
void RestBelow(Cursor& path);

// 10230 when an equal entry exists; nothing changes then.
bool InsertEntry(KfFile& file, int index, int32_t record, std::string_view key);
// 10220 when no equal entry exists.
bool RemoveEntry(KfFile& file, int index, int32_t record, std::string_view key);

// Moves the cursor one entry on and copies it to `entry`; at the end `moved` is false and the
// cursor is back at depth 0.
bool StepForward(KfFile& file, int index, Cursor& cursor, IndexEntry& entry, bool& moved);
bool StepBack(KfFile& file, int index, Cursor& cursor, IndexEntry& entry, bool& moved);
// The entry the cursor rests on (depth >= 1).
bool EntryAt(KfFile& file, int index, const Cursor& cursor, IndexEntry& entry);

}  // namespace kirva::keyed
