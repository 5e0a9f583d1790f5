// Damaged sets against verify and restore: a good set is mutated thousands of ways (header and
// table fields, names, streams, truncation, appended bytes, bytes inside a stream's stated size,
// sizes that lie consistently), and
// for every mutation verify and restore must agree. Verify passes only a set of the same length
// changed in fields that carry no file's bytes (another valid name, stamp, attribute, set date)
// or in stream bits that decode the same, and restore then gives every file exactly the bytes
// the original had; a set verify fails is refused by
// restore with the destination's files byte for byte as they were. Nothing outside the
// destination ever changes. KIRVA_FUZZ_ROUNDS sets the number of mutations (a soak run takes
// 100000); the seed of each round is its number, so a failure names the round to replay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/byte_fields.h"
#include "platform/dos/dos_clock.h"
#include "platform/dos/dos_test_fixture.h"
#include "tools/backup/engines/backup_engine.h"
#include "tools/backup/engines/engine_paths.h"
#include "tools/kirvabak/kirvabak_program.h"
#include "tools/kirvabak/terminal_engines.h"

namespace kirva::backup {
namespace {

namespace fs = std::filesystem;

// Where each entry and its stream lie in the good volume.
struct EntryPlace {
  size_t at;      // the name length byte
  size_t length;  // L
  size_t stream;  // first byte of its stream
  size_t stream_size;
};

class KirvabakFuzzTest : public dos::testing::DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    dos::SetClock([] { return dos::FixedClockReading(2024, 3, 7, 14, 5, 9); });
    std::mt19937 rng(20);
    int k = 0;
    for (const std::string& name : BackupFileList()) {
      std::string content;
      const size_t size = k == 0 ? 0 : k == 1 ? 1 : rng() % 900;
      for (size_t i = 0; i < size; ++i) content += static_cast<char>(rng() % 4 == 0 ? rng() % 256 : 'a' + rng() % 6);
      originals_[name] = content;
      MakeHostFile("c/data/" + HostName(name), content);
      if (k % 3 == 0) MakeHostFile("c/dst/" + HostName(name), "old " + name);
      ++k;
    }
    MakeHostFile("c/dst/USER.TXT", "the user's own file");
    MakeHostFile("c/other/KEEP.DAT", "outside");
    fs::create_directories(Host("d/set"));
    std::ostringstream out;
    ASSERT_EQ(RunKirvabak({"backup", "C:\\DATA", "D:\\SET"}, [] { return std::nullopt; }, out, out), kExitSuccess)
        << out.str();
    for (const auto& f : fs::directory_iterator(Host("d/set"))) volume_ = f.path().string();
    good_ = ReadAll(volume_);
    size_t at = 134;
    for (size_t i = 0; i < BackupFileList().size(); ++i) {
      const size_t length = static_cast<uint8_t>(good_[at]);
      places_.push_back({at, length, 0, static_cast<size_t>(Long(at + 1 + length + 8))});
      at += 1 + length + 18;
    }
    for (EntryPlace& p : places_) {
      p.stream = at;
      at += p.stream_size;
    }
    ASSERT_EQ(at, good_.size());
    destination_ = Tree("c/dst");
    outside_ = Outside();
  }
  void TearDown() override {
    dos::SetClock(nullptr);
    DosTest::TearDown();
  }

  static std::string HostName(const std::string& name) {
    return name == "BIN\\KIRVACLR.DAT" ? "BIN/KIRVACLR.DAT" : name;
  }
  static std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  int32_t Long(size_t at) const {
    return ReadI32({reinterpret_cast<const uint8_t*>(good_.data()), good_.size()}, at).value_or(0);
  }

  // Every file and directory under `relative` with its contents.
  std::map<std::string, std::string> Tree(const std::string& relative) const {
    std::map<std::string, std::string> tree;
    for (const auto& e : fs::recursive_directory_iterator(Host(relative))) {
      const std::string name = e.path().string().substr(root_.size());
      tree[name] = e.is_directory() ? "<dir>" : ReadAll(e.path().string());
    }
    return tree;
  }
  // Everything but the destination and the set's volume.
  std::map<std::string, std::string> Outside() const {
    auto tree = Tree("");
    for (auto it = tree.begin(); it != tree.end();) {
      const bool skip = it->first.starts_with("/c/dst") || root_ + it->first == volume_;
      it = skip ? tree.erase(it) : std::next(it);
    }
    return tree;
  }

