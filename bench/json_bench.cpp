// The article document of a large send: 1000 articles built member by member
// the way the article transfer builds them (SetTextMember on each part, the
// order's flags, the root's description), generated as text; and that text
// parsed back. Building and generating should stay well under 5 ms.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "hostlink/ov_json_list.h"
#include "hostlink/ov_json_text.h"

namespace {

// Each document gets this many parts, so the build time, the generated text's size and the parse
// time all grow with it.
constexpr int kArticles = 1000;

const char* const kUnits[] = {"Stk", "m", "kg", "Pck", "VE"};
// Nine entries, matched by the i % 9 in LongText and BuildDocument, so a change to the count needs
// both moduli changed too; several entries hold escaped bytes above 0x7F, so the generator and
// parser also meet non-ASCII input.
const char* const kWords[] = {"Kabel NYM-J 3x1,5",  "Muffe 1/2\"",     "Rohrbogen 90\xB0",
                              "Schraube M8x40",     "Stromz\xE4hler",  "Abzweigdose AP",
                              "Fl\xFCssigkeit 5 l", "Winkel verzinkt", "Ma\xDF 20 mm"};

std::string LongText(int i) {
  std::string text = "Lieferung frei Baustelle, Preis in \x80 netto. ";
  text += kWords[i % 9];
  // The literal is split after the "\xDF" escape because a hex escape takes every following hex
  // digit, and the "e" of the next word would otherwise become part of it.
  text +=
      " f\xFCr den Innen- und Au\xDF"
      "enbereich, geeignet f\xFCr Feuchtr\xE4ume; Verpackungseinheit siehe Katalog.";
  return text;
}

// The document as the transfer builds it.
std::unique_ptr<av::TOVJSON> BuildDocument() {
  auto root = std::make_unique<av::TOVJSON>();
  auto orders = std::make_unique<av::TOVSONList>();
  auto order = std::make_unique<av::TOVJSON>();
  auto parts = std::make_unique<av::TOVSONList>();
  auto addresses = std::make_unique<av::TOVSONList>();
  addresses->Append(std::make_unique<av::TOVJSON>());
  // These references are taken before the unique_ptrs are moved into their owners. The flag calls
  // and the loop below reach the order and the part list through them, so they are only valid
  // while root owns those objects.
  av::TOVSONList& parts_ref = *parts;
  av::TOVJSON& order_ref = *order;
  av::AddMember(order_ref, "Parts", std::move(parts));
  av::AddMember(order_ref, "Adress", std::move(addresses));
  orders->Append(std::move(order));
  av::AddMember(*root, "Order", std::move(orders));
  root->SetTextMember("Description", "TCSVRequest");
  order_ref.SetBooleanMember("NettoPrices", true);
  order_ref.SetBooleanMember("TaxImport", false);
  order_ref.SetBooleanMember("UpdateParts", false);
  order_ref.SetBooleanMember("AppendMode", true);

  // Part i = 12 gets unit kUnits[2] "kg", Description1 kWords[3] followed by " 12", number
  // "DN4711012" and price "12,22". The decimals run from 10 to 99, so the price always has two
  // digits after the comma.
  for (int i = 0; i < kArticles; ++i) {
    auto part = std::make_unique<av::TOVJSON>();
    part->SetTextMember("Unit", kUnits[i % 5]);
    part->SetTextMember("Quantity", "1");
    part->SetTextMember("Description1", kWords[i % 9] + std::string(" ") + std::to_string(i));
    part->SetTextMember("Number", "DN" + std::to_string(4711000 + i));
    part->SetTextMember("LongText", LongText(i));
    part->SetTextMember("Price", std::to_string(i % 500) + "," + std::to_string(10 + i % 90));
    av::ListAppend(parts_ref, std::move(part));
  }
  return root;
}

void BM_BuildAndGenerate(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto document = BuildDocument();
    const std::string text = av::TOVJSONText::GenerateText(document.get());
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  // Only the last iteration's text size is kept; every build produces the same document, so any
  // iteration would give the same count.
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_BuildAndGenerate)->Unit(benchmark::kMillisecond);

void BM_Generate(benchmark::State& state) {
  // The document is built once, outside the timed loop, so only the text generation is measured.
  const auto document = BuildDocument();
  for (auto _ : state) {
    const std::string text = av::TOVJSONText::GenerateText(document.get());
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_Generate)->Unit(benchmark::kMillisecond);

void BM_Parse(benchmark::State& state) {
  const auto document = BuildDocument();
  const std::string text = av::TOVJSONText::GenerateText(document.get());
  for (auto _ : state) {
    auto parsed = av::TOVJSONText::ParseText(text);
    if (!parsed) state.SkipWithError("the document does not parse");
    benchmark::DoNotOptimize(parsed.get());
  }
  // Bytes are iterations times the text length, so the report shows parsing throughput.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);

}  // namespace
