// The value codec's throughput on record-file-shaped data: 1M records of 12
// short text fields written with TXWriter and read back with TXReader, both
// over a MemoryStream with the record store's 16 KB buffer. A memcpy of the
// same number of bytes is the baseline no codec can beat.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/stream.h"
#include "engine/tx_reader.h"
#include "engine/tx_writer.h"

namespace {

constexpr int kRecords = 1000000;
constexpr int kFields = 12;
constexpr std::size_t kBufferSize = 16384;

// Short article-like values; every 16th one has an umlaut (stored as UTF-8).
const std::vector<std::string>& Values() {
  static const std::vector<std::string> values = [] {
    std::vector<std::string> out;
    const char* words[] = {"Rohr",     "Schraube", "Kabel", "Stk", "Muffe 1/2", "Winkel", "10,50",
                           "St\374ck",  // "Stück" in Windows-1252
                           "DN 20",    "Bogen 90"};
    for (int i = 0; i < 160; ++i) {
      std::string v = words[i % 10];
      v += std::to_string(i);
      out.push_back(v);
    }
    return out;
  }();
  return values;
}

void WriteRecords(av::Stream& stream) {
  const auto& values = Values();
  av::TXWriter writer(stream, kBufferSize);
  writer.WriteSignature();
  writer.WriteListBegin();
  std::size_t next = 0;
  for (int r = 0; r < kRecords; ++r) {
    writer.WriteListBegin();
    writer.WriteInteger(0);
    for (int f = 0; f < kFields; ++f) {
      writer.WriteBoolean(false);
      writer.WriteString(values[next]);
      if (++next == values.size()) next = 0;
    }
    writer.WriteListEnd();
  }
  writer.WriteListEnd();
  writer.Flush();
}

const std::string& Encoded() {
  static const std::string bytes = [] {
    av::MemoryStream stream;
    WriteRecords(stream);
    return stream.TakeBytes();
  }();
  return bytes;
}

void BM_WriteRecords(benchmark::State& state) {
  // Room for the whole output from the start, so that the rounds measure
  // the codec rather than the growth of the string.
  std::string bytes(Encoded().size(), '\0');
  for (auto _ : state) {
    av::MemoryStream stream(std::move(bytes));
    stream.SetSize(0);  // keeps the capacity of the previous round
    WriteRecords(stream);
    bytes = stream.TakeBytes();
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(Encoded().size()));
}
BENCHMARK(BM_WriteRecords)->Unit(benchmark::kMillisecond);

void BM_ReadRecords(benchmark::State& state) {
  av::MemoryStream stream(Encoded());
  std::string text;
  for (auto _ : state) {
    stream.SetPosition(0);
    av::TXReader reader(stream, kBufferSize);
    reader.ReadSignature();
    reader.ReadListBegin();
    std::size_t total = 0;
    while (!reader.EndOfList()) {
      reader.ReadListBegin();
      do {
        reader.ReadInteger();
        for (int f = 0; f < kFields; ++f) {
          if (!reader.ReadBoolean()) {
            reader.ReadStringInto(text);
            total += text.size();
          }
        }
      } while (!reader.EndOfList());
      reader.ReadListEnd();
    }
    reader.ReadListEnd();
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(Encoded().size()));
}
BENCHMARK(BM_ReadRecords)->Unit(benchmark::kMillisecond);

// What the scanners do with records they do not decode.
void BM_SkipRecords(benchmark::State& state) {
  av::MemoryStream stream(Encoded());
  for (auto _ : state) {
    stream.SetPosition(0);
    av::TXReader reader(stream, kBufferSize);
    reader.ReadSignature();
    reader.ReadListBegin();
    while (!reader.EndOfList()) reader.SkipValue();
    reader.ReadListEnd();
    benchmark::DoNotOptimize(reader.Position());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(Encoded().size()));
}
BENCHMARK(BM_SkipRecords)->Unit(benchmark::kMillisecond);

void BM_MemcpyBaseline(benchmark::State& state) {
  const std::string& source = Encoded();
  std::string target(source.size(), '\0');
  for (auto _ : state) {
    // In 16 KB pieces, like the codec's buffer.
    for (std::size_t at = 0; at < source.size(); at += kBufferSize) {
      const std::size_t n = std::min(kBufferSize, source.size() - at);
      std::memcpy(target.data() + at, source.data() + at, n);
    }
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(source.size()));
}
BENCHMARK(BM_MemcpyBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
