// The CSV rows of article mode: one line per article of an ArticleCatalog,
// in the catalog's order, with the long text and images merged, the texts
// finished and the goods-group and discount files looked up.
//
// WriteRows runs on the converting thread and, for big catalogs, on helper
// threads of its own that it joins before it returns; everything it reads is
// shared read-only. A RowWriter belongs to one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "sources/datanorm/datanorm_catalog.h"
#include "sources/datanorm/datanorm_text.h"

namespace av::datanorm {

// An entry of a .RAB (R records) or .WRG (S records) file.
struct GroupEntry {
  std::string key;
  std::string text;
  bool price_routine = false;  // R record
  std::int64_t kind = 0;
  double value = 0;
};

// The entries of a side file, sorted by key (ordinal; equal keys in file
// order). Lines of other records give entries with an empty key.
class GroupTable {
 public:
  GroupTable(std::string_view bytes, bool oem);
  // The first entry with key, or null.
  const GroupEntry* Find(std::string_view key) const;

 private:
  std::vector<GroupEntry> entries_;
};

struct RowOptions {
  bool format_long_text = true;
  bool clean_short_texts = true;
  bool clean_long_text = true;
  bool price_per_unit = true;
};

// What the rows are made of.
struct RowSources {
  const FileText& text;
  const ArticleCatalog& catalog;
  bool version5;
  RowOptions options;
  const GroupTable& rab;
  const GroupTable& wrg;
};

// Appends rows; its scratch buffers live as long as it does, so a row
// allocates next to nothing.
class RowWriter {
 public:
  explicit RowWriter(const RowSources& sources) : s_(sources) {}

  // The row of the article at rank of the catalog's order.
  void Write(std::size_t rank, std::string& out);

 private:
  void BuildLongText(std::uint32_t article);
  void BuildImages(std::uint32_t article);
  std::string_view Cleaned(std::string_view text, std::string& scratch) const;

  const RowSources& s_;
  Fields a_, b_, t_;
  std::string a_line_, b_line_, short2_, match_, text_value_;
  std::string text_lines_, long_text_, finished_, images_, image_line_;
  std::vector<std::pair<std::string_view, std::size_t>> pieces_;
  std::vector<std::string_view> lines_;
};

// Output is handed on in blocks of about this size: big enough for few
// system calls, small enough to stay in the cache.
inline constexpr std::size_t kOutputBlock = std::size_t{1} << 20;

// Appends the rows of all articles to out. With a flush callback, out is
// handed to it (which empties it) whenever it holds a block.
void WriteRows(const RowSources& sources, std::string& out,
               const std::function<void(std::string&)>& flush);

}  // namespace av::datanorm
