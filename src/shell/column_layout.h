// The article grid's saved column layout: for one source, the order of the
// columns, their widths, which of them are hidden and the selected column.
// It is kept in the source folder, in a file named after the grid's
// settings key ("CSVResponse." + source name), so it goes with the source
// and is removed with it. Format: docs/formats.md, "Grid column layout".
//
// Pure apart from Load/Save (which use the retrying file routines); main
// thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace av {

inline constexpr std::string_view kGridSettingsKeyPrefix = "CSVResponse.";
inline constexpr std::string_view kColumnLayoutExtension = ".columns";

struct ColumnLayoutEntry {
  std::string field;
  int width = 0;  // pixels
  bool visible = true;
  bool operator==(const ColumnLayoutEntry&) const = default;
};

struct ColumnLayout {
  // In the order shown, left to right.
  std::vector<ColumnLayoutEntry> columns;
  std::string selected_field;
  bool operator==(const ColumnLayout&) const = default;
};

// "CSVResponse." + source name.
std::string GridSettingsKey(std::string_view source_name);
// The file of a settings key: the key made a safe file name, + ".columns".
std::string ColumnLayoutFileName(std::string_view settings_key);

// "Selected=" line (when a column is selected), then one "Column=width,
// visible,field" line per column; every line ended by CR LF.
std::string FormatColumnLayout(const ColumnLayout& layout);
// Lines it does not understand are skipped; a bad width reads as 0 (the
// grid's default), a visible flag other than "0" as visible.
ColumnLayout ParseColumnLayout(std::string_view text);

void SaveColumnLayout(const std::string& folder, std::string_view settings_key,
                      const ColumnLayout& layout);
// Nothing when the file is missing.
std::optional<ColumnLayout> LoadColumnLayout(const std::string& folder,
                                             std::string_view settings_key);

// The columns for fields (in field order) under a saved layout: the saved
// columns whose field still exists (names compared ignoring case), in the
// saved order, then the remaining fields in field order, visible, with
// default_width. Saved widths of 0 or less become default_width.
std::vector<ColumnLayoutEntry> ArrangeColumns(const std::vector<std::string>& fields,
                                              const ColumnLayout& layout, int default_width);

}  // namespace av