  int Run(const std::vector<std::string>& args) {
    out_.str("");
    return RunKirvabak(args, [] { return std::nullopt; }, out_, out_);
  }

  // One mutation of the good set, chosen by `rng`; `what` tells it.
  std::string Mutate(std::mt19937& rng, std::string& what) const {
    std::string v = good_;
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    auto put_long = [&](size_t at, int64_t value) {
      for (int i = 0; i < 4; ++i) v[at + i] = static_cast<char>((static_cast<uint64_t>(value) >> (8 * i)) & 0xFF);
    };
    auto long_at = [&](size_t at) {
      return ReadI32({reinterpret_cast<const uint8_t*>(v.data()), v.size()}, at).value_or(0);
    };
    const EntryPlace& e = places_[pick(places_.size())];
    const size_t fields = e.at + 1 + e.length;
    const int deltas[] = {-1, 1, -1000, 1000, 7800000};
    switch (pick(12)) {
      case 0: {
        const size_t at = pick(v.size());
        v[at] = static_cast<char>(v[at] ^ (1 + pick(255)));
        what = "byte " + std::to_string(at);
        break;
      }
      case 1: {  // a header byte
        const size_t at = pick(134);
        const char values[] = {0, 1, 2, ' ', '0', '9', 'X', '\xFF', static_cast<char>(rng())};
        v[at] = values[pick(sizeof values)];
        what = "header byte " + std::to_string(at);
        break;
      }
      case 2: {  // a header number
        const size_t offsets[] = {36, 40, 45, 47, 49};
        const size_t at = offsets[pick(5)];
        const int64_t values[] = {0, -1, 1, 2, long_at(at) + deltas[pick(5)], static_cast<int32_t>(rng())};
        if (at == 45 || at == 47) {
          const int64_t value = values[pick(6)];
          v[at] = static_cast<char>(value & 0xFF);
          v[at + 1] = static_cast<char>((value >> 8) & 0xFF);
        } else {
          put_long(at, values[pick(6)]);
        }
        what = "header field " + std::to_string(at);
        break;
      }
      case 3: {  // a fixed field of an entry
        const size_t offsets[] = {0, 4, 8, 12, 13, 14};  // time, sizes, attributes, flags, sum
        const size_t field = offsets[pick(6)];
        const size_t at = fields + field;
        if (field == 12 || field == 13) {
          const char values[] = {0, 1, 2, 3, 0x10, 0x08, 0x21, 0x40, '\x80', '\xFF'};
          v[at] = values[pick(sizeof values)];
        } else {
          const int64_t values[] = {0, -1, long_at(at) + deltas[pick(5)], long_at(at) ^ (1 << pick(31)),
                                    static_cast<int32_t>(rng())};
          put_long(at, values[pick(5)]);
        }
        what = "entry field " + std::to_string(at);
        break;
      }
      case 4: {  // a name byte or the name length
        const size_t at = e.at + pick(e.length + 1);
        const char values[] = {0, 1, '\x1b', '\x7f', ' ', '.', '\\', ':', '*', 'A', 'z', '\xFF', 80,
                               static_cast<char>(rng())};
        v[at] = values[pick(sizeof values)];
        what = "name byte " + std::to_string(at);
        break;
      }
      case 5: {  // a stream zeroed, made random or with one byte changed
        const size_t mode = pick(3);
        for (size_t i = 0; i < e.stream_size; ++i) {
          if (mode == 0) v[e.stream + i] = 0;
          if (mode == 1) v[e.stream + i] = static_cast<char>(rng());
        }
        if (mode == 2) v[e.stream + pick(e.stream_size)] ^= static_cast<char>(1 + pick(255));
        what = "stream at " + std::to_string(e.stream) + " mode " + std::to_string(mode);
        break;
      }
      case 6:
        v.resize(pick(v.size()));
        what = "cut to " + std::to_string(v.size());
        break;
      case 7: {
        const size_t n = 1 + pick(64);
        for (size_t i = 0; i < n; ++i) v += static_cast<char>(pick(2) ? 0 : rng());
        what = "appended " + std::to_string(n);
        break;
      }
      case 8: {  // a size that lies, with the total made to agree
        const int delta = deltas[pick(5)];
        put_long(fields + 4, long_at(fields + 4) + delta);
        put_long(49, long_at(49) + delta);
        what = "size and total " + std::to_string(delta) + " at " + std::to_string(fields);
        break;
      }
      case 9: {  // the empty file's stream zeroed
        for (size_t i = 0; i < places_[0].stream_size; ++i) v[places_[0].stream + i] = 0;
        what = "empty file's stream zeroed";
        break;
      }
      case 10: {  // bytes after a stream, inside its stated size
        const size_t n = 1 + pick(8);
        v.insert(e.stream + e.stream_size, std::string(n, static_cast<char>(rng())));
        put_long(fields + 8, long_at(fields + 8) + static_cast<int64_t>(n));
        what = "stream at " + std::to_string(e.stream) + " stated " + std::to_string(n) + " longer";
        break;
      }
      default: {  // two streams' sizes traded (every stream is still there, in other lengths)
        const EntryPlace& f = places_[pick(places_.size())];
        const int32_t a = long_at(fields + 8);
        const int32_t b = long_at(f.at + 1 + f.length + 8);
        put_long(fields + 8, b);
        put_long(f.at + 1 + f.length + 8, a);
        what = "compressed sizes traded";
        break;
      }
    }
    return v;
  }

