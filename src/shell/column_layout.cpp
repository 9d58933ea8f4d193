/*
 * Turns a grid's column layout into its text file and back, and fits a saved layout onto a
 * source's current fields. FormatColumnLayout writes the "Selected=" and "Column=" lines that
 * ParseColumnLayout reads. Save and Load add the file name derived from the settings key.
 * ArrangeColumns then merges a loaded layout with the field list.
 */
#include "shell/column_layout.h"

#include <charconv>

#include "common/code_page.h"
#include "common/file_naming.h"
#include "common/file_routines.h"
#include "platform/env.h"

namespace av {

namespace {

constexpr std::string_view kSelectedKey = "Selected=";
constexpr std::string_view kColumnKey = "Column=";

bool StartsWithNoCase(std::string_view line, std::string_view prefix) {
  // Lines shorter than the key cannot match; the key is compared ignoring case, so "column=" is
  // read too.
  return line.size() >= prefix.size() && AnsiSameText(line.substr(0, prefix.size()), prefix);
}

int ParseWidth(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number: "12px", "" or an out-of-range value all give 0, which later
  // means the default width.
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

}  // namespace

std::string GridSettingsKey(std::string_view source_name) {
  return std::string(kGridSettingsKeyPrefix) + std::string(source_name);
}

std::string ColumnLayoutFileName(std::string_view settings_key) {
  return MakeSafeFileName(settings_key, false) + std::string(kColumnLayoutExtension);
}

std::string FormatColumnLayout(const ColumnLayout& layout) {
  std::string text;
  // No line is written for an empty selection, so parsing the output yields an empty
  // selected_field again.
  if (!layout.selected_field.empty()) {
    text += kSelectedKey;
    text += layout.selected_field;
    text += "\r\n";
  }
  for (const ColumnLayoutEntry& column : layout.columns) {
    text += kColumnKey;
    text += std::to_string(column.width);
    text += column.visible ? ",1," : ",0,";
    text += column.field;
    text += "\r\n";
  }
  return text;
}

ColumnLayout ParseColumnLayout(std::string_view text) {
  ColumnLayout layout;
  for (const std::string& line : SplitLines(text)) {
    const std::string_view view(line);
    if (StartsWithNoCase(view, kSelectedKey)) {
      layout.selected_field = std::string(view.substr(kSelectedKey.size()));
      continue;
    }
    if (!StartsWithNoCase(view, kColumnKey)) continue;
    const std::string_view rest = view.substr(kColumnKey.size());
    // The width runs to the first comma and the flag to the second; the field is everything after,
    // so "80,1,A,B" gives width 80, visible, field "A,B".
    const std::size_t first = rest.find(',');
    if (first == std::string_view::npos) continue;
    const std::size_t second = rest.find(',', first + 1);
    if (second == std::string_view::npos) continue;
    ColumnLayoutEntry column;
    column.width = ParseWidth(rest.substr(0, first));
    column.visible = rest.substr(first + 1, second - first - 1) != "0";
    column.field = std::string(rest.substr(second + 1));
    // Lines without a field name are dropped rather than kept as nameless columns.
    if (!column.field.empty()) layout.columns.push_back(std::move(column));
  }
  return layout;
}

void SaveColumnLayout(const std::string& folder, std::string_view settings_key,
                      const ColumnLayout& layout) {
  SaveTextRetrying(FormatColumnLayout(layout), folder + ColumnLayoutFileName(settings_key));
}

std::optional<ColumnLayout> LoadColumnLayout(const std::string& folder,
                                             std::string_view settings_key) {
  const std::string file = folder + ColumnLayoutFileName(settings_key);
  // A missing file gives nullopt, unlike an existing empty file, which parses to an empty layout.
  if (!FileExists(file)) return std::nullopt;
  return ParseColumnLayout(platform::Env::Current().ReadFile(file));
}

std::vector<ColumnLayoutEntry> ArrangeColumns(const std::vector<std::string>& fields,
                                              const ColumnLayout& layout, int default_width) {
  std::vector<ColumnLayoutEntry> result;
  // A field once placed is skipped, so a layout naming one field twice places it only once.
  std::vector<bool> placed(fields.size(), false);
  for (const ColumnLayoutEntry& saved : layout.columns) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (placed[i] || !AnsiSameText(fields[i], saved.field)) continue;
      placed[i] = true;
      // A saved width of 0 or less, such as one ParseWidth could not read, becomes default_width.
      result.push_back({fields[i], saved.width > 0 ? saved.width : default_width, saved.visible});
      break;
    }
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // Fields the layout does not name follow in field order: fields A, B, C with saved C, A give
    // C, A, B.
    if (!placed[i]) result.push_back({fields[i], default_width, true});
  }
  return result;
}

}  // namespace av
