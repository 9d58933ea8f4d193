/*
 * Generates a repeatable catalog of hardware articles from a seed, either into a TVirtualDataSet
 * or as a CSV file. CatalogGenerator draws every value from one 64-bit linear congruential state,
 * so the same seed yields the same records in the same order. Next fills one record in the column
 * order of CatalogFields. FillCatalog defines those fields and appends generated records in bulk.
 * WriteCatalogCsv writes a header and the same records, optionally replacing or numbering the
 * group column, and returns the byte count. The word lists are converted from UTF-8 to
 * Windows-1252 once, on first use.
 */
#include "catalog_generator.h"

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "common/code_page.h"
#include "engine/virtual_dataset.h"

namespace av::bench {
namespace {

// Word lists in UTF-8 source form; converted to Windows-1252 once.
const char* const kNounsUtf8[] = {"Sechskantschraube",
                                  "Zylinderschraube",
                                  "Senkschraube",
                                  "Mutter",
                                  "Unterlegscheibe",
                                  "Dübel",
                                  "Kabelbinder",
                                  "Mantelleitung",
                                  "Installationsrohr",
                                  "Abzweigdose",
                                  "Steckdose",
                                  "Schalter",
                                  "Kupferrohr",
                                  "Pressfitting",
                                  "Winkel",
                                  "Muffe",
                                  "Kugelhahn",
                                  "Rohrschelle",
                                  "Silikon",
                                  "Schlauchschelle",
                                  "Gewindestange",
                                  "Flachstahl",
                                  "Türband",
                                  "Zange",
                                  "Schraubendreher",
                                  "Bohrer",
                                  "Trennscheibe",
                                  "Schleifpapier",
                                  "Handschuh",
                                  "Klebeband"};
const char* const kMaterialsUtf8[] = {
    "Stahl verzinkt", "Edelstahl A2",  "Edelstahl A4", "Messing",       "Kupfer",  "Kunststoff",
    "Aluminium",      "Stahl schwarz", "PVC grau",     "Polyamid weiß", "Rotguss", "Gusseisen"};
const char* const kAdjectivesUtf8[] = {"hochwertig",       "korrosionsbeständig",
                                       "für Außenbereich", "UV-beständig",
                                       "halogenfrei",      "selbstschneidend",
                                       "mit Flansch",      "nach DIN",
                                       "geprüft",          "für Trockenbau",
                                       "schwer",           "leicht",
                                       "flexibel",         "wärmebeständig bis 120 °C",
                                       "säurefest"};
const char* const kUnitsUtf8[] = {"Stück", "m", "kg", "Pak", "Rolle", "Karton", "l", "Satz"};
const char* const kCategoriesUtf8[] = {"Befestigungstechnik/Schrauben/Sechskant",
                                       "Befestigungstechnik/Schrauben/Zylinder",
                                       "Befestigungstechnik/Dübel",
                                       "Elektro/Leitungen/NYM",
                                       "Elektro/Schalter und Steckdosen",
                                       "Elektro/Installationsmaterial",
                                       "Sanitär/Rohre/Kupfer",
                                       "Sanitär/Fittings/Press",
                                       "Sanitär/Armaturen",
                                       "Werkzeug/Handwerkzeug",
                                       "Werkzeug/Zubehör/Bohrer",
                                       "Arbeitsschutz/Handschuhe",
                                       "Chemie/Dichtstoffe",
                                       "Baubeschläge/Bänder"};
const char* const kMakersUtf8[] = {"Würth",   "Fischer", "Hager",          "Gira",          "Viega",
                                   "Geberit", "Knipex",  "Wera",           "Bosch",         "Tesa",
                                   "Hilti",   "Spax",    "Müller & Söhne", "Obo Bettermann"};
const char* const kSentencesUtf8[] = {
    "Geeignet für den Einsatz im Innen- und Außenbereich.",
    "Lieferung erfolgt in der handelsüblichen Verpackungseinheit.",
    "Die Maße entsprechen der gültigen Norm.",
    "Bitte beachten Sie die Montagehinweise des Herstellers.",
    "Oberfläche galvanisch verzinkt und blau passiviert.",
    "Für Holz, Beton und Mauerwerk.",
    "Temperaturbereich von -40 bis +80 Grad.",
    "Artikel ist RoHS-konform und frei von Schwermetallen.",
    "Passend zu allen gängigen Systemen.",
    "Hohe Auszugswerte durch optimierte Gewindegeometrie.",
    "Verarbeitung ohne Spezialwerkzeug möglich.",
    "Zugelassen nach aktuellen Richtlinien."};

// N is deduced from the array, so each list converts without a size given; the order is kept,
// which the drawn indices rely on.
template <std::size_t N>
std::vector<std::string> Ansi(const char* const (&utf8)[N]) {
  std::vector<std::string> out;
  for (const char* s : utf8) out.push_back(Utf8ToAnsi(s));
  return out;
}

// Each list converted once; Next picks from them with Below bounded by their sizes.
struct Words {
  std::vector<std::string> nouns = Ansi(kNounsUtf8);
  std::vector<std::string> materials = Ansi(kMaterialsUtf8);
  std::vector<std::string> adjectives = Ansi(kAdjectivesUtf8);
  std::vector<std::string> units = Ansi(kUnitsUtf8);
  std::vector<std::string> categories = Ansi(kCategoriesUtf8);
  std::vector<std::string> makers = Ansi(kMakersUtf8);
  std::vector<std::string> sentences = Ansi(kSentencesUtf8);
};

// Built on the first call, then shared by every generator.
const Words& GetWords() {
  static const Words words;
  return words;
}

// Appends value in decimal, padded with leading zeros to at least digits characters: (7, 3) gives
// "007", (1234, 3) gives "1234". A uint32 has at most 10 digits, so the 16-byte buffer suffices.
void AppendNumber(std::string& out, std::uint32_t value, int digits = 0) {
  char buffer[16];
  int n = 0;
  do {
    buffer[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0 || n < digits);
  while (n > 0) out.push_back(buffer[--n]);
}

}  // namespace

// The order here is the order of Next's out indices, of FillCatalog's field definitions and of the
// CSV header. Langtext's 400 matches the longest long text Next builds.
const std::array<CatalogField, kCatalogFieldCount>& CatalogFields() {
  static const std::array<CatalogField, kCatalogFieldCount> fields = {{
      {"Artikelnummer", 100},
      {"EAN", 100},
      {"Kurztext1", 100},
      {"Kurztext2", 100},
      {"Langtext", 400},
      {"Einheit", 100},
      {"Preis", 100},
      {"Preiseinheit", 100},
      {"Warengruppe", 100},
      {"Hersteller", 100},
      {"Lieferant", 100},
      {"Matchcode", 100},
  }};
  return fields;
}

CatalogGenerator::CatalogGenerator(std::uint64_t seed) : state_(seed) {}

// Advances the state one step and returns its upper 31 bits modulo n, a value in [0, n).
std::uint32_t CatalogGenerator::Below(std::uint32_t n) {
  state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
  return static_cast<std::uint32_t>(state_ >> 33) % n;
}

// Every value comes from Below in a fixed order; adding, removing or reordering a draw changes
// every later record for the same seed.
void CatalogGenerator::Next(std::array<std::string, kCatalogFieldCount>& out) {
  const Words& w = GetWords();
  // Cleared because several fields are built by appending.
  for (std::string& s : out) s.clear();
  ++counter_;
  const std::string& noun = w.nouns[Below(static_cast<std::uint32_t>(w.nouns.size()))];
  const std::string& material = w.materials[Below(static_cast<std::uint32_t>(w.materials.size()))];
  // d is 3 to 22 and l is 5 to 300 in steps of 5; both feed the short text and the match code.
  const std::uint32_t d = 3 + Below(20);
  const std::uint32_t l = 5 * (1 + Below(60));

  // Article number: a supplier prefix, a running number and a variant.
  out[0] = std::string(1, static_cast<char>('A' + Below(26)));
  // A letter, five digits from 10000 to 99999, "-" and the counter's last three digits: counter 7
  // gives e.g. "K12345-007".
  AppendNumber(out[0], 10000 + Below(90000));
  out[0] += '-';
  AppendNumber(out[0], static_cast<std::uint32_t>(counter_ % 1000), 3);
  // EAN-13 with its check digit.
  std::string ean = "40";
  // Six plus four zero-padded digits after "40" give the 12 digits the check sum reads.
  AppendNumber(ean, Below(1000000), 6);
  AppendNumber(ean, Below(10000), 4);
  int sum = 0;
  // Digits at even positions weigh 1, odd ones 3.
  for (std::size_t i = 0; i < 12; ++i) sum += (ean[i] - '0') * (i % 2 == 0 ? 1 : 3);
  // The digit that rounds the sum up to a multiple of ten: sum 57 gives 3; sum 60 gives (10 - 0) %
  // 10 = 0.
  ean.push_back(static_cast<char>('0' + (10 - sum % 10) % 10));
  out[1] = ean;
  // Short texts.
  out[2] = noun + " M";
  // E.g. "Mutter M8x40" for d = 8, l = 40.
  AppendNumber(out[2], d);
  out[2] += 'x';
  AppendNumber(out[2], l);
  out[3] = material + ", " + w.adjectives[Below(static_cast<std::uint32_t>(w.adjectives.size()))];
  // Long text: sentences until 100 to 400 characters.
  const std::size_t target = 100 + Below(301);
  out[4] = out[2] + " aus " + material + ".";
  while (out[4].size() < target) {
    out[4] += ' ';
    out[4] += w.sentences[Below(static_cast<std::uint32_t>(w.sentences.size()))];
  }
  // The loop ends at or past the target, so this only shortens, cutting the last sentence wherever
  // the target falls.
  out[4].resize(target);
  out[5] = w.units[Below(static_cast<std::uint32_t>(w.units.size()))];
  // A price such as "1234,05": 0 to 1999, a comma and two zero-padded digits.
  AppendNumber(out[6], Below(2000));
  out[6] += ',';
  AppendNumber(out[6], Below(100), 2);
  static const char* const kPriceUnits[] = {"1", "10", "100", "1000"};
  out[7] = kPriceUnits[Below(4)];
  out[8] = w.categories[Below(static_cast<std::uint32_t>(w.categories.size()))];
  out[9] = w.makers[Below(static_cast<std::uint32_t>(w.makers.size()))];
  out[10] = "Lieferant ";
  // "Lieferant 100" to "Lieferant 139".
  AppendNumber(out[10], 100 + Below(40));
  // At most the first eight characters of the noun, upper-cased, then d, "X" and l: "MUTTER8X40"
  // for the example above; a shorter noun is taken whole.
  out[11] = AnsiUpperCase(noun.substr(0, 8));
  AppendNumber(out[11], d);
  out[11] += 'X';
  AppendNumber(out[11], l);
}

// Defines one string field per entry of CatalogFields, opens the dataset and reserves room for all
// records. Views are disabled for the bulk append and enabled again afterwards, and the dataset is
// left on its first record.
void FillCatalog(TVirtualDataSet& dataset, std::size_t records, std::uint64_t seed) {
  for (const CatalogField& f : CatalogFields()) {
    dataset.AddFieldDef(f.name, FieldType::kString, f.size);
  }
  dataset.Open();
  dataset.SetRecordCapacity(static_cast<std::int64_t>(records));
  CatalogGenerator generator(seed);
  std::array<std::string, kCatalogFieldCount> values;
  std::array<std::string_view, kCatalogFieldCount> views;
  dataset.DisableViews();
  for (std::size_t r = 0; r < records; ++r) {
    generator.Next(values);
    // Field i of the dataset is column i of CatalogFields, so each value is normalized for its own
    // field.
    for (int i = 0; i < kCatalogFieldCount; ++i) views[i] = dataset.NormalizeStored(i, values[i]);
    dataset.AppendStoredRecord(views);
  }
  dataset.EnableViews();
  dataset.First();
}

namespace {

// The columns a supplier quotes: the texts.
constexpr bool kQuotedColumn[kCatalogFieldCount] = {false, false, true, true, true,  false,
                                                    false, false, true, true, false, false};

// Converts to UTF-8 first when asked, then quotes if the column calls for it or the value holds
// the separator or a quote; inner quotes are doubled, so 12"x becomes "12""x".
void AppendCsvValue(std::string& line, const std::string& ansi, bool quote, bool utf8,
                    char separator) {
  const std::string value = utf8 ? AnsiToUtf8(ansi) : ansi;
  quote =
      quote || value.find(separator) != std::string::npos || value.find('"') != std::string::npos;
  if (!quote) {
    line += value;
    return;
  }
  line += '"';
  for (char c : value) {
    if (c == '"') line += '"';
    line += c;
  }
  line += '"';
}

}  // namespace

// Throws std::runtime_error when the file cannot be created or written. Lines end in CR LF, and
// the header's field names are written unquoted and unconverted.
std::uint64_t WriteCatalogCsv(const std::string& path, const CatalogCsvOptions& options) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                       &std::fclose);
  if (!file) throw std::runtime_error("cannot create " + path);
  std::string line;
  std::uint64_t written = 0;
  // Ends, writes and counts one line, then empties it for the next; a short write throws.
  auto put = [&] {
    line += "\r\n";
    if (std::fwrite(line.data(), 1, line.size(), file.get()) != line.size()) {
      throw std::runtime_error("cannot write " + path);
    }
    written += line.size();
    line.clear();
  };
  for (int i = 0; i < kCatalogFieldCount; ++i) {
    if (i > 0) line += options.separator;
    line += CatalogFields()[static_cast<std::size_t>(i)].name;
  }
  put();

