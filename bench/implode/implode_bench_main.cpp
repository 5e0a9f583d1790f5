// Our implode and explode beside libstorm's on the same inputs, per kind of file: compressed
// size and processor time, ours over libstorm's (the fastest of several rounds), and our size over
// the exact optimum of the format (the smallest stream any compressor can write). Ends with
// `ratio` lines.
#include <algorithm>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/implode/exact_optimum.h"
#include "platform/implode/kit_test_support.h"
#include "platform/implode/storm_peer.h"

namespace {

using kirva::kit_test::Bytes;

constexpr int kRounds = 9;

// Real prose where the machine has it (the licence texts every Debian system carries), else
// generated lines.
Bytes TextCorpus() {
  Bytes text;
  const std::filesystem::path dir = "/usr/share/common-licenses";
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    if (e.is_regular_file() && !e.is_symlink()) files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  for (const auto& f : files) {
    std::ifstream in(f, std::ios::binary);
    text.insert(text.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (text.size() < 100000) text = kirva::kit_test::MakeText(400000, 1);
  return text;
}

// Processor time of this thread: steadier than wall time while other work shares the machine.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The fastest of several rounds of `ours` and `theirs`, run in turn, so a busy moment of the
// machine slows neither side alone.
template <typename F, typename G>
std::pair<double, double> FastestSeconds(F&& ours, G&& theirs) {
  double best_ours = 1e30, best_theirs = 1e30;
  for (int r = 0; r < kRounds; ++r) {
    double start = ThreadSeconds();
    ours();
    best_ours = std::min(best_ours, ThreadSeconds() - start);
    start = ThreadSeconds();
    theirs();
    best_theirs = std::min(best_theirs, ThreadSeconds() - start);
  }
  return {best_ours, best_theirs};
}

}  // namespace

int main() {
  kirva::kit_test::StormPeer storm;
  if (!storm.Available()) {
    std::printf("libstorm is not installed; nothing to compare\n");
    return 1;
  }
  struct Kind {
    const char* name;
    Bytes data;
  };
  const std::vector<Kind> kinds = {
      {"text", TextCorpus()},
      {"dataset", kirva::kit_test::MakeDataSet(600000, 11)},
      {"random", kirva::kit_test::MakeRandom(300000, 12)},
      {"runs", kirva::kit_test::MakeRuns(600000, 13)},
  };
  bool ok = true;
  for (const Kind& kind : kinds) {
    Bytes ours, theirs, back;
    const auto [implode_ours, implode_theirs] =
        FastestSeconds([&] { kirva::kit_test::ImplodeBytes(kind.data, ours); },
                       [&] { storm.Implode(kind.data, theirs); });
    Bytes back_theirs;
    const auto [explode_ours, explode_theirs] =
        FastestSeconds([&] { kirva::kit_test::ExplodeBytes(ours, back); },
                       [&] { storm.Explode(theirs, back_theirs); });
    if (back != kind.data) ok = false;
    const size_t optimum = kirva::kit_test::ExactOptimumBytes(kind.data);
    std::printf("%-8s %8zu bytes: ours %7zu (%.2f ms, explode %.2f ms), libstorm %7zu "
                "(%.2f ms, explode %.2f ms), optimum %7zu\n",
                kind.name, kind.data.size(), ours.size(), implode_ours * 1e3, explode_ours * 1e3,
                theirs.size(), implode_theirs * 1e3, explode_theirs * 1e3, optimum);
    std::printf("ratio implode_size_over_optimum_%s %.4f\n", kind.name,
                static_cast<double>(ours.size()) / static_cast<double>(optimum));
    std::printf("ratio implode_size_%s %.4f\n", kind.name,
                static_cast<double>(ours.size()) / static_cast<double>(theirs.size()));
    std::printf("ratio implode_time_%s %.4f\n", kind.name, implode_ours / implode_theirs);
    std::printf("ratio explode_time_%s %.4f\n", kind.name, explode_ours / explode_theirs);
  }
  if (!ok) std::printf("our explode did not give back the input\n");
  return ok ? 0 : 1;
}
