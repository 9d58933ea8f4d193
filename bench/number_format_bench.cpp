// Price formatting and parsing, the per-row work of sending articles and of
// reading price columns, against std::to_chars / std::from_chars on the same
// data as the floor of what is possible.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include "common/number_format.h"

namespace {

constexpr std::size_t kPrices = 1'000'000;

// Prices from 0,00 to 99.999,99 in cents, from a fixed-seed generator so that
// every run sees the same data.
const std::vector<double>& Prices() {
  // The vector is built on the first call and shared by every benchmark. Each benchmark calls
  // Prices() before its loop, so the generation is never timed.
  static const std::vector<double> prices = [] {
    std::vector<double> out;
    out.reserve(kPrices);
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    for (std::size_t i = 0; i < kPrices; ++i) {
      // One linear congruential step; unsigned overflow wraps modulo 2^64, and the fixed seed
      // repeats the same sequence on every run.
      state = state * 6364136223846793005u + 1442695040888963407u;
      // The top 31 bits taken modulo 10,000,000 give a cent count from 0 to 9,999,999. For
      // example, 1234567 becomes 12345.67.
      out.push_back(static_cast<double>((state >> 33) % 10'000'000) / 100.0);
    }
    return out;
  }();
  return prices;
}

// The prices as text with the given decimal separator and two decimals.
std::vector<std::string> PriceTexts(char separator) {
  std::vector<std::string> out;
  out.reserve(kPrices);
  for (const double price : Prices()) {
    char buffer[32];
    // Fixed notation with two decimals always writes '.' and no thousands separator. The largest
    // value, "99999.99", needs 8 of the 32 bytes, so the error code goes unchecked.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, price, std::chars_format::fixed, 2);
    std::string text(buffer, result.ptr);
    for (char& c : text) {
      if (c == '.') c = separator;
    }
    out.push_back(std::move(text));
  }
  return out;
}

void BM_FormatFloatPrice(benchmark::State& state) {
  const auto& prices = Prices();
  const av::NumberFormat fmt;
  for (auto _ : state) {
    for (const double price : prices) {
      std::string text = av::FormatFloat("#.00", price, fmt);
      benchmark::DoNotOptimize(text);
    }
  }
  // Items are iterations times one million prices, so the rate reads as prices per second.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * prices.size()));
}
BENCHMARK(BM_FormatFloatPrice)->Unit(benchmark::kMillisecond);

void BM_ToCharsFixed2(benchmark::State& state) {
  const auto& prices = Prices();
  for (auto _ : state) {
    for (const double price : prices) {
      char buffer[32];
      const auto result =
          std::to_chars(buffer, buffer + sizeof buffer, price, std::chars_format::fixed, 2);
      // A std::string is built here too, so the floor pays for the same construction as
      // FormatFloat's returned string.
      std::string text(buffer, result.ptr);
      benchmark::DoNotOptimize(text);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * prices.size()));
}
BENCHMARK(BM_ToCharsFixed2)->Unit(benchmark::kMillisecond);

void BM_TryTextToFloat(benchmark::State& state) {
  // TryTextToFloat gets comma texts, while BM_FromChars gets '.' texts because std::from_chars
  // only accepts '.'. Both parse the same values.
  const std::vector<std::string> texts = PriceTexts(',');
  const av::NumberFormat fmt;
  for (auto _ : state) {
    for (const std::string& text : texts) {
      double value = 0;
      benchmark::DoNotOptimize(av::TryTextToFloat(text, value, fmt));
      benchmark::DoNotOptimize(value);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * texts.size()));
}
BENCHMARK(BM_TryTextToFloat)->Unit(benchmark::kMillisecond);

void BM_FromChars(benchmark::State& state) {
  const std::vector<std::string> texts = PriceTexts('.');
  for (auto _ : state) {
    for (const std::string& text : texts) {
      double value = 0;
      const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
      // The success check is passed to DoNotOptimize so that the conversion's result is not
      // discarded.
      benchmark::DoNotOptimize(result.ec == std::errc());
      benchmark::DoNotOptimize(value);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * texts.size()));
}
BENCHMARK(BM_FromChars)->Unit(benchmark::kMillisecond);

}  // namespace
