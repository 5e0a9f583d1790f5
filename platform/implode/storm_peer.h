// The peer compressor for interoperability tests and benchmarks: libstorm's exported implode
// and explode, loaded at run time so that the build does not depend on it. Used as a black
// box through its callback interface (unsigned sizes by pointer, a context pointer).
// Not part of the library's interface; nothing in the programs includes it.
#pragma once

#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace kirva::kit_test {

class StormPeer {
 public:
  static constexpr unsigned kImplodeWork = 36312;
  static constexpr unsigned kExplodeWork = 12596;

  StormPeer() {
    for (const char* name : {"libstorm.so", "libstorm.so.9"}) {
      handle_ = dlopen(name, RTLD_NOW | RTLD_LOCAL);
      if (handle_ != nullptr) break;
    }
    if (handle_ == nullptr) return;
    implode_ = reinterpret_cast<ImplodeFn>(dlsym(handle_, "implode"));
    explode_ = reinterpret_cast<ExplodeFn>(dlsym(handle_, "explode"));
  }
  ~StormPeer() {
    if (handle_ != nullptr) dlclose(handle_);
  }
  StormPeer(const StormPeer&) = delete;
  StormPeer& operator=(const StormPeer&) = delete;

  bool Available() const { return implode_ != nullptr && explode_ != nullptr; }

  // Returns the peer's result code (0 for success).
  unsigned Implode(const std::vector<uint8_t>& in, std::vector<uint8_t>& out,
                   unsigned dictionary = 4096) {
    Io io{&in, 0, {}};
    work_.assign(kImplodeWork, 0);
    unsigned type = 0;
    unsigned size = dictionary;
    const unsigned r = implode_(&Io::Read, &Io::Write, reinterpret_cast<char*>(work_.data()),
                                &io, &type, &size);
    out = std::move(io.out);
    return r;
  }

  unsigned Explode(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
    Io io{&in, 0, {}};
    work_.assign(kExplodeWork, 0);
    const unsigned r =
        explode_(&Io::Read, &Io::Write, reinterpret_cast<char*>(work_.data()), &io);
    out = std::move(io.out);
    return r;
  }

 private:
  struct Io {
    const std::vector<uint8_t>* in;
    size_t pos;
    std::vector<uint8_t> out;

    static unsigned Read(char* buffer, unsigned* size, void* context) {
      auto* self = static_cast<Io*>(context);
      size_t n = self->in->size() - self->pos;
      if (n > *size) n = *size;
      if (n > 0) std::memcpy(buffer, self->in->data() + self->pos, n);
      self->pos += n;
      return static_cast<unsigned>(n);
    }
    static void Write(char* buffer, unsigned* size, void* context) {
      auto* self = static_cast<Io*>(context);
      self->out.insert(self->out.end(), reinterpret_cast<uint8_t*>(buffer),
                       reinterpret_cast<uint8_t*>(buffer) + *size);
    }
  };

  using ReadFn = unsigned (*)(char*, unsigned*, void*);
  using WriteFn = void (*)(char*, unsigned*, void*);
  using ImplodeFn = unsigned (*)(ReadFn, WriteFn, char*, void*, unsigned*, unsigned*);
  using ExplodeFn = unsigned (*)(ReadFn, WriteFn, char*, void*);

  void* handle_ = nullptr;
  ImplodeFn implode_ = nullptr;
  ExplodeFn explode_ = nullptr;
  std::vector<uint8_t> work_;
};

}  // namespace kirva::kit_test
