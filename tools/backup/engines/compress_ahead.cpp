/*
 * Compresses whole files in memory, each on a thread of its own, so that the caller can pick up a
 * ready stream later. Start puts a Job into jobs_ under its key and launches its thread, which
 * works on that Job alone through the Read and Write callbacks. Take joins the thread before it
 * looks at the code or the result, so these need no lock. jobs_ and bytes_held_ have no lock
 * either, so Start, Take and the queries must come from one thread at a time.
 */
#include "tools/backup/engines/compress_ahead.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <thread>

#include "platform/implode/compression_kit.h"

namespace kirva {

struct CompressAhead::Job {
  CompressedAhead result;
  std::atomic<bool> stop{false};
  int code = kImplodeBadData;
  size_t position = 0;  // of the content read so far
  std::thread thread;

  // count arrives as the room in buffer and leaves as the bytes copied; 0 ends the input. A stop
  // also returns 0, and since the destructor alone sets it, no shortened stream reaches Take.
  static uint16_t Read(uint8_t* buffer, uint16_t& count, void* context) {
    Job& job = *static_cast<Job*>(context);
    if (job.stop.load(std::memory_order_relaxed)) return 0;
    const size_t left = job.result.content.size() - job.position;
    const auto n = static_cast<uint16_t>(std::min<size_t>(count, left));
    if (n > 0) std::memcpy(buffer, job.result.content.data() + job.position, n);
    job.position += n;
    count = n;
    return n;
  }

  static uint16_t Write(const uint8_t* buffer, uint16_t& count, void* context) {
    Job& job = *static_cast<Job*>(context);
    if (job.stop.load(std::memory_order_relaxed)) return 0;
    try {
      job.result.stream.insert(job.result.stream.end(), buffer, buffer + count);
    } catch (const std::bad_alloc&) {
      return 0;
    }
    return count;
  }

  // An exception that left a thread's function would end the program, so running out of memory
  // becomes a failure code here.
  void Run() {
    try {
      std::vector<uint8_t> work(kImplodeWorkBufferSize);
      code = implode(&Read, &Write, work.data(), this, kImplodeBinary, 4096);
    } catch (const std::bad_alloc&) {
      code = kImplodeBadData;
    }
  }
};

CompressAhead::CompressAhead(int threads, size_t byte_limit)
    : threads_(threads), byte_limit_(byte_limit) {}

CompressAhead::~CompressAhead() {
  // Every job is told to stop before the first join, so the threads wind down together.
  for (auto& [key, job] : jobs_) job->stop = true;
  for (auto& [key, job] : jobs_) {
    if (job->thread.joinable()) job->thread.join();
  }
}

bool CompressAhead::CanStart(size_t bytes) const {
  // A finished job keeps its place and its bytes until it is taken: with two threads, two untaken
  // jobs refuse a third.
  return static_cast<int>(jobs_.size()) < threads_ && bytes_held_ + bytes <= byte_limit_;
}

bool CompressAhead::Start(size_t key, std::vector<uint8_t> content) {
  if (Has(key) || !CanStart(content.size())) return false;
  try {
    auto job = std::make_unique<Job>();
    job->result.content = std::move(content);
    Job* raw = job.get();
    const auto placed = jobs_.emplace(key, std::move(job)).first;
    try {
      raw->thread = std::thread([raw] { raw->Run(); });
    } catch (const std::exception&) {
      jobs_.erase(placed);
      return false;
    }
    bytes_held_ += raw->result.content.size();
  } catch (const std::exception&) {
    return false;  // no thread or no memory: the file is compressed in its turn
  }
  return true;
}

std::optional<CompressedAhead> CompressAhead::Take(size_t key) {
  const auto found = jobs_.find(key);
  if (found == jobs_.end()) return std::nullopt;
  std::unique_ptr<Job> job = std::move(found->second);
  jobs_.erase(found);
  bytes_held_ -= job->result.content.size();
  if (job->thread.joinable()) job->thread.join();
  if (job->code != kImplodeOk) return std::nullopt;
  return std::move(job->result);
}

}  // namespace kirva