  CatalogGenerator generator(options.seed);
  // The groups come from a sequence of their own, so the records are those
  // of FillCatalog with the same seed.
  std::uint64_t group_state = options.seed ^ 0x9E3779B97F4A7C15ull;
  // With category_groups at zero or below the group column keeps its generated value; groups is
  // then 1 and is not used.
  const bool numbered = options.category_groups > 0;
  const auto groups = static_cast<std::uint32_t>(numbered ? options.category_groups : 1);
  std::array<std::string, kCatalogFieldCount> values;
  for (std::size_t r = 0; r < options.records; ++r) {
    generator.Next(values);
    // Advanced for every record, featured or not, so a record's group number does not depend on
    // featured_every.
    group_state = group_state * 6364136223846793005ull + 1442695040888963407ull;
    // Records 0, n, 2n and so on get kFeaturedCategory, counting from the first record.
    if (options.featured_every > 0 && r % options.featured_every == 0) {
      values[8] = kFeaturedCategory;
    } else if (numbered) {
      values[8] += ' ';
      // With category_groups 5, "Sanitär/Armaturen" becomes e.g. "Sanitär/Armaturen 3", the suffix
      // being 1 to 5.
      AppendNumber(values[8], 1 + static_cast<std::uint32_t>(group_state >> 33) % groups);
    }
    for (int i = 0; i < kCatalogFieldCount; ++i) {
      if (i > 0) line += options.separator;
      AppendCsvValue(line, values[static_cast<std::size_t>(i)], kQuotedColumn[i], options.utf8,
                     options.separator);
    }
    put();
  }
  // Released so the unique_ptr does not close the file a second time, and closed here so that a
  // failure to flush buffered data is reported.
  if (std::fclose(file.release()) != 0) throw std::runtime_error("cannot write " + path);
  return written;
}

}  // namespace av::bench
