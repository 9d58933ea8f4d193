// The import's tokenizer over a realistic supplier file of 100000 lines:
// cutting the text into lines, each line into fields (keeping spaces) and
// deciding each value between UTF-8 and Windows-1252. Baselines: one plain
// pass over the same bytes (counting the separators, and finding the line
// ends with memchr), so the tokenizer's cost can be quoted as a multiple of
// merely reading the text once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/code_page.h"
#include "engine/csv_detect.h"
#include "engine/string_list_ex.h"
#include "engine/text_lines.h"

namespace {

constexpr int kLines = 100000;

// A small fixed generator so that every run and every library tokenizes the
// same text (the distributions of <random> differ between standard libraries).
class Lcg {
 public:
  std::uint32_t Next() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::uint32_t>(state_ >> 33);
  }
  std::uint32_t Below(std::uint32_t n) { return Next() % n; }

 private:
  std::uint64_t state_ = 0xC5F;
};

// A word list written in UTF-8; each line uses it either as it is (a UTF-8
// export) or converted to Windows-1252, as real supplier files mix both.
const char* const kWords[] = {"Schraube",   "Mutter",    "Dübel", "Ölfilter",    "Großpackung",
                              "Kabel",      "Steckdose", "weiß",  "grün",        "Außenbereich",
                              "verzinkt",   "Edelstahl", "für",   "Länge",       "Stück",
                              "Gehäuse",    "Zubehör",   "Maße",  "Befestigung", "Anschluss",
                              "hochwertig", "geprüft",   "nach",  "DIN",         "ISO",
                              "mit",        "und",       "ohne",  "Qualität",    "Oberfläche"};
const char* const kUnits[] = {"Stk", "m", "kg", "Pak", "VE", "l"};
const char* const kMakers[] = {"Würth", "Fischer", "Hager", "Gira", "Bosch", "Müller & Söhne"};

std::string Words(Lcg& rng, bool utf8, std::size_t min_length, std::size_t max_length) {
  const std::size_t target =
      min_length + rng.Below(static_cast<std::uint32_t>(max_length - min_length + 1));
  std::string text;
  while (text.size() < target) {
    if (!text.empty()) text += ' ';
    text += kWords[rng.Below(std::size(kWords))];
  }
  text.resize(target);
  return utf8 ? text : av::Utf8ToAnsi(text);
}

std::string Quoted(std::string_view value) {
  std::string out = "\"";
  for (const char c : value) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

std::string Price(Lcg& rng) {
  const std::uint32_t cents = rng.Below(500000);
  std::string text = std::to_string(cents / 100) + ",";
  if (cents % 100 < 10) text += '0';
  return text + std::to_string(cents % 100);
}

const std::string& SupplierText() {
  static const std::string text = [] {
    Lcg rng;
    std::string out =
        "Artikelnummer;EAN;Kurztext;Langtext;Preis;Einheit;Warengruppe;Hersteller;"
        "Herstellernummer;Gewicht;VPE;Rabattgruppe\r\n";
    for (int i = 0; i < kLines; ++i) {
      const bool utf8 = rng.Below(2) == 0;
      std::string short_text = Words(rng, utf8, 15, 40);
      if (rng.Below(5) == 0) short_text += " 1/2\" Zoll";  // a quote inside: needs quoting
      std::string long_text = Words(rng, utf8, 100, 400);
      const std::string maker =
          utf8 ? kMakers[rng.Below(6)] : av::Utf8ToAnsi(kMakers[rng.Below(6)]);
      const std::string fields[] = {
          std::to_string(100000 + rng.Below(900000)),
          std::to_string(4000000000000ull + rng.Below(1000000000)),
          short_text.find('"') != std::string::npos ? Quoted(short_text) : short_text,
          rng.Below(3) == 0 ? Quoted(long_text) : long_text,
          Price(rng),
          kUnits[rng.Below(6)],
          "WG" + std::to_string(rng.Below(400)),
          maker,
          "H-" + std::to_string(rng.Below(1000000)),
          std::to_string(rng.Below(5000)) + "," + std::to_string(rng.Below(10)),
          std::to_string(1 + rng.Below(100)),
          rng.Below(4) == 0 ? std::string() : "R" + std::to_string(rng.Below(20))};
      for (std::size_t f = 0; f < std::size(fields); ++f) {
        if (f > 0) out += ';';
        out += fields[f];
      }
      out += "\r\n";
    }
    return out;
  }();
  return text;
}

void BM_BaselineCountSeparators(benchmark::State& state) {
  const std::string& text = SupplierText();
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::count(text.begin(), text.end(), ';'));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_BaselineCountSeparators)->Unit(benchmark::kMillisecond);

void BM_BaselineMemchrLineEnds(benchmark::State& state) {
  const std::string& text = SupplierText();
  for (auto _ : state) {
    std::size_t lines = 0;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (const void* hit = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
      ++lines;
      p = static_cast<const char*>(hit) + 1;
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_BaselineMemchrLineEnds)->Unit(benchmark::kMillisecond);

void BM_SplitTextLines(benchmark::State& state) {
  const std::string& text = SupplierText();
  std::vector<std::string_view> lines;
  for (auto _ : state) {
    av::SplitTextLines(text, lines);
    benchmark::DoNotOptimize(lines.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_SplitTextLines)->Unit(benchmark::kMillisecond);

void BM_SplitFieldsKeepSpaces(benchmark::State& state) {
  const std::string& text = SupplierText();
  std::vector<std::string_view> lines;
  av::SplitTextLines(text, lines);
  av::TStringListEx fields;
  fields.SetDelimiter(';');
  for (auto _ : state) {
    std::size_t count = 0;
    for (const std::string_view line : lines) {
      fields.SetDelimitedTextKeepSpaces(line);
      count += fields.size();
    }
    benchmark::DoNotOptimize(count);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_SplitFieldsKeepSpaces)->Unit(benchmark::kMillisecond);

// What the import does with the text before storing values: lines, fields,
// and the decoding of every value.
void BM_TokenizeAndDecode(benchmark::State& state) {
  const std::string& text = SupplierText();
  std::vector<std::string_view> lines;
  av::TStringListEx fields;
  fields.SetDelimiter(av::DetectSeparator(text.substr(0, text.find('\r'))));
  for (auto _ : state) {
    av::SplitTextLines(text, lines);
    std::size_t bytes = 0;
    for (const std::string_view line : lines) {
      fields.SetDelimitedTextKeepSpaces(line);
      for (const std::string& value : fields) bytes += av::DecodeUtf8OrKeep(value).size();
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_TokenizeAndDecode)->Unit(benchmark::kMillisecond);

// The same, decoding into one reused string instead of a new one per value.
void BM_TokenizeAndDecodeInto(benchmark::State& state) {
  const std::string& text = SupplierText();
  std::vector<std::string_view> lines;
  av::TStringListEx fields;
  fields.SetDelimiter(av::DetectSeparator(text.substr(0, text.find('\r'))));
  std::string decoded;
  for (auto _ : state) {
    av::SplitTextLines(text, lines);
    std::size_t bytes = 0;
    for (const std::string_view line : lines) {
      fields.SetDelimitedTextKeepSpaces(line);
      for (const std::string& value : fields) {
        av::DecodeUtf8OrKeep(value, decoded);
        bytes += decoded.size();
      }
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_TokenizeAndDecodeInto)->Unit(benchmark::kMillisecond);

}  // namespace
