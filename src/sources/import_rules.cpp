/*
 * Turns header cells, the long-description setting and category texts into names. UniqueColumnName
 * adds a suffix to case-insensitive repeats, using counters that the caller keeps in a
 * DefinedColumn list. CategoryFromFirstWordRule picks one word of a comma text. CategoryName trims
 * a text, or falls back to the shared no-category text when nothing is left.
 */
#include "sources/import_rules.h"

#include "common/code_page.h"
#include "engine/string_list_ex.h"

namespace av {
namespace {

bool HasDigit(std::string_view word) {
  for (char c : word) {
    if (c >= '0' && c <= '9') return true;
  }
  return false;
}

bool IsStrippedFromWord(char c) {
  return c == '/' || c == '\\' || c == '(' || c == ')' || c == ':';
}

// A function-local static, so the string_view that CategoryName returns for empty text stays valid
// for the whole program run.
const std::string& NoCategoryText() {
  static const std::string text = "Ohne Zuordnung";
  return text;
}

}  // namespace

std::string NoCategoryName() {
  return NoCategoryText();
}

std::string CategoryLimitMessage() {
  return "Mehr als " + std::to_string(kMaxImportCategories) +
         " Kategorien, das ist zuviel.<br><b>Wiederholen Sie den Import, und weisen Sie anders "
         "zu.";
}

std::string UniqueColumnName(std::string_view cell, std::vector<DefinedColumn>& defined) {
  const std::string lower = AnsiLowerCase(cell);
  for (DefinedColumn& column : defined) {
    // Only the first matching field counts. After "Name", the cells "name" and "NAME" give
    // "name[1]" and "NAME[2]", and each keeps its own case.
    if (column.lower_name == lower) {
      return std::string(cell) + "[" + std::to_string(++column.repeats) + "]";
    }
  }
  return std::string(cell);
}

std::string LongDescriptionColumn(std::string_view description_long) {
  if (description_long.size() > 2 && description_long.front() == '"' &&
      description_long.back() == '"') {
    description_long = description_long.substr(1, description_long.size() - 2);
  }
  return std::string(description_long);
}

std::string CategoryFromFirstWordRule(std::string_view text) {
  TStringListEx words;
  std::string out;
  CategoryFromFirstWordRule(text, words, out);
  return out;
}

void CategoryFromFirstWordRule(std::string_view text, TStringListEx& words, std::string& out) {
  words.SetDelimiter(',');
  words.SetQuoteChar('"');
  words.SetDelimitedText(text);
  const std::string* chosen = nullptr;
  for (const std::string& word : words) {
    // For "ab,Tisch,Stuhl2,Lampe/Licht", "ab" is too short and "Stuhl2" has a digit. "Tisch" is
    // taken first, then "Lampe/Licht" (11 characters) ends the search and yields "LampeLicht".
    if (word.size() <= 4 || HasDigit(word)) continue;
    if (word.size() > 10) {
      chosen = &word;
      break;
    }
    if (chosen == nullptr || word.size() > chosen->size()) chosen = &word;
  }
  out.clear();
  if (chosen == nullptr) {
    if (!words.empty()) out = words[0];
    return;
  }
  for (char c : *chosen) {
    if (!IsStrippedFromWord(c)) out.push_back(c);
  }
}

std::string_view CategoryName(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  if (text.empty()) return NoCategoryText();
  return text;
}

}  // namespace av