  // True when `v` differs from the good set only in fields that carry no file's bytes and may
  // hold other sound values: the volume number's spacing, the set date and time, the source
  // directory, names, file stamps and attributes, and stream bytes (whose decoded bytes are
  // compared after the restore). Any other change, or another length, is damage.
  bool OnlyFreeFieldsChanged(const std::string& v) const {
    if (v.size() != good_.size()) return false;
    std::vector<bool> free(v.size(), false);
    auto mark = [&](size_t from, size_t count) { std::fill_n(free.begin() + static_cast<ptrdiff_t>(from), count, true); };
    mark(29, 5);
    mark(36, 8);
    mark(54, 80);  // the source directory: only a start for the directory dialog
    for (const EntryPlace& p : places_) {
      mark(p.at + 1, p.length);
      mark(p.at + 1 + p.length, 4);       // file time
      mark(p.at + 1 + p.length + 12, 1);  // attributes
      // Stream bytes: what they decode to is compared after the restore (padding bits after
      // the end code, or a dictionary size that no copy uses, change nothing).
      mark(p.stream, p.stream_size);
    }
    for (size_t i = 0; i < v.size(); ++i) {
      if (v[i] != good_[i] && !free[i]) return false;
    }
    return true;
  }

  std::map<std::string, std::string> originals_;
  std::string volume_;
  std::string good_;
  std::vector<EntryPlace> places_;
  std::map<std::string, std::string> destination_;
  std::map<std::string, std::string> outside_;
  std::ostringstream out_;
};

