/*
 * Adds amounts to fund postings through a write-back cache in front of the data set. Add looks for
 * the posting in the hash table, then, if the bit filter allows it, in the data set, and otherwise
 * starts a new record. Held postings live in a pool whose places are named by the table and linked
 * from newest to oldest use; Hold and Forget keep pool, table and links in step. Changes wait in
 * the pool until eviction, deletion or Flush, so the data set must outlive the book.
 */
#include "convert/conversion/steps/posting_book.h"

#include <algorithm>
#include <bit>
#include <string>

#include "convert/conversion/steps/money_rounding.h"
#include "convert/storage/data_set/record_keys.h"
#include "convert/storage/data_set/record_layouts.h"

namespace kirva::conversion {
namespace {

namespace posting = storage::fund_posting;
using storage::Get;
using storage::Set;

constexpr std::size_t kFilterBits = std::size_t{1} << 22;  // 512 KB: about 1% false "maybe" at 300 000
constexpr int kFilterProbes = 3;

// Each step can be undone, so different inputs stay different while high bits reach the low ones,
// from which table slots and filter bits are taken.
std::uint64_t Mix(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDULL;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ULL;
  h ^= h >> 33;
  return h;
}

}  // namespace

std::uint64_t PostingBook::HashOf(const PostingId& id) {
  // The casts keep a negative ID from spreading its sign over the upper half; multiplying between
  // the fields makes their order count.
  std::uint64_t h = static_cast<std::uint32_t>(id.member_id);
  h = h * 0x9E3779B97F4A7C15ULL + static_cast<std::uint32_t>(id.fund_id);
  h = h * 0x9E3779B97F4A7C15ULL + static_cast<std::uint32_t>(id.period_start);
  return Mix(h);
}

PostingBook::PostingBook(storage::DataSet& data_set, std::size_t capacity)
    : data_set_(data_set), capacity_(std::max<std::size_t>(capacity, 1)), may_exist_(kFilterBits / 64, 0) {
  pool_.reserve(capacity_);
  // A power of two, so the mask can replace a division: capacity 5 gives 16 slots. At least half
  // stay empty, which ends every probe.
  table_.assign(std::bit_ceil(std::max<std::size_t>(2 * capacity_, 8)), Slot{0, kNone});
  table_mask_ = table_.size() - 1;
  std::string key;
  std::int32_t record_number = 0;
  for (bool more = data_set_.DsFirst(storage::kFundPosting, 1, key, record_number); more;
       more = data_set_.DsNext(storage::kFundPosting, 1, key, record_number)) {
    if (key.size() < 12) continue;
    // Member, fund and period start must be hashed in the same order as in Add, or the filter
    // would deny postings that exist.
    MarkExisting(HashOf({storage::IdFromKey(key.substr(0, 4)), storage::IdFromKey(key.substr(4, 4)),
                         storage::IdFromKey(key.substr(8, 4))}));
  }
}

PostingBook::~PostingBook() { Flush(); }

void PostingBook::Add(std::int32_t member_id, std::int32_t fund_id, std::int32_t period_start,
                      std::int32_t period_end, PostingAmount which, double amount) {
  const PostingId id{member_id, fund_id, period_start};
  const std::uint64_t hash = HashOf(id);
  PostingBytes record{};
  std::uint32_t place = Find(id, hash);
  if (place != kNone) {
    if (place != newest_) {
      Unlink(place);
      LinkNewest(place);
    }
    // The sum is made on a copy, so the held bytes stay as they were in case the posting has to be
    // deleted.
    record = pool_[place].record;
  } else {
    std::int32_t record_number = 0;
    if (MayExist(hash) &&
        data_set_.DsFindExact(storage::kFundPosting, 1, storage::FundPostingKeyOf(member_id, fund_id, period_start),
                              record_number) &&
        data_set_.DsReadAt(record, storage::kFundPosting, record_number)) {
      place = Hold(id, hash, record_number, record);
    } else {
      storage::StartRecord(record, storage::kFundPosting, data_set_.today());
      Set(record, posting::kMemberId, member_id);
      Set(record, posting::kFundId, fund_id);
      Set(record, posting::kPeriodStart, period_start);
      Set(record, posting::kPeriodEnd, period_end);
    }
  }
  storage::MoneyField field = which == PostingAmount::kGiven ? posting::kGiven : posting::kPledged;
  double sum = Get(record, field);
  AddMoney(sum, amount);
  Set(record, field, sum);
  // With 25 given and nothing pledged, adding -25 to the given amount leaves both at 0, and the
  // posting goes.
  const bool empty = Get(record, posting::kGiven) == 0 && Get(record, posting::kPledged) == 0;
  if (place == kNone) {
    // A new posting: added now, so that it takes the slot it would take stored at once.
    if (empty) return;
    MarkExisting(hash);
    // The number the new record received is kept, so that later writes go to that same record.
    if (data_set_.DsStoreAt(record, storage::kFundPosting, 0)) Hold(id, hash, data_set_.last_record_number(), record);
    return;
  }
  Held& held = pool_[place];
  if (!empty) {
    held.record = record;
    held.changed = true;
    return;
  }
  // A freed slot keeps its bytes: those the posting was last stored with, before this addition.
  Write(held);
  std::int32_t record_number = held.record_number;
  Forget(place);
  data_set_.DsDelete(record, storage::kFundPosting, record_number);
}

void PostingBook::Flush() {
  for (std::uint32_t place = newest_; place != kNone; place = pool_[place].older) Write(pool_[place]);
}

// The low hash halves of two postings can be equal, so the full ID decides. An empty slot ends the
// search, which is why Forget may leave no gaps within a run.
std::uint32_t PostingBook::Find(const PostingId& id, std::uint64_t hash) const {
  const auto low = static_cast<std::uint32_t>(hash);
  for (std::size_t slot = low & table_mask_;; slot = (slot + 1) & table_mask_) {
    const Slot& entry = table_[slot];
    if (entry.place == kNone) return kNone;
    if (entry.hash == low && pool_[entry.place].id == id) return entry.place;
  }
}

// The posting must not be held yet, as no duplicate is looked for. In a full book the oldest
// posting is written and dropped first, so the pool never outgrows its reserved capacity.
std::uint32_t PostingBook::Hold(const PostingId& id, std::uint64_t hash, std::int32_t record_number,
                                const PostingBytes& record) {
  if (held_count_ >= capacity_) {
    std::uint32_t oldest = oldest_;
    Write(pool_[oldest]);
    Forget(oldest);
  }
  std::uint32_t place = free_;
  if (place != kNone) {
    free_ = pool_[place].older;
  } else {
    place = static_cast<std::uint32_t>(pool_.size());
    pool_.emplace_back();
  }
  Held& held = pool_[place];
  held.id = id;
  held.record_number = record_number;
  held.changed = false;
  held.record = record;
  LinkNewest(place);
  const auto low = static_cast<std::uint32_t>(hash);
  std::size_t slot = low & table_mask_;
  while (table_[slot].place != kNone) slot = (slot + 1) & table_mask_;
  table_[slot] = {low, place};
  ++held_count_;
  return place;
}

// The place must be held, since the search for its slot ends only on finding it.
void PostingBook::Forget(std::uint32_t place) {
  std::size_t slot = HashOf(pool_[place].id) & table_mask_;
  while (table_[slot].place != place) slot = (slot + 1) & table_mask_;
  // Close the gap: a later entry of the run moves back unless its home lies after the gap.
  for (std::size_t next = (slot + 1) & table_mask_; table_[next].place != kNone; next = (next + 1) & table_mask_) {
    std::size_t home = table_[next].hash & table_mask_;
    // Entries move when their home is at or before the gap. With the gap at 5, an entry at 7 with
    // home 4 moves (3 >= 2), one with home 6 stays (1 < 2). The mask keeps distances right across
    // the table's end.
    if (((next - home) & table_mask_) >= ((next - slot) & table_mask_)) {
      table_[slot] = table_[next];
      slot = next;
    }
  }
  table_[slot].place = kNone;
  // Unlinking comes before `older` is reused for the free list, because it still needs that link.
  Unlink(place);
  pool_[place].older = free_;
  free_ = place;
  --held_count_;
}

// The place keeps its own links, so the caller must link it anew or free it.
void PostingBook::Unlink(std::uint32_t place) {
  Held& held = pool_[place];
  if (held.newer != kNone) {
    pool_[held.newer].older = held.older;
  } else {
    newest_ = held.older;
  }
  if (held.older != kNone) {
    pool_[held.older].newer = held.newer;
  } else {
    oldest_ = held.newer;
  }
}

void PostingBook::LinkNewest(std::uint32_t place) {
  Held& held = pool_[place];
  held.newer = kNone;
  held.older = newest_;
  if (newest_ != kNone) pool_[newest_].newer = place;
  newest_ = place;
  if (oldest_ == kNone) oldest_ = place;
}

void PostingBook::Write(Held& held) {
  // The cleared flag makes a second Flush skip postings unchanged since the first.
  if (!held.changed) return;
  held.changed = false;
  data_set_.DsStoreAt(held.record, storage::kFundPosting, held.record_number);
}

void PostingBook::MarkExisting(std::uint64_t hash) {
  std::uint64_t h = hash;
  // An odd step makes the three probes hit three different bits.
  std::uint64_t step = Mix(h) | 1;
  for (int i = 0; i < kFilterProbes; ++i, h += step) {
    std::size_t bit = static_cast<std::size_t>(h) & (kFilterBits - 1);
    may_exist_[bit / 64] |= std::uint64_t{1} << (bit % 64);
  }
}

// One clear bit proves the posting was never marked. Bits are not cleared on deletion, so a
// deleted posting merely costs a lookup.
bool PostingBook::MayExist(std::uint64_t hash) const {
  std::uint64_t h = hash;
  std::uint64_t step = Mix(h) | 1;
  for (int i = 0; i < kFilterProbes; ++i, h += step) {
    std::size_t bit = static_cast<std::size_t>(h) & (kFilterBits - 1);
    if ((may_exist_[bit / 64] & (std::uint64_t{1} << (bit % 64))) == 0) return false;
  }
  return true;
}

}  // namespace kirva::conversion
