// Files compressed ahead of their turn on other threads. The backup hands a file's bytes (read
// ahead through DOS) to a job here; a thread implodes them in memory with a work buffer of its
// own. At the file's turn the backup takes the job's stream, or nothing when the job failed or
// was stopped, and then compresses the file itself. Jobs touch no DOS state and no engine state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace kirva {

struct CompressedAhead {
  std::vector<uint8_t> content;  // the bytes that were compressed
  std::vector<uint8_t> stream;   // their implode stream (binary, 4096-byte dictionary)
};

class CompressAhead {
 public:
  // At most `threads` jobs run at once, holding at most `byte_limit` bytes of content.
  CompressAhead(int threads, size_t byte_limit);
  ~CompressAhead();  // stops every job and waits for its thread
  CompressAhead(const CompressAhead&) = delete;
  CompressAhead& operator=(const CompressAhead&) = delete;

  // Whether a job of `bytes` of content can start now.
  bool CanStart(size_t bytes) const;
  // Starts compressing `content` as the job `key`; false (nothing started) when it cannot.
  bool Start(size_t key, std::vector<uint8_t> content);
  bool Has(size_t key) const { return jobs_.count(key) != 0; }
  // Waits for the job `key` and removes it; nothing when there is no such job or it failed.
  std::optional<CompressedAhead> Take(size_t key);

 private:
  struct Job;

  const int threads_;
  const size_t byte_limit_;
  size_t bytes_held_ = 0;
  std::map<size_t, std::unique_ptr<Job>> jobs_;
};

}  // namespace kirva
