/*
 * Tests for the text rules of the source list. These cover list items that hold a name and an
 * origin file separated by character code 8, the progress texts with their number grouping, menu
 * captions and messages, the entries of the file-open filter, and clipboard text cut at a NUL.
 */
#include "sources/source_list_rules.h"

#include <gtest/gtest.h>

#include "common/code_page.h"
#include "common/number_format.h"

namespace av {
namespace {

TEST(SourceListRules, ListItemsSplitAtTheFirstCode8) {
  struct Case {
    std::string item, name, org, html;
  };
  // Only the first code-8 character splits the item. A later one stays inside the path, and a
  // trailing one with nothing after it leaves no path and no blue second line.
  const Case cases[] = {
      {"Katalog", "Katalog", "", "<b>Katalog</b>"},
      {"Katalog\x08", "Katalog", "", "<b>Katalog</b>"},
      {"Katalog\x08/home/a/k.csv", "Katalog", "/home/a/k.csv",
       "<b>Katalog</b><br><font color=\"clblue\">/home/a/k.csv</font>"},
      {"A\x08"
       "b\x08"
       "c",
       "A",
       "b\x08"
       "c",
       "<b>A</b><br><font color=\"clblue\">b\x08"
       "c</font>"},
      {"", "", "", "<b></b>"},
  };
  for (const Case& c : cases) {
    const TLBText text = ReadListItem(c.item);
    EXPECT_EQ(text.Name, c.name) << c.item;
    EXPECT_EQ(text.OrgFile, c.org) << c.item;
    EXPECT_EQ(text.Html, c.html) << c.item;
  }
  // ListItemText builds the joined form that ReadListItem splits.
  EXPECT_EQ(ListItemText("Katalog", "/k.csv"), "Katalog\x08/k.csv");
}

TEST(SourceListRules, ProgressTexts) {
  // Resets the number format, so the grouping dots in the expectations are those of the default
  // format.
  SetNumberFormat(NumberFormat{});
  // When either the count done or the total is zero, the text is the waiting text.
  EXPECT_EQ(ProgressText(0, 100, ProgressKind::kBytes, 1), "Warten....");
  EXPECT_EQ(ProgressText(100, 0, ProgressKind::kRows, 1), "Warten....");
  // Bytes become whole kilobytes: 2048000/1024 = 2000 and 10240000/1024 = 10000. Seconds are
  // rounded, so 3.4 gives 3.
  EXPECT_EQ(ProgressText(2048000, 10240000, ProgressKind::kBytes, 3.4),
            "<b>2.000 kb</b> von <b>10.000 kb</b><br><b>3 Sek.</b> auflaufend");
  // Bytes count whole kilobytes: 1023 bytes are 0 kb.
  EXPECT_EQ(ProgressText(1023, 2047, ProgressKind::kBytes, 0),
            "<b>0 kb</b> von <b>1 kb</b><br><b>0 Sek.</b> auflaufend");
  // Row counts keep their units: "Objekten" follows only the total, and the first count ends in a
  // blank. 12.6 seconds round to 13.
  EXPECT_EQ(ProgressText(1500, 1234567, ProgressKind::kRows, 12.6),
            "<b>1.500 </b> von <b>1.234.567 Objekten</b><br><b>13 Sek.</b> auflaufend");
}

TEST(SourceListRules, MenuCaptionsAndMessages) {
  EXPECT_EQ(DesktopMenuCaption("Katalog"),
            "Verkn\xFCpfung f\xFCr <font color=\"clnavy\">Katalog</font>"
            "<font color=\"clblack\"> erstellen</font>");
  EXPECT_EQ(DeleteMenuCaption("Katalog"),
            "<b><font color=\"clnavy\">Katalog</font></b>"
            "<font color=\"clblack\"> entfernen und l\xF6schen</font>");
  EXPECT_EQ(ResyncMenuCaption("/a/b.csv"), "<b>Aus letzer Quelle neu einlesen</b> /a/b.csv");
  const std::string fifty(50, 'x');
  EXPECT_EQ(ResyncMenuCaption(fifty), "<b>Aus letzer Quelle neu einlesen</b> " + fifty);
  // The path is 12 + 49 + 4 = 65 characters long.
  const std::string long_file = "/0123456789/" + std::string(49, 'y') + ".csv";  // 65
  // The 65-character path shows as ".." plus its last 51 characters, while the 50-character text
  // above stays whole.
  EXPECT_EQ(ResyncMenuCaption(long_file),
            "<b>Aus letzer Quelle neu einlesen</b> .." + std::string(47, 'y') + ".csv");
  EXPECT_EQ(PasteQuestion("Katalog"),
            "CSV Daten in \"Katalog\" verbauen?<br><b>Vorhandene Inhalte werden ersetzt!");
  // The double quotes are removed from the name, and the fixed prefix is put before it.
  EXPECT_EQ(DesktopLinkName("Kat \"neu\""), "Reverura & Zozozo Kat neu");
  EXPECT_EQ(DesktopLinkMessage("Katalog"),
            "Die Verkn\xFCpfung wurde auf dem Desktop unter folgenden Namen erzeugt:<BR>"
            "<B>Reverura & Zozozo</B> Katalog");
}

TEST(SourceListRules, FileFilterEntries) {
  // Excel is a single filter entry that carries six patterns.
  const auto entries = SplitFileFilter(kSourceFileFilter);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].first, "CSV Zeug (.CSV)");
  EXPECT_EQ(entries[0].second, std::vector<std::string>{"*.CSV"});
  EXPECT_EQ(entries[1].first, "Datanorm4 und 5 (*.*)");
  EXPECT_EQ(entries[1].second, std::vector<std::string>{"*.*"});
  EXPECT_EQ(entries[2].first, "Excel (*.XL*)");
  EXPECT_EQ(entries[2].second,
            (std::vector<std::string>{"*.XLS", "*.XLSX", "*.XLSM", "*.XLSB", "*.XLTX", "*.XLTM"}));
  EXPECT_EQ(entries[3].first, "Openoffice (*.ODS)");
  EXPECT_EQ(entries[3].second, std::vector<std::string>{"*.ODS"});
}

TEST(SourceListRules, ClipboardTextEndsAtNul) {
  // The explicit length 15 keeps the NUL and the junk inside the string, so it is ClipboardCsvText
  // that does the cutting.
  EXPECT_EQ(ClipboardCsvText(std::string("a;b\r\n1;2\r\n\0junk", 15)), "a;b\r\n1;2\r\n");
  EXPECT_EQ(ClipboardCsvText("a;b"), "a;b");
}

}  // namespace
}  // namespace av
