/*
 * Keeps an undo journal: the old contents of index pages and of headers are appended as records,
 * and a replay writes them back into the data and index files from the first record to the last.
 * An operation starts with BeginJournalOperation, which forgets what was saved before, so that
 * each page or header is saved at most once per operation. Saving must come before the change,
 * since the record has to hold the old state. Appended records are durable only after
 * CommitJournal, and ResetJournal empties the journal.
 */
#include "convert/storage/keyed_file/journal.h"

#include <algorithm>
#include <array>
#include <vector>

#include "common/byte_fields.h"
#include "convert/storage/keyed_file/data_file.h"
#include "convert/storage/keyed_file/engine_errors.h"
#include "convert/storage/keyed_file/engine_result.h"
#include "convert/storage/keyed_file/index_file.h"

namespace kirva::keyed {
namespace {

// Real pages are numbered from 1, so 0 cannot collide with one.
constexpr int32_t kHeaderMark = 0;  // page number standing for "the header" in the journalled list

// The size moves on only after a successful write, so the next record overwrites whatever a failed
// one left behind.
bool Append(KfFile& file, std::span<const uint8_t> bytes) {
  if (!file.journal.WriteAt(file.journalSize, bytes)) return false;
  file.journalSize += static_cast<int64_t>(bytes.size());
  file.journalUncommitted = true;
  return true;
}

void Remember(KfFile& file, int index, int32_t page) { file.journalled.emplace_back(index, page); }

// Replay helpers: each returns false on a broken record or a failed read or write.
struct Replayer {
  KfFile& file;
  int64_t offset = kJournalReservedBytes;

  // Reads exactly bytes.size() bytes; `end` is set when the file ends before them.
  bool Read(std::span<uint8_t> bytes, bool& end) {
    size_t got = 0;
    if (!file.journal.ReadSomeAt(offset, bytes, got)) return false;
    offset += static_cast<int64_t>(got);
    end = got < bytes.size();
    return true;
  }

  // Rebuilds a page from its record, in which page number and left child stand behind the entries.
  // With 31 entries of key length 4 (13 bytes each), the body is 403 + 8 bytes and the page
  // written back 6 + 403.
  bool PageRecord(int count) {
    std::array<uint8_t, 4> head{};
    bool end = false;
    if (!Read(head, end)) return false;
    // A record cut short by the end of the file is skipped, not refused: the offset now stands at
    // the end, so the next tag read ends the replay.
    if (end) return true;
    int index = ReadU16(head, 0).value_or(0);
    if (index < 1 || index > file.indexCount) return false;
    const Descriptor& d = file.Index(index);
    size_t entryBytes = static_cast<size_t>(count) * EntryBytes(d.keyLength);
    std::vector<uint8_t> body(entryBytes + 8);
    if (!Read(body, end)) return false;
    if (end) return true;
    int32_t page = ReadI32(body, entryBytes).value_or(0);
    int32_t left = ReadI32(body, entryBytes + 4).value_or(0);
    if (page < 1 || page > file.rows) return false;
    std::vector<uint8_t> packed(kPageHeaderBytes + entryBytes);
    WriteU16(packed, 0, static_cast<uint16_t>(count));
    WriteI32(packed, 2, left);
    std::copy(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(entryBytes),
              packed.begin() + kPageHeaderBytes);
    // Only the head and the counted entries are written; the rest of the page's slot stays as it
    // is on disk.
    return file.index.WriteAt(file.PageOffset(index, page), packed);
  }

