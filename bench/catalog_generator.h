// A seeded generator of supplier catalogs for benchmarks: records of 12 text
// fields with German article data as an import produces them (article
// number, EAN, two short texts, a long text of 100 to 400 characters, unit,
// price, price unit, category path, manufacturer, supplier, match code).
// About a third of the records carry umlauts, so their texts are stored as
// UTF-8 in record files. The same seed gives the same catalog on every
// machine and standard library. One thread per generator.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace av {
class TVirtualDataSet;
}

namespace av::bench {

inline constexpr int kCatalogFieldCount = 12;

struct CatalogField {
  const char* name;
  int size;  // characters, as the import sizes text columns
};

// Names and sizes of the 12 fields, in field order.
const std::array<CatalogField, kCatalogFieldCount>& CatalogFields();

// Index of the first short text, the usual sort column of the grid.
inline constexpr int kShortTextField = 2;

class CatalogGenerator {
 public:
  explicit CatalogGenerator(std::uint64_t seed = 0x5EEDCA7A10Full);

  // The next record's 12 values (Windows-1252), overwriting `out` and reusing
  // its capacity.
  void Next(std::array<std::string, kCatalogFieldCount>& out);

 private:
  std::uint32_t Below(std::uint32_t n);

  std::uint64_t state_;
  std::uint64_t counter_ = 0;
};

// Defines the catalog fields on a closed dataset, opens it and appends
// `records` generated records.
void FillCatalog(TVirtualDataSet& dataset, std::size_t records,
                 std::uint64_t seed = 0x5EEDCA7A10Full);

// A supplier CSV file of generated records, as the import reads them.
// The category of CatalogCsvOptions::featured_every.
inline constexpr const char* kFeaturedCategory = "Aktionsware";

struct CatalogCsvOptions {
  std::size_t records = 1000;
  std::uint64_t seed = 0x5EEDCA7A10Full;
  // Each of the generator's category paths is split into this many numbered
  // groups ("Sanitär/Armaturen 17"), so that the file has about 14 x groups
  // categories, as large supplier files do; 0 keeps the 14 paths as they are.
  int category_groups = 150;
  // Every this many records (from the first on) go to the one category
  // kFeaturedCategory instead of their own, making a category as large as
  // records / featured_every; 0 makes none.
  std::size_t featured_every = 0;
  // Texts as UTF-8 (true) or Windows-1252.
  bool utf8 = true;
  char separator = ';';
};

// Writes the header line (the field names) and one line per record, lines
// ended by CR LF; text columns are quoted, quotes doubled, other values
// quoted only when they hold the separator or a quote. path is in the
// system's encoding. Answers the bytes written; throws std::runtime_error
// when the file cannot be written.
std::uint64_t WriteCatalogCsv(const std::string& path, const CatalogCsvOptions& options);

}  // namespace av::bench
