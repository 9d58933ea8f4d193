/*
 * Fills a FieldAssignment from a TCSVSetup, changes its role lists on drops and deletes, and
 * writes it back into a setup when the window closes. FillAssignment copies the column names,
 * keeps the category name only when it is one of those columns, and splits every other role's
 * stored comma text into its list. DropEntry and RemoveRoleEntry edit only the lists.
 * TakeAssignment turns the category list into one comma-joined name, finds that column's index,
 * and stores the other roles through QuotedNames.
 */
#include "sources/field_assignment.h"

#include <algorithm>

#include "common/number_format.h"
#include "common/paths.h"
#include "engine/string_list_ex.h"

namespace av {

// Indexed by role number. Role 0 is handled apart from the table's field pointer in both
// directions, so the loops below start at role 1. Roles 0, 7 and 8 are marked single.
const std::array<RoleInfo, kRoleCount> kRoles = {{
    {"Feld Category <FONT color=\"#FF0000\">(empfohlen)</FONT>", &TCSVSetup::CategoryColName, true},
    {"Felder suchen", &TCSVSetup::FindCols, false},
    {"Felder <B>Fett</B>", &TCSVSetup::HighlightBold, false},
    {"Felder hervorheben, wenn Wert <> 0", &TCSVSetup::HighlightNotZero, false},
    {"Feld Orvanta Bezeichnung 1", &TCSVSetup::Description1, false},
    {"Feld Orvanta Langtext", &TCSVSetup::DescriptionLong, false},
    {"Feld Orvanta Artikelnummer", &TCSVSetup::PartNumber, false},
    {"Feld Orvanta Preis", &TCSVSetup::Price, true},
    {"Feld Orvanta Einheit", &TCSVSetup::PartUnit, true},
}};

namespace {

// A role number "0" to "8", or -1.
int RoleOf(std::string_view id) {
  // Only a single character "0" to "8" passes, so "9", "10" and "" all give -1.
  if (id.size() != 1 || id[0] < '0' || id[0] >= '0' + kRoleCount) return -1;
  return id[0] - '0';
}

bool InRange(const std::vector<std::string>& list, int row) {
  return row >= 0 && static_cast<std::size_t>(row) < list.size();
}

}  // namespace

FieldAssignment FillAssignment(const std::vector<std::string>& columns, const TCSVSetup& setup) {
  FieldAssignment assignment;
  assignment.columns = columns;
  // A category name that is not among the file's columns leaves role 0 empty.
  if (std::find(columns.begin(), columns.end(), setup.CategoryColName) != columns.end()) {
    assignment.roles[kCategoryRole].push_back(setup.CategoryColName);
  }
  for (int role = 1; role < kRoleCount; ++role) {
    // An empty stored value leaves the role's list empty instead of splitting it.
    const std::string& value = setup.*kRoles[static_cast<std::size_t>(role)].field;
    if (!value.empty()) assignment.roles[static_cast<std::size_t>(role)] = CommaTextSplit(value);
  }
  assignment.factor_text = FloatToText(setup.PriceFactor);
  double shown = 0;
  // A factor that reads as zero is shown as "1"; text that does not parse is kept as it is.
  if (TryTextToFloat(assignment.factor_text, shown) && shown == 0) {
    assignment.factor_text.assign(1, '1');
  }
  assignment.first_word = setup.CategoryFromFirstWord;
  return assignment;
}

bool DropEntry(FieldAssignment& assignment, std::string_view source, int index, int source_selected,
               std::string_view target, int target_row) {
  const int target_role = RoleOf(target);
  if (source == kColumnListId) {
    if (target_role < 0 || !InRange(assignment.columns, index)) return false;
    auto& list = assignment.roles[static_cast<std::size_t>(target_role)];
    const std::string& name = assignment.columns[static_cast<std::size_t>(index)];
    // For a single role the new column replaces the old one instead of joining it.
    if (kRoles[static_cast<std::size_t>(target_role)].single) list.clear();
    list.push_back(name);
    return true;
  }
  const int source_role = RoleOf(source);
  if (source_role < 0) return false;
  // The entry removed is the source's selected entry, not the dragged index.
  if (target == kColumnListId) return RemoveRoleEntry(assignment, source_role, source_selected);
  // Dragging inside a role list reorders it. A drop on another role list
  // does nothing: moving that list's entries by the dragged entry's index
  // would shuffle names the user never touched.
  if (target_role != source_role) return false;
  auto& list = assignment.roles[static_cast<std::size_t>(target_role)];
  if (!InRange(list, index) || !InRange(list, target_row) || index == target_row) return false;
  // Erase, then insert at target_row: [a, b, c] with index 0 and target_row 2 becomes [b, c, a].
  std::string moved = std::move(list[static_cast<std::size_t>(index)]);
  list.erase(list.begin() + index);
  list.insert(list.begin() + target_row, std::move(moved));
  return true;
}

bool RemoveRoleEntry(FieldAssignment& assignment, int role, int row) {
  if (role < 0 || role >= kRoleCount) return false;
  auto& list = assignment.roles[static_cast<std::size_t>(role)];
  if (!InRange(list, row)) return false;
  list.erase(list.begin() + row);
  return true;
}

// {"ab", "x\"y"} gives "ab","x""y" in quotes with the inner quote doubled; an empty list gives an
// empty string.
std::string QuotedNames(const std::vector<std::string>& names) {
  std::string value;
  for (const std::string& name : names) {
    if (!value.empty()) value += ',';
    value += '"';
    for (char c : name) {
      if (c == '"') value += '"';
      value += c;
    }
    value += '"';
  }
  return value;
}

TCSVSetup TakeAssignment(const FieldAssignment& assignment, TCSVSetup setup,
                         const std::string& chosen_file) {
  // The category list's lines as one text, trimmed as a whole, its line
  // breaks made commas.
  std::string lines;
  for (const std::string& line : assignment.roles[kCategoryRole]) {
    if (!lines.empty()) lines += "\r\n";
    lines += line;
  }
  lines = Trim(lines);
  std::string category;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Each CR LF between lines becomes a comma: lines "A" and "B" give "A,B".
    if (lines[i] == '\r' && i + 1 < lines.size() && lines[i + 1] == '\n') {
      category += ',';
      ++i;
    } else {
      category += lines[i];
    }
  }
  setup.CategoryColName = category;
  // Stays -1 unless a column, trimmed, equals the trimmed category; the first such column wins.
  setup.CategoryCol = -1;
  const std::string wanted = Trim(category);
  // No category assigned is no category column, even beside a blank name.
  for (std::size_t i = 0; !wanted.empty() && i < assignment.columns.size(); ++i) {
    if (Trim(assignment.columns[i]) == wanted) {
      setup.CategoryCol = static_cast<std::int32_t>(i);
      break;
    }
  }
  for (int role = 1; role < kRoleCount; ++role) {
    setup.*kRoles[static_cast<std::size_t>(role)].field =
        QuotedNames(assignment.roles[static_cast<std::size_t>(role)]);
  }
  std::string factor = Trim(assignment.factor_text);
  // Dots become the current decimal separator before parsing, so "1.5" reads as 1.5 where the
  // separator is ","; text that does not parse becomes 0.
  std::replace(factor.begin(), factor.end(), '.', CurrentNumberFormat().decimal_separator);
  setup.PriceFactor = TextToFloatDef(factor, 0);
  setup.CategoryFromFirstWord = assignment.first_word;
  setup.OrgFileName = chosen_file;
  return setup;
}

}  // namespace av
