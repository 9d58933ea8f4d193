// The naming rules of the import: how header cells become field names, which
// column holds the long text, and how a category value becomes the name of
// its category. Shared by the import, its tests and the command-line tool.
//
// Pure functions; callable from any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace av {

class TStringListEx;

// More distinct categories than this end an import: a source with more is
// unusable as a category tree, and the user should assign another column.
inline constexpr int kMaxImportCategories = 10000;
// Text field sizes of imported columns, in characters (bytes).
inline constexpr int kImportFieldSize = 100;
inline constexpr int kImportLongFieldSize = 400;

// "Ohne Zuordnung": the category of rows without a category value.
std::string NoCategoryName();
// The message of an import that finds more than kMaxImportCategories.
std::string CategoryLimitMessage();

// A field the header has defined so far, for UniqueColumnName.
struct DefinedColumn {
  std::string lower_name;  // AnsiLowerCase of the field name
  int repeats = 0;         // how often a later cell was named after it
};

// The name a header cell gets: the cell itself, or, when it equals an
// earlier field's name ignoring case, the cell + "[n]" with n counting the
// repeats of the first such field. The suffixed name is not checked again,
// so A, A[1], A gives A[1] twice (adding it then fails). Counts the repeat;
// the caller adds the field and its DefinedColumn.
std::string UniqueColumnName(std::string_view cell, std::vector<DefinedColumn>& defined);

// The column name the setup's "DescriptionLong" value stands for: the value
// without one pair of surrounding double quotes when it is longer than 2
// characters and quoted, else the value.
std::string LongDescriptionColumn(std::string_view description_long);

// The category a text stands for when the setup asks for one word of it:
// of its words (comma-text splitting), those longer than 4 characters
// without a digit qualify; the first qualifying word longer than 10
// characters, else the longest (the first of equally long ones), without
// "/", "\", "(", ")" and ":". Without a qualifying word, the first word
// unchanged (empty without words).
std::string CategoryFromFirstWordRule(std::string_view text);
// The same into out, splitting with words (both reused between calls).
void CategoryFromFirstWordRule(std::string_view text, TStringListEx& words, std::string& out);

// The category name of a category text: without leading and trailing blanks
// and control characters; NoCategoryName() when nothing is left. The result
// views text or a static string.
std::string_view CategoryName(std::string_view text);

}  // namespace av
