// make-catalog: writes a generated supplier catalog as a CSV file, for
// trying the programs on realistic data.
//   make-catalog FILE [RECORDS] [GROUPS] [FEATURED_EVERY]
// RECORDS defaults to 1000, GROUPS (numbered groups per category path) to
// 150, 0 for the plain paths; FEATURED_EVERY > 0 puts every that many records into the one
// category "Aktionsware".
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "catalog_generator.h"

namespace {

bool ParseCount(const char* text, unsigned long long& value) {
  char* end = nullptr;
  value = std::strtoull(text, &end, 10);
  return end != text && *end == '\0';
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 2 || argc > 5) {
    std::fprintf(stderr, "usage: make-catalog FILE [RECORDS] [GROUPS] [FEATURED_EVERY]\n");
    return 2;
  }
  av::bench::CatalogCsvOptions options;
  unsigned long long value = 0;
  if (argc > 2) {
    if (!ParseCount(argv[2], value)) return std::fprintf(stderr, "bad RECORDS\n"), 2;
    options.records = static_cast<std::size_t>(value);
  }
  if (argc > 3) {
    if (!ParseCount(argv[3], value) || value > 100000) {
      return std::fprintf(stderr, "bad GROUPS\n"), 2;
    }
    options.category_groups = static_cast<int>(value);
  }
  if (argc > 4) {
    if (!ParseCount(argv[4], value)) return std::fprintf(stderr, "bad FEATURED_EVERY\n"), 2;
    options.featured_every = static_cast<std::size_t>(value);
  }
  try {
    av::bench::WriteCatalogCsv(argv[1], options);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make-catalog: %s\n", error.what());
    return 1;
  }
  return 0;
}