// The damage of sets that verify once called good, each refused by verify and by restore.
TEST_F(KirvabakFuzzTest, EachKnownDamageIsRefused) {
  auto put_long = [](std::string& v, size_t at, int64_t value) {
    for (int i = 0; i < 4; ++i) v[at + i] = static_cast<char>((static_cast<uint64_t>(value) >> (8 * i)) & 0xFF);
  };
  const EntryPlace& empty = places_[0];  // KIRVA_1.DAT, 0 bytes
  const EntryPlace& big = places_[4];
  const size_t big_fields = big.at + 1 + big.length;
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
  };
  const Case cases[] = {
      {"signature byte", [](std::string& v) { v[3] ^= 0x20; }},
      {"volume number not a number", [](std::string& v) { v[33] = 'X'; }},
      {"entry count 0", [](std::string& v) { v[47] = v[48] = 0; }},
      {"flags say not stored", [&](std::string& v) { v[big_fields + 13] = 0; }},
      {"size one less", [&](std::string& v) { put_long(v, big_fields + 4, Long(big_fields + 4) - 1); put_long(v, 49, Long(49) - 1); }},
      {"size one more", [&](std::string& v) { put_long(v, big_fields + 4, Long(big_fields + 4) + 1); put_long(v, 49, Long(49) + 1); }},
      {"size -1", [&](std::string& v) { put_long(v, big_fields + 4, -1); }},
      {"empty file's stream zeroed", [&](std::string& v) { std::fill_n(v.begin() + static_cast<ptrdiff_t>(empty.stream), empty.stream_size, '\0'); }},
      {"bytes after the last stream", [](std::string& v) { v += std::string(5, '\0'); }},
      {"bytes after a stream inside its stated size", [&](std::string& v) {
         v.insert(big.stream + big.stream_size, 3, 'J');
         put_long(v, big_fields + 8, Long(big_fields + 8) + 3);
       }},
      {"complete flag 255", [](std::string& v) { v[53] = '\xFF'; }},
      {"negative total", [](std::string& v) { v[52] = '\x80'; }},
      {"directory attribute", [&](std::string& v) { v[big_fields + 12] = 0x10; }},
      {"file time 0", [&](std::string& v) { put_long(v, big_fields, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string damaged = good_;
    c.damage(damaged);
    fs::permissions(volume_, fs::perms::owner_read | fs::perms::owner_write);
    std::ofstream(volume_, std::ios::binary | std::ios::trunc) << damaged;
    EXPECT_EQ(Run({"verify", "D:\\SET"}), kExitFailure) << out_.str();
    EXPECT_EQ(Run({"restore", "D:\\SET", "C:\\DST"}), kExitFailure) << out_.str();
    EXPECT_EQ(Tree("c/dst"), destination_);
  }
}

TEST_F(KirvabakFuzzTest, VerifyPassesOnlySetsThatRestoreExactly) {
  const char* knob = std::getenv("KIRVA_FUZZ_ROUNDS");
  const int rounds = knob != nullptr ? std::atoi(knob) : 2000;
  int passed = 0;
  for (int round = 0; round < rounds; ++round) {
    std::mt19937 rng(static_cast<uint32_t>(round));
    std::string what;
    const std::string damaged = Mutate(rng, what);
    SCOPED_TRACE("round " + std::to_string(round) + ": " + what);
    fs::permissions(volume_, fs::perms::owner_read | fs::perms::owner_write);
    std::ofstream(volume_, std::ios::binary | std::ios::trunc) << damaged;
    const int verified = Run({"verify", "D:\\SET"});
    const std::string verify_text = out_.str();
    const int restored = Run({"restore", "D:\\SET", "C:\\DST"});
    ASSERT_EQ(restored, verified) << verify_text << out_.str();
    ASSERT_EQ(Outside(), outside_);
    if (verified != kExitSuccess) {
      ASSERT_EQ(Tree("c/dst"), destination_) << out_.str();
      continue;
    }
    // Passed: the set is sound, and every file of its (possibly renamed) table holds its
    // original bytes.
    ASSERT_TRUE(OnlyFreeFieldsChanged(damaged)) << "verify passed a damaged set";
    ++passed;
    std::ostringstream ignored;
    TerminalConversation terminal([] { return std::nullopt; }, ignored, ignored, false);
    TerminalRestoreEngine reader(terminal, true);
    reader.Init("D:\\SET");
    reader.ReadSetHeader();
    ASSERT_TRUE(reader.status().ok());
    ASSERT_EQ(reader.table().size(), BackupFileList().size());
    for (size_t i = 0; i < reader.table().size(); ++i) {
      dos::File f;
      ASSERT_EQ(f.Open("C:\\DST\\" + Trimmed(reader.table()[i].name), dos::kOpenRead), dos::kOk) << reader.table()[i].name;
      std::string content(f.Size().value, '\0');
      f.Read({reinterpret_cast<uint8_t*>(content.data()), content.size()});
      ASSERT_EQ(content, originals_[BackupFileList()[i]]) << reader.table()[i].name;
    }
    fs::remove_all(Host("c/dst"));
    for (const auto& [name, content] : destination_) {
      if (content == "<dir>") {
        fs::create_directories(root_ + name);
      } else {
        std::ofstream(root_ + name, std::ios::binary) << content;
      }
    }
  }
  // Some mutations leave a sound set (another valid name, another stamp): both paths are taken.
  EXPECT_GT(passed, 0);
  EXPECT_LT(passed, rounds);
}

}  // namespace
}  // namespace kirva::backup