  bool HeaderRecord() {
    std::array<uint8_t, kJournalHeaderRecordBytes - 2> rest{};
    bool end = false;
    if (!Read(rest, end)) return false;
    if (end) return true;
    int index = ReadU16(rest, 0).value_or(0);
    if (index > file.indexCount) return false;
    std::span<const uint8_t> header(rest.data() + 2, kIndexHeaderBytes);
    int32_t v = ReadI32(rest, 2 + kIndexHeaderBytes).value_or(0);
    int32_t head = ReadI32(header, kIndexFreeHead).value_or(0);
    int32_t allocated = ReadI32(header, kIndexPagesAllocated).value_or(0);
    // Index 0 is the data file. The size stored in the saved header must match the open file, or
    // the record is refused before anything is written.
    if (index == 0) {
      if (ReadI32(header, kDataRecordLength).value_or(0) != file.Data().slotSize) return false;
    } else if (ReadI32(header, kIndexPageSize).value_or(0) != file.Index(index).slotSize) {
      return false;
    }
    // With the free chain 3 -> 2 -> end, taking slot 3 saves head 3 and v = 2; the replay writes
    // link 2 into slot 3, then the header that names 3 as head again.
    if (v != kJournalNoSlotTaken) {
      // The slot the operation took goes back on its chain before the header returns.
      if (head < 1 || head > allocated) return false;
      if (v != kNoSlot && (v < 1 || v > allocated)) return false;
      int64_t slot = index == 0 ? SlotOffset(file, head) : file.PageOffset(index, head);
      if (!WriteLink(index == 0 ? file.data : file.index, slot, v)) return false;
    }
    if (index == 0) return file.data.WriteAt(0, header.first(kDataHeaderBytes));
    return file.index.WriteAt(file.Index(index).column, header);
  }
};

}  // namespace

// An existing journal keeps its contents and length, so new records go behind those already in it.
bool OpenJournal(KfFile& file) {
  if (FileExists(file.journalName)) {
    if (!file.journal.Open(file.journalName, false)) return false;
    return file.journal.Size(file.journalSize);
  }
  if (!file.journal.Create(file.journalName)) return false;
  const std::array<uint8_t, 1> reserved{0};
  if (!file.journal.WriteAt(0, reserved)) return false;
  file.journalSize = 1;
  return true;
}

void BeginJournalOperation(KfFile& file) {
  file.journalled.clear();
  for (Descriptor& d : file.descriptors) d.journalPending = false;
}

bool IsJournalled(const KfFile& file, int index, int32_t page) {
  return std::find(file.journalled.begin(), file.journalled.end(), std::make_pair(index, page)) !=
         file.journalled.end();
}

// Takes the descriptor as it stands now, so call it before changing the descriptor; afterwards
// only JournalHeaderAsBefore with a saved copy will do.
bool JournalHeader(KfFile& file, int index, int32_t v) {
  return JournalHeaderAsBefore(file, index, file.Index(index), v);
}

// For index 0 `before` is not used: the data header is built from the current state of `file`.
bool JournalHeaderAsBefore(KfFile& file, int index, const Descriptor& before, int32_t v) {
  Descriptor& d = file.Index(index);
  // Only the first call in an operation writes a record, so its v is the one a replay sees.
  if (d.journalPending) return true;
  std::array<uint8_t, kJournalHeaderRecordBytes> record{};
  WriteU16(record, 0, kJournalHeaderTag);
  WriteU16(record, 2, static_cast<uint16_t>(index));
  std::span<uint8_t> header(record.data() + 4, kIndexHeaderBytes);
  if (index == 0) {
    EncodeDataHeader(DataHeaderOf(file, false), header);
  } else {
    EncodeIndexHeader(before, header);
  }
  WriteI32(record, 4 + kIndexHeaderBytes, v);
  if (!Append(file, record)) return false;
  d.journalPending = true;
  Remember(file, index, kHeaderMark);
  return true;
}

// `before` must still hold the page's old contents; once the page is journalled, later calls in
// the operation ignore it.
bool JournalPage(KfFile& file, int index, int32_t page, ConstPackedPage before) {
  if (IsJournalled(file, index, page)) return true;
  int keyLength = file.Index(index).keyLength;
  int count = before.Count();
  std::vector<uint8_t> record(static_cast<size_t>(JournalPageRecordBytes(count, keyLength)));
  WriteU16(record, 0, static_cast<uint16_t>(count));
  WriteU16(record, 2, static_cast<uint16_t>(index));
  // The packed page without its 6-byte head: the entries, then page number and left child.
  const uint8_t* entries = before.data() + kPageHeaderBytes;
  std::copy(entries, before.data() + before.UsedBytes(), record.begin() + 6);
  size_t tail = record.size() - 8;
  WriteI32(record, tail, page);
  WriteI32(record, tail + 4, before.LeftChild());
  // The page is remembered only after the append succeeded, so a failed one does not pass for
  // saved.
  if (!Append(file, record)) return false;
  Remember(file, index, page);
  return true;
}

bool CommitJournal(KfFile& file) {
  if (!file.journalUncommitted) return true;
  if (!file.journal.Commit()) return false;
  file.journalUncommitted = false;
  return true;
}

// After the truncation the earlier changes can no longer be undone from here.
bool ResetJournal(KfFile& file) {
  if (!file.journal.Truncate(kJournalReservedBytes)) return false;
  file.journalSize = kJournalReservedBytes;
  file.journalUncommitted = false;
  BeginJournalOperation(file);
  return file.journal.Commit();
}

bool ReplayJournal(KfFile& file) {
  Replayer replay{file};
  bool fine = true;
  for (;;) {
    std::array<uint8_t, 2> tag{};
    bool end = false;
    if (!replay.Read(tag, end)) { fine = false; break; }
    if (end) break;
    uint16_t value = ReadU16(tag, 0).value_or(0);
    if (value == kJournalEndTag) break;
    // The tag of a page record is its entry count, so one number gives both the kind of record and
    // its length.
    if (value >= 1 && value <= kMaxEntries) {
      fine = replay.PageRecord(value);
    } else if (value == kJournalHeaderTag) {
      fine = replay.HeaderRecord();
    } else {
      fine = false;
    }
    if (!fine) break;
  }
  // The restored contents must be durable before success is reported; the journal itself is left
  // as it is.
  if (fine) fine = file.data.Commit() && (!file.index.IsOpen() || file.index.Commit());
  if (!fine) {
    Fail(kKfReplayFailed);
    Result().code = kKfReplayFailed;  // whatever failed inside, the replay as a whole failed
    return false;
  }
  return true;
}

}  // namespace kirva::keyed
