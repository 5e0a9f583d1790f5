#include "convert/storage/keyed_file/page_cache.h"

#include <cstring>
#include <utility>

#include "convert/storage/keyed_file/engine_errors.h"
#include "convert/storage/keyed_file/engine_result.h"
#include "convert/storage/keyed_file/file_block.h"

namespace kirva::keyed {

PageCache::PageCache(int buffers, PageStore& store) : store_(store) {
  buffers_.resize(static_cast<size_t>(buffers < 1 ? 1 : buffers));
  int n = static_cast<int>(buffers_.size());
  ring_.resize(buffers_.size());
  for (int i = 0; i < n; ++i) {
    ring_[i].next = (i + 1) % n;
    ring_[i].previous = (i + n - 1) % n;
  }
  head_ = 0;
  names_.assign(buffers_.size(), Key{nullptr, 0, 0});
  size_t buckets = 1;
  while (buckets < 2 * buffers_.size()) buckets *= 2;
  buckets_.assign(buckets, -1);
  chain_.assign(buffers_.size(), -1);
}

int PageCache::Find(const KfFile& file, int index, int32_t page) const {
  const Key* names = names_.data();
  for (int b = buckets_[BucketOf(&file, index, page)]; b >= 0; b = chain_[static_cast<size_t>(b)])
    if (names[b].page == page && names[b].file == &file && names[b].index == index) return b;
  return -1;
}

void PageCache::Unlink(int b) {
  if (ring_.size() == 1) return;
  Link& link = ring_[b];
  if (head_ == b) head_ = link.next;
  ring_[link.previous].next = link.next;
  ring_[link.next].previous = link.previous;
}

void PageCache::LinkFront(int b) {
  if (ring_.size() == 1) return;
  Link& link = ring_[b];
  int tail = ring_[head_].previous;
  link.next = head_;
  link.previous = tail;
  ring_[tail].next = b;
  ring_[head_].previous = b;
  head_ = b;
}

void PageCache::MoveToFront(int b) {
  if (b == head_) return;
  Unlink(b);
  LinkFront(b);
}

void PageCache::MoveToBack(int b) {
  MoveToFront(b);
  head_ = ring_[b].next;  // the ring turns: b becomes the least recently used
}

void PageCache::Name(int b, KfFile& file, int index, int32_t page) {
  buffers_[b].keyLength = file.Index(index).keyLength;
  names_[static_cast<size_t>(b)] = Key{&file, index, page};
  int& bucket = buckets_[BucketOf(&file, index, page)];
  chain_[static_cast<size_t>(b)] = bucket;
  bucket = b;
}

void PageCache::Clear(int b) {
  Key& name = names_[static_cast<size_t>(b)];
  if (name.file != nullptr) {
    int* link = &buckets_[BucketOf(name.file, name.index, name.page)];
    while (*link != b) link = &chain_[static_cast<size_t>(*link)];
    *link = chain_[static_cast<size_t>(b)];
  }
  name = Key{nullptr, 0, 0};
  buffers_[b].dirty = false;
  buffers_[b].journalled = false;
}

void PageCache::Forget(int b) {
  Clear(b);
  MoveToBack(b);
}

int PageCache::TakeVictim() {
  int b = ring_[head_].previous;
  const Key& name = names_[static_cast<size_t>(b)];
  const Buffer& buffer = buffers_[b];
  if (name.file != nullptr && buffer.dirty &&
      !store_.WritePage(*name.file, name.index, name.page, buffer.View(), buffer.journalled))
    return -1;
  Clear(b);
  return b;
}

std::optional<ConstPackedPage> PageCache::Fetch(KfFile& file, int index, int32_t page) {
  // Steps and descents often come back to the page they used last.
  const Key& recent = names_[static_cast<size_t>(head_)];
  if (recent.page == page && recent.file == &file && recent.index == index)
    return std::as_const(buffers_[head_]).View();
  int b = Find(file, index, page);
  if (b >= 0) {
    MoveToFront(b);
    return std::as_const(buffers_[b]).View();
  }
  b = TakeVictim();
  if (b < 0) return std::nullopt;
  Buffer& buffer = buffers_[b];
  if (!store_.ReadPage(file, index, page, buffer.bytes)) {
    MoveToBack(b);
    return std::nullopt;
  }
  Name(b, file, index, page);
  MoveToFront(b);
  return std::as_const(buffer).View();
}

std::optional<PackedPage> PageCache::Modify(KfFile& file, int index, int32_t page) {
  if (!Fetch(file, index, page)) return std::nullopt;
  Buffer& buffer = buffers_[head_];  // Fetch leaves the page most recently used
  buffer.dirty = true;
  return buffer.View();
}

bool PageCache::Reserve(KfFile& file, int index, std::span<const int32_t> pages) {
  if (pages.size() > buffers_.size()) return Fail(kKfNoMemory);
  claimed_.clear();
  for (int32_t page : pages) {
    int b = Find(file, index, page);
    if (b < 0) {
      b = TakeVictim();
      if (b < 0) {
        for (int c : claimed_) Forget(c);
        return false;
      }
      Name(b, file, index, page);
      claimed_.push_back(b);
    }
    MoveToFront(b);
  }
  return true;
}

bool PageCache::Store(KfFile& file, int index, int32_t page, ConstPackedPage contents,
                      bool journalled) {
  int b = Find(file, index, page);
  if (b < 0) {
    b = TakeVictim();
    if (b < 0) return false;
    Name(b, file, index, page);
  }
  Buffer& buffer = buffers_[b];
  if (buffer.bytes.data() != contents.data())
    std::memcpy(buffer.bytes.data(), contents.data(), static_cast<size_t>(contents.UsedBytes()));
  buffer.dirty = true;
  buffer.journalled = buffer.journalled || journalled;
  MoveToFront(b);
  return true;
}

void PageCache::Discard(KfFile& file, int index, int32_t page) {
  int b = Find(file, index, page);
  if (b >= 0) Forget(b);
}

bool PageCache::WriteBack(KfFile& file) {
  for (size_t b = 0; b < buffers_.size(); ++b) {
    const Key& name = names_[b];
    Buffer& buffer = buffers_[b];
    if (name.file != &file || !buffer.dirty) continue;
    if (!store_.WritePage(file, name.index, name.page, std::as_const(buffer).View(), buffer.journalled))
      return false;
    buffer.dirty = false;
    buffer.journalled = false;
  }
  return true;
}

void PageCache::Release(KfFile& file) {
  for (int b = 0; b < static_cast<int>(buffers_.size()); ++b)
    if (names_[static_cast<size_t>(b)].file == &file) Forget(b);
}

bool PageCache::IsCached(const KfFile& file, int index, int32_t page) const {
  return Find(file, index, page) >= 0;
}

bool PageCache::IsDirty(const KfFile& file, int index, int32_t page) const {
  int b = Find(file, index, page);
  return b >= 0 && buffers_[b].dirty;
}

}  // namespace kirva::keyed
