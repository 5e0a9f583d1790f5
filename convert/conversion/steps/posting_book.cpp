/*
 * Adds amounts to fund postings through a write-back cache. Add looks for a posting among the held
 * ones, then, if the bit filter allows that it exists, in the data set, and otherwise starts a new
 * one. The list keeps the order of use and the map points into it, so both must change together.
 * The constructor has to fill the filter from the stored postings before the first Add, and
 * changes to held postings reach the data set on eviction, before a deletion or at Flush.
 */
#include "convert/conversion/steps/posting_book.h"

#include <algorithm>
#include <array>
#include <string>

#include "convert/conversion/steps/money_rounding.h"
#include "convert/storage/data_set/record_keys.h"
#include "convert/storage/data_set/record_layouts.h"

namespace kirva::conversion {
namespace {

namespace posting = storage::fund_posting;
using storage::Get;
using storage::Set;
using WorkRecord = std::array<std::uint8_t, storage::kRecordBufferSize>;

// Must stay a power of two, because the probes reduce a hash with the mask kFilterBits - 1.
constexpr std::size_t kFilterBits = std::size_t{1} << 22;  // 512 KB: about 1% false "maybe" at 300 000
constexpr int kFilterProbes = 3;

// Spreads every input bit over the whole word; the filter uses just the low bits, where IDs that
// are close together would otherwise collide.
std::uint64_t Mix(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDULL;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ULL;
  h ^= h >> 33;
  return h;
}

// The parts have to stand in this order, four bytes each, as the constructor cuts them out of the
// stored keys at 0, 4 and 8.
std::string PostingKey(std::int32_t member_id, std::int32_t fund_id, std::int32_t period_start) {
  std::string key;
  storage::AppendS4(key, member_id);
  storage::AppendS4(key, fund_id);
  storage::AppendS4(key, period_start);
  return key;
}

}  // namespace

std::size_t PostingBook::PostingIdHash::operator()(const PostingId& id) const {
  // Going through std::uint32_t keeps a negative ID from filling the upper half with ones.
  std::uint64_t h = static_cast<std::uint32_t>(id.member_id);
  h = h * 0x9E3779B97F4A7C15ULL + static_cast<std::uint32_t>(id.fund_id);
  h = h * 0x9E3779B97F4A7C15ULL + static_cast<std::uint32_t>(id.period_start);
  return static_cast<std::size_t>(Mix(h));
}

// A capacity of 0 is raised to 1, since Hold evicts the last entry of the list and needs one to be
// there.
PostingBook::PostingBook(storage::DataSet& data_set, std::size_t capacity)
    : data_set_(data_set), capacity_(std::max<std::size_t>(capacity, 1)), may_exist_(kFilterBits / 64, 0) {
  std::string key;
  std::int32_t record_number = 0;
  // A stored posting left out of the filter would be taken for new by Add and stored a second
  // time.
  for (bool more = data_set_.DsFirst(storage::kFundPosting, 1, key, record_number); more;
       more = data_set_.DsNext(storage::kFundPosting, 1, key, record_number)) {
    if (key.size() < 12) continue;
    MarkExisting({storage::IdFromKey(key.substr(0, 4)), storage::IdFromKey(key.substr(4, 4)),
                  storage::IdFromKey(key.substr(8, 4))});
  }
}

// The data set is held by reference and written to here, so it must outlive the book.
PostingBook::~PostingBook() { Flush(); }

void PostingBook::Add(std::int32_t member_id, std::int32_t fund_id, std::int32_t period_start,
                      std::int32_t period_end, PostingAmount which, double amount) {
  const PostingId id{member_id, fund_id, period_start};
  WorkRecord record{};
  auto found = held_.find(id);
  HeldList::iterator held = order_.end();
  if (found != held_.end()) {
    held = found->second;
    // Splicing moves the node without invalidating its iterator, so the map entry stays right.
    order_.splice(order_.begin(), order_, held);
    std::copy(held->record.begin(), held->record.end(), record.begin());
  } else {
    std::int32_t record_number = 0;
    // The filter is asked first because it is cheap. A false "maybe" costs a lookup that fails,
    // after which the posting is started as new.
    if (MayExist(id) &&
        data_set_.DsFindExact(storage::kFundPosting, 1, PostingKey(member_id, fund_id, period_start), record_number) &&
        data_set_.DsReadAt(record, storage::kFundPosting, record_number)) {
      held = Hold(id, record_number, record);
    } else {
      record.fill(0);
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
  const bool empty = Get(record, posting::kGiven) == 0 && Get(record, posting::kPledged) == 0;
  if (held == order_.end()) {
    // A new posting: added now, so that it takes the slot it would take stored at once.
    if (empty) return;
    MarkExisting(id);
    // Record number 0 adds the posting, and the slot it got is kept for later rewrites. If the
    // store fails nothing is held.
    if (data_set_.DsStoreAt(record, storage::kFundPosting, 0)) Hold(id, data_set_.last_record_number(), record);
    return;
  }
  if (!empty) {
    std::copy_n(record.begin(), held->record.size(), held->record.begin());
    held->changed = true;
    return;
  }
  // A freed slot keeps its bytes: those the posting was last stored with, before this addition.
  Write(*held);
  // Copied out first, because Forget destroys the entry. The filter bits stay set, so a later Add
  // for the same posting merely makes a lookup that fails.
  std::int32_t record_number = held->record_number;
  Forget(held);
  data_set_.DsDelete(record, storage::kFundPosting, record_number);
}

void PostingBook::Flush() {
  for (Held& held : order_) Write(held);
}

PostingBook::HeldList::iterator PostingBook::Hold(const PostingId& id, std::int32_t record_number,
                                                  storage::ConstRecordBytes record) {
  if (held_.size() >= capacity_) {
    // The oldest entry has to be written before it is dropped, or its additions would be lost.
    Write(order_.back());
    Forget(std::prev(order_.end()));
  }
  std::size_t length = std::min<std::size_t>(storage::RecordLength(storage::kFundPosting, 0), record.size());
  order_.push_front(Held{id, record_number, false, std::vector<std::uint8_t>(record.begin(), record.begin() + length)});
  held_[id] = order_.begin();
  return order_.begin();
}

void PostingBook::Write(Held& held) {
  if (!held.changed) return;
  held.changed = false;
  WorkRecord record{};
  std::copy(held.record.begin(), held.record.end(), record.begin());
  data_set_.DsStoreAt(record, storage::kFundPosting, held.record_number);
  // Takes back the record as the store left it, so that the held bytes match the stored ones.
  std::copy_n(record.begin(), held.record.size(), held.record.begin());
}

void PostingBook::MarkExisting(const PostingId& id) {
  std::uint64_t h = PostingIdHash{}(id);
  // An odd step cannot be 0 modulo the filter size, so the three probes hit three different bits.
  std::uint64_t step = Mix(h) | 1;
  for (int i = 0; i < kFilterProbes; ++i, h += step) {
    std::size_t bit = static_cast<std::size_t>(h) & (kFilterBits - 1);
    may_exist_[bit / 64] |= std::uint64_t{1} << (bit % 64);
  }
}

// Has to derive the same probes as MarkExisting. One clear bit proves that the posting was not
// marked; three set bits may also stem from other postings.
bool PostingBook::MayExist(const PostingId& id) const {
  std::uint64_t h = PostingIdHash{}(id);
  std::uint64_t step = Mix(h) | 1;
  for (int i = 0; i < kFilterProbes; ++i, h += step) {
    std::size_t bit = static_cast<std::size_t>(h) & (kFilterBits - 1);
    if ((may_exist_[bit / 64] & (std::uint64_t{1} << (bit % 64))) == 0) return false;
  }
  return true;
}

void PostingBook::Forget(HeldList::iterator held) {
  // The map goes first, because its key is read from the list node that the next line destroys.
  held_.erase(held->id);
  order_.erase(held);
}

}  // namespace kirva::conversion
