// The field assignment without its window: the column list of the file to
// import, the nine role lists with their fixed roles, the price factor text
// and the word rule switch; how they are filled from a setup, how drops
// change them, and the setup they make when the window closes.
//
// Plain data and pure functions; any thread.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "sources/csv_setup.h"

namespace av {

inline constexpr int kRoleCount = 9;
// Roles that hold one column; a drop replaces their contents.
inline constexpr int kCategoryRole = 0;
inline constexpr int kPriceRole = 7;
inline constexpr int kUnitRole = 8;

struct RoleInfo {
  // The label above the role's list (mini-HTML).
  std::string_view label;
  // The setup field the role fills.
  std::string TCSVSetup::*field;
  bool single;
};

// Role numbers 0 to 8.
extern const std::array<RoleInfo, kRoleCount> kRoles;

// The identity a drag carries for the column list; role lists carry their
// number "0" to "8".
inline constexpr std::string_view kColumnListId = "LB";

struct FieldAssignment {
  std::vector<std::string> columns;
  std::array<std::vector<std::string>, kRoleCount> roles;
  std::string factor_text;
  bool first_word = false;
};

// The window's contents for the file's columns and the source's setup.
FieldAssignment FillAssignment(const std::vector<std::string>& columns, const TCSVSetup& setup);

// A drop of entry `index` of list `source` (kColumnListId or a role number)
// onto list `target`; target_row is the entry under the mouse (-1: none),
// source_selected the selected entry of the source list (-1: none).
// Answers whether anything changed.
bool DropEntry(FieldAssignment& assignment, std::string_view source, int index, int source_selected,
               std::string_view target, int target_row);
// The Delete key in a role list.
bool RemoveRoleEntry(FieldAssignment& assignment, int role, int row);

// A list of names as stored: each in double quotes with inner quotes
// doubled, joined by ",".
std::string QuotedNames(const std::vector<std::string>& names);

// The setup the closing window writes: setup's fields replaced by the
// assignment's, OrgFileName := chosen_file.
TCSVSetup TakeAssignment(const FieldAssignment& assignment, TCSVSetup setup,
                         const std::string& chosen_file);

}  // namespace av
