// Sorting 100000 article-like texts with the grid's text orders, against plain
// byte order as the baseline.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/code_page.h"
#include "common/natural_compare.h"

namespace {

// Each benchmark iteration sorts all of these texts, so items per second counts texts sorted.
constexpr int kTexts = 100000;

// A small fixed generator so that every run and every library sorts the same
// data (the distributions of <random> differ between standard libraries).
class Lcg {
 public:
  // Steps a 64-bit linear congruential state and returns bits 33 to 63 of the new state, a value
  // below 2^31.
  std::uint32_t Next() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::uint32_t>(state_ >> 33);
  }
  // Maps the next value to 0..n-1 by remainder.
  std::uint32_t Below(std::uint32_t n) { return Next() % n; }

 private:
  // The fixed seed, together with the fixed order of the Below calls in Texts, makes the texts
  // identical on every run; reordering those calls changes the data.
  std::uint64_t state_ = 0x5EED;
};

const std::vector<std::string>& Texts() {
  // Built once on the first call and kept for the program's life, so the string_views in SortTexts
  // stay valid.
  static const std::vector<std::string> texts = [] {
    const std::string nouns[] = {"Schraube",
                                 "Mutter",
                                 "Kabel",
                                 "Steckdose",
                                 "Rohr",
                                 "Winkel",
                                 av::Utf8ToAnsi("Dübel"),
                                 "Scharnier",
                                 av::Utf8ToAnsi("Ölfilter"),
                                 av::Utf8ToAnsi("Großpackung"),
                                 "Klemme",
                                 "Abzweigdose",
                                 "Schalter",
                                 av::Utf8ToAnsi("Ärmel"),
                                 "Zange"};
    const std::string words[] = {"verzinkt",
                                 "Edelstahl",
                                 av::Utf8ToAnsi("weiß"),
                                 "schwarz",
                                 "DIN 933",
                                 "ISO 4017",
                                 av::Utf8ToAnsi("für Außenbereich"),
                                 "VPE",
                                 "grau",
                                 "NYM-J"};
    const std::string units[] = {"mm", "m", av::Utf8ToAnsi("Stück"), "x"};
    Lcg rng;
    std::vector<std::string> out;
    out.reserve(kTexts);
    for (int i = 0; i < kTexts; ++i) {
      std::string text;
      // Below(4) makes cases 0 and 1 a quarter of the texts each and the default the remaining
      // half.
      switch (rng.Below(4)) {
        case 0:  // a short name with a number: compared by value
          text = nouns[rng.Below(15)].substr(0, 5) + " " + std::to_string(rng.Below(200));
          break;
        case 1:  // an article number
          // 10000000 + Below(90000000) always gives eight digits, e.g. 10000000 to 99999999, then
          // a dash and 0 to 99.
          text =
              std::to_string(10000000 + rng.Below(90000000)) + "-" + std::to_string(rng.Below(100));
          break;
        default:  // a short text
          text = nouns[rng.Below(15)];
          // Thread sizes run from M3 to M22 and lengths from 0 to 199.
          text += " M" + std::to_string(3 + rng.Below(20)) + "x" + std::to_string(rng.Below(200));
          text += " ";
          text += words[rng.Below(10)];
          text += " " + std::to_string(rng.Below(1000)) + " " + units[rng.Below(5)];
      }
      // A third of the texts are upper-cased, so the case-insensitive orders meet texts that
      // differ only in case.
      if (rng.Below(3) == 0) text = av::AnsiUpperCase(text);
      out.push_back(std::move(text));
    }
    return out;
  }();
  return texts;
}

template <typename Less>
void SortTexts(benchmark::State& state, Less less) {
  const std::vector<std::string>& texts = Texts();
  const std::vector<std::string_view> unsorted(texts.begin(), texts.end());
  std::vector<std::string_view> views;
  // The unsorted order is restored with timing paused, so each iteration sorts the same input and
  // only the sort is measured.
  for (auto _ : state) {
    state.PauseTiming();
    views = unsorted;
    state.ResumeTiming();
    std::sort(views.begin(), views.end(), less);
    // Keeps the sorted result observable so the sort is not optimized away.
    benchmark::DoNotOptimize(views.data());
  }
  state.SetItemsProcessed(state.iterations() * kTexts);
}

void BM_SortByteOrder(benchmark::State& state) {
  SortTexts(state, [](std::string_view a, std::string_view b) { return a < b; });
}
BENCHMARK(BM_SortByteOrder)->Unit(benchmark::kMillisecond);

void BM_SortAnsiCompareText(benchmark::State& state) {
  // The three-way result is turned into the strict less-than std::sort needs.
  SortTexts(state,
            [](std::string_view a, std::string_view b) { return av::AnsiCompareText(a, b) < 0; });
}
BENCHMARK(BM_SortAnsiCompareText)->Unit(benchmark::kMillisecond);

void BM_SortNaturalCompare(benchmark::State& state) {
  SortTexts(state,
            [](std::string_view a, std::string_view b) { return av::NaturalCompare(a, b) < 0; });
}
BENCHMARK(BM_SortNaturalCompare)->Unit(benchmark::kMillisecond);

}  // namespace
