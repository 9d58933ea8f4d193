// The search box's texts that need no window: the proposals' markup, the
// drop-down's height in rows, pasted text made into one line, and the
// caption of the "paste and search" menu item.
//
// Pure functions; any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace av {

// A drop-down shows at most this many rows at a time.
inline constexpr std::size_t kMaxDropDownRows = 15;

// Rows of the drop-down for a number of proposals: one without any, at
// least three, at most kMaxDropDownRows.
std::size_t DropDownRows(std::size_t proposals);

// A proposal as mini-HTML: the part after the typed text in bold when the
// entry begins with it (ignoring case); "<" in the entry is kept as text.
std::string ProposalMarkup(std::string_view entry, std::string_view typed);

// Pasted text as one line: line breaks (CR LF, CR or LF) become blanks,
// runs of blanks one blank, without blanks or control characters at either
// end.
std::string NormalizePastedText(std::string_view text);

// The context menu's item that pastes the clipboard's text and searches:
// "<b>Einfügen & suchen nach <br></b><font color="clgray">[" + the text
// (one line, cut to 40 characters plus ".." when longer) + "]".
std::string PasteAndSearchCaption(std::string_view clipboard_text);

}  // namespace av
