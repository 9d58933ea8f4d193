// Shared by the spreadsheet fuzz targets: a sink that looks at every cell,
// tight bounds so that one input cannot exhaust the fuzzer's memory, and a
// scratch file for the readers that open a path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/env.h"
#include "sources/sheets/sheet_reader.h"

namespace av::fuzz {

struct CountingSink : SheetSink {
  std::size_t bytes = 0;
  void OnColumns(std::vector<std::string>& titles) override {
    for (const auto& title : titles) bytes += title.size();
  }
  void OnRow(const std::vector<std::string>& cells) override {
    for (const auto& cell : cells) bytes += cell.size();
  }
};

inline SheetReadOptions FuzzOptions() {
  SheetReadOptions options;
  options.max_unpacked_bytes = 64 * 1024 * 1024;
  options.max_cells = 1'000'000;
  return options;
}

// The input written to one file per process, named with `extension`.
inline std::string WriteInput(const std::uint8_t* data, std::size_t size,
                              const std::string& extension) {
  auto& env = platform::Env::Current();
  static const std::string path = env.TempFolder() + "sheet_fuzz_" + env.UniqueSuffix() + extension;
  auto file = env.NewWritableFile(path);
  file->Append(std::string_view(reinterpret_cast<const char*>(data), size));
  file->Close();
  return path;
}

}  // namespace av::fuzz
