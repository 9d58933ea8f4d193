/*
 * Turns the search box's strings into the drop-down's mini-HTML and one-line texts. ProposalMarkup
 * and PasteAndSearchCaption both escape user text through AppendText. PasteAndSearchCaption
 * normalizes the clipboard text before cutting it.
 */
#include "search/suggest_box_rules.h"

#include <algorithm>

#include "common/code_page.h"

namespace av {

namespace {

// Mini-HTML of plain text: "<" would start a tag.
void AppendText(std::string& out, std::string_view text) {
  // Only "<" is escaped; "&" and ">" pass through as they are.
  for (const char c : text) {
    if (c == '<') {
      out += "&lt;";
    } else {
      out += c;
    }
  }
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (prefix.size() > text.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    // Byte by byte through AnsiLower, so the match follows that lower-case mapping rather than
    // plain ASCII.
    if (AnsiLower(static_cast<unsigned char>(text[i])) !=
        AnsiLower(static_cast<unsigned char>(prefix[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::size_t DropDownRows(std::size_t proposals) {
  if (proposals == 0) return 1;
  // For example, 0 proposals give 1 row, 1 gives 3, 7 gives 7 and 40 gives 15.
  return std::min(std::max<std::size_t>(3, proposals), kMaxDropDownRows);
}

std::string ProposalMarkup(std::string_view entry, std::string_view typed) {
  std::string out;
  out.reserve(entry.size() + 8);
  if (!typed.empty() && StartsWithIgnoringCase(entry, typed)) {
    // The entry's own spelling of the typed part is kept: typing "ber" over "Berlin" gives
    // "Ber<b>lin</b>".
    AppendText(out, entry.substr(0, typed.size()));
    out += "<b>";
    AppendText(out, entry.substr(typed.size()));
    out += "</b>";
  } else {
    AppendText(out, entry);
  }
  return out;
}

std::string NormalizePastedText(std::string_view text) {
  // Control characters at either end go as blanks do.
  const auto control = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!text.empty() && control(text.front())) text.remove_prefix(1);
  while (!text.empty() && control(text.back())) text.remove_suffix(1);
  std::string out;
  out.reserve(text.size());
  bool blank = false;
  for (const char c : text) {
    const bool is_blank = c == ' ' || c == '\r' || c == '\n';
    if (is_blank) {
      // Marks a pending separator that is written only before the next visible byte, so "a \r\n b"
      // becomes "a b".
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

std::string PasteAndSearchCaption(std::string_view clipboard_text) {
  constexpr std::size_t kShown = 40;
  std::string text = NormalizePastedText(clipboard_text);
  // The cut comes after normalizing: a 50-byte line shows its first 40 bytes and "..".
  if (text.size() > kShown) text = text.substr(0, kShown) + "..";
  std::string out = "<b>Einf\xFCgen & suchen nach <br></b><font color=\"clgray\">[";
  AppendText(out, text);
  out += "]";
  return out;
}

}  // namespace av
