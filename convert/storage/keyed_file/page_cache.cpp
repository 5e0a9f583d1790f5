#include "convert/storage/keyed_file/page_cache.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "convert/storage/keyed_file/engine_errors.h"
#include "convert/storage/keyed_file/engine_result.h"
#include "convert/storage/keyed_file/file_block.h"

namespace kirva::keyed {

namespace {

// A buffer holds a full page and the one entry a change in place may add before it is split.
size_t BufferBytes(int keyLength) {
  return static_cast<size_t>(UsedPageBytes(kMaxEntries + 1, keyLength));
}

// A cache no larger than the DOS heap could hold keeps one frame per buffer, each room for a page
// of the longest key: memory and capacity as the engine sizes them. A larger one has a hundred
// frames or more, of up to 32 KB (larger frames waste less at their ends, more of them let the key
// lengths share the memory more finely), and pays their pages' bookkeeping, 5/64 of a frame, out
// of the memory asked for.
constexpr int kLargeCacheBuffers = kMaxBuffers + 1;
constexpr size_t kLargeCacheFrames = 128;
constexpr size_t kMostFrameBytes = 32768;

}  // namespace

PageCache::PageCache(int buffers, PageStore& store) : store_(store) {
  int n = buffers < 1 ? 1 : buffers;
  size_t frames = static_cast<size_t>(n);
  frameBytes_ = BufferBytes(kMaxKeyLength);
  if (n >= kLargeCacheBuffers) {
    size_t bytes = static_cast<size_t>(n) * kBufferCost;
    frameBytes_ = std::clamp(bytes / kLargeCacheFrames, frameBytes_, kMostFrameBytes);
    frames = bytes / (frameBytes_ + frameBytes_ * 5 / 64);
  }
  // A small cache holds one page a frame whatever its key length, so that a miss never moves
  // pages between frames.
  onePagePerFrame_ = n < kLargeCacheBuffers;
  buffersPerFrame_ = onePagePerFrame_ ? 1 : static_cast<int>(frameBytes_ / BufferBytes(kMinKeyLength));
  // Left untouched until pages come in, the memory costs only what is used of it.
  memory_ = std::make_unique_for_overwrite<uint8_t[]>(frames * frameBytes_);
  frames_.resize(frames);
  freeFrames_.reserve(frames);
  for (size_t f = frames; f-- > 0;) freeFrames_.push_back(static_cast<int>(f));
  size_t most = frames * static_cast<size_t>(buffersPerFrame_);
  owners_.assign(most, -1);
  slots_.reserve(most);
  freeSlots_.reserve(most);
  size_t buckets = 1;
  while (buckets < most) buckets *= 2;
  buckets_.assign(buckets, -1);
}

int PageCache::Find(const KfFile& file, int index, int32_t page) const {
  const Slot* slots = slots_.data();
  for (int s = buckets_[BucketOf(&file, index, page)]; s >= 0; s = slots[s].chain)
    if (slots[s].page == page && slots[s].file == &file && slots[s].index == index) return s;
  return -1;
}

void PageCache::Unlink(int s) {
  Slot& slot = slots_[static_cast<size_t>(s)];
  if (slot.next == s) {
    head_ = -1;
  } else {
    if (head_ == s) head_ = slot.next;
    slots_[static_cast<size_t>(slot.previous)].next = slot.next;
    slots_[static_cast<size_t>(slot.next)].previous = slot.previous;
  }
  slot.next = slot.previous = -1;
}

void PageCache::LinkFront(int s) {
  Slot& slot = slots_[static_cast<size_t>(s)];
  if (head_ < 0) {
    slot.next = slot.previous = s;
  } else {
    int tail = slots_[static_cast<size_t>(head_)].previous;
    slot.next = head_;
    slot.previous = tail;
    slots_[static_cast<size_t>(tail)].next = s;
    slots_[static_cast<size_t>(head_)].previous = s;
  }
  head_ = s;
}

void PageCache::MoveToFront(int s) {
  if (s == head_) return;
  Unlink(s);
  LinkFront(s);
}

int PageCache::FrameBuffers(int keyLength) const {
  return onePagePerFrame_ ? 1 : static_cast<int>(frameBytes_ / BufferBytes(keyLength));
}

uint8_t* PageCache::BufferAt(int buffer, int keyLength) const {
  size_t frame = static_cast<size_t>(buffer / buffersPerFrame_);
  size_t place = static_cast<size_t>(buffer % buffersPerFrame_);
  return memory_.get() + frame * frameBytes_ + place * BufferBytes(keyLength);
}

int PageCache::TakeBuffer(int keyLength) {
  std::vector<int>& free = freeBuffers_[static_cast<size_t>(keyLength)];
  if (free.empty()) {
    if (freeFrames_.empty()) return -1;
    int f = freeFrames_.back();
    freeFrames_.pop_back();
    frames_[static_cast<size_t>(f)].keyLength = keyLength;
    for (int place = FrameBuffers(keyLength); place-- > 0;) free.push_back(f * buffersPerFrame_ + place);
  }
  int buffer = free.back();
  free.pop_back();
  frames_[static_cast<size_t>(buffer / buffersPerFrame_)].live += 1;
  return buffer;
}

void PageCache::GiveBufferBack(int buffer) {
  int f = buffer / buffersPerFrame_;
  Frame& frame = frames_[static_cast<size_t>(f)];
  owners_[static_cast<size_t>(buffer)] = -1;
  std::vector<int>& free = freeBuffers_[static_cast<size_t>(frame.keyLength)];
  if (--frame.live > 0) {
    free.push_back(buffer);
    return;
  }
  std::erase_if(free, [&](int b) { return b / buffersPerFrame_ == f; });
  frame.keyLength = 0;
  freeFrames_.push_back(f);
}

bool PageCache::FreeAFrame(int keyLength) {
  std::vector<int>& free = freeBuffers_[static_cast<size_t>(keyLength)];
  int perFrame = FrameBuffers(keyLength);
  if (static_cast<int>(free.size()) < perFrame) return false;
  // The frame with the fewest pages: its pages fit in the free buffers of the others.
  int emptiest = -1;
  for (size_t f = 0; f < frames_.size(); ++f)
    if (frames_[f].keyLength == keyLength &&
        (emptiest < 0 || frames_[f].live < frames_[static_cast<size_t>(emptiest)].live))
      emptiest = static_cast<int>(f);
  std::erase_if(free, [&](int b) { return b / buffersPerFrame_ == emptiest; });
  size_t bytes = BufferBytes(keyLength);
  for (int place = 0; place < perFrame; ++place) {
    int from = emptiest * buffersPerFrame_ + place;
    int s = owners_[static_cast<size_t>(from)];
    if (s < 0) continue;
    int to = free.back();
    free.pop_back();
    Slot& slot = slots_[static_cast<size_t>(s)];
    slot.bytes = BufferAt(to, keyLength);
    std::memcpy(slot.bytes, BufferAt(from, keyLength), bytes);
    slot.buffer = to;
    owners_[static_cast<size_t>(to)] = s;
    owners_[static_cast<size_t>(from)] = -1;
    frames_[static_cast<size_t>(to / buffersPerFrame_)].live += 1;
  }
  Frame& frame = frames_[static_cast<size_t>(emptiest)];
  frame = Frame{};
  freeFrames_.push_back(emptiest);
  return true;
}

void PageCache::Name(int s, KfFile& file, int index, int32_t page, int keyLength, int buffer) {
  Slot& slot = slots_[static_cast<size_t>(s)];
  slot.file = &file;
  slot.index = index;
  slot.page = page;
  slot.keyLength = keyLength;
  slot.buffer = buffer;
  slot.bytes = BufferAt(buffer, keyLength);
  int& bucket = buckets_[BucketOf(&file, index, page)];
  slot.chain = bucket;
  bucket = s;
  LinkFront(s);
}

void PageCache::Unname(int s) {
  Slot& slot = slots_[static_cast<size_t>(s)];
  int* link = &buckets_[BucketOf(slot.file, slot.index, slot.page)];
  while (*link != s) link = &slots_[static_cast<size_t>(*link)].chain;
  *link = slot.chain;
  Unlink(s);
}

void PageCache::Free(int s) {
  Unname(s);
  Slot& slot = slots_[static_cast<size_t>(s)];
  GiveBufferBack(slot.buffer);
  slot = Slot{};
  freeSlots_.push_back(s);
}

bool PageCache::Evict() {
  int s = slots_[static_cast<size_t>(head_)].previous;
  const Slot& slot = slots_[static_cast<size_t>(s)];
  if (slot.dirty && !store_.WritePage(*slot.file, slot.index, slot.page, slot.View(), slot.journalled))
    return false;
  Free(s);
  return true;
}

int PageCache::Take(KfFile& file, int index, int32_t page) {
  int keyLength = file.Index(index).keyLength;
  if (onePagePerFrame_ && freeFrames_.empty() && head_ >= 0) {
    // Full, a page a frame: the least recently used page gives its slot and frame where they
    // stand, written back first when dirty.
    int s = slots_[static_cast<size_t>(head_)].previous;
    Slot& slot = slots_[static_cast<size_t>(s)];
    if (slot.dirty && !store_.WritePage(*slot.file, slot.index, slot.page, slot.View(), slot.journalled))
      return -1;
    Unname(s);
    frames_[static_cast<size_t>(slot.buffer)].keyLength = keyLength;
    slot.dirty = false;
    slot.journalled = false;
    Name(s, file, index, page, keyLength, slot.buffer);
    return s;
  }
  int buffer = TakeBuffer(keyLength);
  while (buffer < 0) {
    // Free buffers of another key length, a frame's worth, give up a frame before any page goes.
    bool freed = false;
    for (int other = kMinKeyLength; other <= kMaxKeyLength && !freed; ++other)
      freed = other != keyLength && FreeAFrame(other);
    if (!freed && !Evict()) return -1;
    buffer = TakeBuffer(keyLength);
  }
  int s;
  if (!freeSlots_.empty()) {
    s = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    s = static_cast<int>(slots_.size());
    slots_.emplace_back();
  }
  owners_[static_cast<size_t>(buffer)] = s;
  Name(s, file, index, page, keyLength, buffer);
  return s;
}

std::optional<ConstPackedPage> PageCache::Fetch(KfFile& file, int index, int32_t page) {
  // Steps and descents often come back to the page they used last.
  if (head_ >= 0) {
    const Slot& recent = slots_[static_cast<size_t>(head_)];
    if (recent.page == page && recent.file == &file && recent.index == index) return recent.View();
  }
  int s = Find(file, index, page);
  if (s >= 0) {
    MoveToFront(s);
    return std::as_const(slots_[static_cast<size_t>(s)]).View();
  }
  s = Take(file, index, page);
  if (s < 0) return std::nullopt;
  Slot& slot = slots_[static_cast<size_t>(s)];
  if (!store_.ReadPage(file, index, page, std::span(slot.bytes, BufferBytes(slot.keyLength)))) {
    Free(s);
    return std::nullopt;
  }
  return std::as_const(slot).View();
}

std::optional<PackedPage> PageCache::Modify(KfFile& file, int index, int32_t page) {
  if (!Fetch(file, index, page)) return std::nullopt;
  Slot& slot = slots_[static_cast<size_t>(head_)];  // Fetch leaves the page most recently used
  slot.dirty = true;
  return slot.View();
}

bool PageCache::Reserve(KfFile& file, int index, std::span<const int32_t> pages) {
  // With every other page dropped, the list's pages fill frames of their own key length.
  if (pages.size() > frames_.size() * static_cast<size_t>(FrameBuffers(file.Index(index).keyLength)))
    return Fail(kKfNoMemory);
  claimed_.clear();
  for (int32_t page : pages) {
    int s = Find(file, index, page);
    if (s >= 0) {
      MoveToFront(s);
      continue;
    }
    // The pages of the list already placed are the most recently used, and the whole list fits:
    // making room drops other pages first, and moves none of the list's key length.
    s = Take(file, index, page);
    if (s < 0) {
      for (int c : claimed_) Free(c);
      return false;
    }
    claimed_.push_back(s);
  }
  return true;
}

bool PageCache::Store(KfFile& file, int index, int32_t page, ConstPackedPage contents,
                      bool journalled) {
  int s = Find(file, index, page);
  if (s >= 0) {
    MoveToFront(s);
  } else {
    s = Take(file, index, page);
    if (s < 0) return false;
  }
  Slot& slot = slots_[static_cast<size_t>(s)];
  if (slot.bytes != contents.data())
    std::memcpy(slot.bytes, contents.data(), static_cast<size_t>(contents.UsedBytes()));
  slot.dirty = true;
  slot.journalled = slot.journalled || journalled;
  return true;
}

void PageCache::Discard(KfFile& file, int index, int32_t page) {
  int s = Find(file, index, page);
  if (s >= 0) Free(s);
}

bool PageCache::WriteBack(KfFile& file) {
  for (Slot& slot : slots_) {
    if (slot.file != &file || !slot.dirty) continue;
    if (!store_.WritePage(file, slot.index, slot.page, std::as_const(slot).View(), slot.journalled))
      return false;
    slot.dirty = false;
    slot.journalled = false;
  }
  return true;
}

void PageCache::Release(KfFile& file) {
  for (int s = 0; s < static_cast<int>(slots_.size()); ++s)
    if (slots_[static_cast<size_t>(s)].file == &file) Free(s);
}

bool PageCache::IsCached(const KfFile& file, int index, int32_t page) const {
  return Find(file, index, page) >= 0;
}

bool PageCache::IsDirty(const KfFile& file, int index, int32_t page) const {
  int s = Find(file, index, page);
  return s >= 0 && slots_[static_cast<size_t>(s)].dirty;
}

}  // namespace kirva::keyed
