// Builds tiny workbooks for the reader tests: a zip archive written with
// libzip from named XML texts, and a sink that keeps what a reader delivers.
#pragma once

#include <zip.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "sources/sheets/sheet_reader.h"

namespace av::test {

// Writes `entries` (name -> bytes) as a deflated zip file at `path`.
inline void WriteZip(const std::string& path, const std::map<std::string, std::string>& entries) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) throw std::runtime_error("zip_open failed");
  for (const auto& [name, bytes] : entries) {
    zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    if (source == nullptr || zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE) < 0) {
      zip_source_free(source);
      zip_discard(archive);
      throw std::runtime_error("zip_file_add failed");
    }
  }
  if (zip_close(archive) != 0) throw std::runtime_error("zip_close failed");
}

struct CollectingSink : SheetSink {
  std::vector<std::string> titles;
  std::vector<std::vector<std::string>> rows;
  void OnColumns(std::vector<std::string>& columns) override { titles = columns; }
  void OnRow(const std::vector<std::string>& cells) override { rows.push_back(cells); }
};

}  // namespace av::test
