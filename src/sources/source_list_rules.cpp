/*
 * Builds the source list window's German display strings and parses its small formats. A list item
 * stores its name and last import file separated by code 8, and ReadListItem splits the item again
 * and renders it as mini-HTML. SplitFileFilter turns the dialog's "|"-separated filter string into
 * pairs of description and patterns. The other functions assemble fixed captions and messages
 * around a name.
 */
#include "sources/source_list_rules.h"

#include "common/code_page.h"
#include "common/number_format.h"

namespace av {

std::string ListItemText(std::string_view name, std::string_view org_file) {
  std::string text(name);
  text += kListItemSeparator;
  text += org_file;
  return text;
}

TLBText ReadListItem(std::string_view item) {
  TLBText text;
  // Without a separator, npos makes substr take the whole item as Name and leaves OrgFile empty,
  // so Html is only the bold name.
  const std::size_t separator = item.find(kListItemSeparator);
  text.Name = std::string(item.substr(0, separator));
  if (separator != std::string_view::npos) text.OrgFile = std::string(item.substr(separator + 1));
  text.Html = "<b>" + text.Name + "</b>";
  if (!text.OrgFile.empty()) text.Html += "<br><font color=\"clblue\">" + text.OrgFile + "</font>";
  return text;
}

std::string ProgressText(std::int64_t done, std::int64_t total, ProgressKind kind,
                         double elapsed_seconds) {
  // A zero total or zero done shows the waiting text, so no "0 of 0" report appears before the
  // first progress arrives.
  if (total == 0 || done == 0) return "Warten....";
  auto number = [](double value) { return FormatFloat("0,", value); };
  const std::string seconds = number(elapsed_seconds);
  if (kind == ProgressKind::kBytes) {
    // Integer division truncates to whole kilobytes before formatting: 1536 bytes show as 1 kb.
    return "<b>" + number(static_cast<double>(done / 1024)) + " kb</b> von <b>" +
           number(static_cast<double>(total / 1024)) + " kb</b><br><b>" + seconds +
           " Sek.</b> auflaufend";
  }
  return "<b>" + number(static_cast<double>(done)) + " </b> von <b>" +
         number(static_cast<double>(total)) + " Objekten</b><br><b>" + seconds +
         " Sek.</b> auflaufend";
}

std::string DesktopMenuCaption(std::string_view name) {
  return Utf8ToAnsi("Verknüpfung für ") + "<font color=\"clnavy\">" + std::string(name) +
         "</font><font color=\"clblack\"> erstellen</font>";
}

std::string DeleteMenuCaption(std::string_view name) {
  return "<b><font color=\"clnavy\">" + std::string(name) + "</font></b><font color=\"clblack\">" +
         Utf8ToAnsi(" entfernen und löschen") + "</font>";
}

std::string ResyncMenuCaption(std::string_view org_file) {
  std::string file(org_file);
  if (file.size() > 50) file = ".." + file.substr(file.size() - 51);
  return "<b>Aus letzer Quelle neu einlesen</b> " + file;
}

std::string PasteQuestion(std::string_view name) {
  return "CSV Daten in \"" + std::string(name) +
         "\" verbauen?<br><b>Vorhandene Inhalte werden ersetzt!";
}

std::string DesktopLinkName(std::string_view name) {
  std::string link(kLinkTitle);
  link += ' ';
  // Double quotes are dropped from the name and every other character is kept.
  for (char c : name) {
    if (c != '"') link += c;
  }
  return link;
}

std::string DesktopLinkMessage(std::string_view name) {
  return Utf8ToAnsi("Die Verknüpfung wurde auf dem Desktop unter folgenden Namen erzeugt:<BR><B>") +
         std::string(kLinkTitle) + "</B> " + std::string(name);
}

std::string DesktopLinkFailedMessage(std::string_view error) {
  return Utf8ToAnsi("Die Verknüpfung konnte nicht erzeugt werden:<br>") + std::string(error);
}

std::vector<std::pair<std::string, std::vector<std::string>>> SplitFileFilter(
    std::string_view filter) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = filter.find('|', start);
    // When no bar is left, substr with npos takes the rest, so the last part is never lost.
    parts.emplace_back(filter.substr(start, bar == std::string_view::npos ? bar : bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  std::vector<std::pair<std::string, std::vector<std::string>>> entries;
  // Parts are read in pairs: "A|*.a;*.b|B|*.c" gives ("A", [*.a, *.b]) and ("B", [*.c]). An odd
  // trailing description without patterns is dropped.
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    std::vector<std::string> patterns;
    std::string_view rest = parts[i + 1];
    for (;;) {
      const std::size_t semicolon = rest.find(';');
      std::string_view pattern = rest.substr(0, semicolon);
      if (!pattern.empty()) patterns.emplace_back(pattern);
      if (semicolon == std::string_view::npos) break;
      rest.remove_prefix(semicolon + 1);
    }
    entries.emplace_back(parts[i], std::move(patterns));
  }
  return entries;
}

std::string ClipboardCsvText(std::string_view data) {
  // Without a NUL, find returns npos and the whole text is kept.
  const std::size_t nul = data.find('\0');
  return std::string(data.substr(0, nul));
}

}  // namespace av
