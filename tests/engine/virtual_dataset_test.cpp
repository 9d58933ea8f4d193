/*
 * Tests TVirtualDataSet, an in-memory dataset. Field definitions may change only while it is
 * closed and are checked when Open is called. Records move through the Append/Edit/Post/Cancel
 * states, and the cursor moves through First, Next, Prior, Last and SetRecNo. Typed field values
 * convert to and from German-formatted text. Further tests cover bookmarks, copying structure and
 * records between datasets, view notifications that can be suspended, and the growth rule and
 * limits of TFastList. The expected error texts are German and are compared in ANSI form.
 */
#include "engine/virtual_dataset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/code_page.h"
#include "common/error.h"
#include "engine/fast_list.h"
#include "support/dataset_fixtures.h"

namespace av {
namespace {

using test::AppendRows;
using test::Column;
using test::OpenTextDataset;

// Runs `action` and returns the message of the av::Exception it throws.
template <class F>
std::string MessageOf(F action) {
  // Only av::Exception is caught. When nothing is thrown, the marker text makes EXPECT_EQ show
  // that plainly.
  try {
    action();
  } catch (const Exception& e) {
    return e.what();
  }
  return "(nothing thrown)";
}

// The expected messages contain umlauts written as UTF-8 in the source, while the dataset reports
// ANSI text, so they are converted before comparing.
std::string Ansi(const char* utf8) {
  return Utf8ToAnsi(utf8);
}

// Counts each kind of notification. Tests reset the counts by assigning a fresh CountingView to
// the same object, which stays attached.
class CountingView : public DataSetView {
 public:
  void DataChanged() override { ++data; }
  void RecordChanged() override { ++record; }
  void CursorMoved() override { ++cursor; }
  int data = 0;
  int record = 0;
  int cursor = 0;
};

TEST(VirtualDataSetTest, FieldDefinitionFailures) {
  TVirtualDataSet ds;
  // The empty name is refused before any duplicate check.
  EXPECT_EQ(MessageOf([&] { ds.AddFieldDef("", FieldType::kString, 10); }), "Feldname fehlt");
  ds.AddFieldDef("Nr", FieldType::kString, 10);
  // Duplicate names are found regardless of case: "nR" clashes with "Nr".
  EXPECT_EQ(MessageOf([&] { ds.AddFieldDef("nR", FieldType::kInteger); }),
            "Eine Komponente mit der Bezeichnung nR existiert bereits");
  ds.Open();
  const std::string open = Ansi("Operation bei geöffneter Datenmenge nicht ausführbar");
  // Field definitions cannot be added or cleared while the dataset is open.
  EXPECT_EQ(MessageOf([&] { ds.AddFieldDef("Text", FieldType::kString, 10); }), open);
  EXPECT_EQ(MessageOf([&] { ds.ClearFieldDefs(); }), open);
  ds.Close();
  ds.ClearFieldDefs();
  EXPECT_TRUE(ds.FieldDefs().empty());
}

TEST(VirtualDataSetTest, OpenAcceptsTypes1To21And23To26) {
  for (int code = 0; code < kFieldTypeCount; ++code) {
    TVirtualDataSet ds;
    ds.AddFieldDef("Feld", static_cast<FieldType>(code), 10);
    // AddFieldDef accepts every code. Only Open refuses code 0, code 22 and the codes from 27 up,
    // and it leaves the dataset closed.
    const bool accepted = (code >= 1 && code <= 21) || (code >= 23 && code <= 26);
    if (accepted) {
      ds.Open();
      EXPECT_TRUE(ds.Active()) << code;
      EXPECT_EQ(ds.FieldCount(), 1);
    } else {
      EXPECT_EQ(MessageOf([&] { ds.Open(); }), Ansi("Typ für Feld 'Feld' ist unbekannt")) << code;
      EXPECT_FALSE(ds.Active());
    }
  }
}

TEST(VirtualDataSetTest, RecordSizeCountsFixedFieldsOnly) {
  TVirtualDataSet ds;
  ds.AddFieldDef("Text", FieldType::kString, 100);     // 1 + 101
  ds.AddFieldDef("Anzahl", FieldType::kInteger);       // 1 + 4
  ds.AddFieldDef("Preis", FieldType::kFloat);          // 1 + 8
  ds.AddFieldDef("Lang", FieldType::kMemo);            // text slot
  ds.AddFieldDef("Name", FieldType::kWideString, 10);  // 1 + 22
  ds.AddFieldDef("Betrag", FieldType::kBCD);           // 1 + 34
  // 174 bytes: each fixed field has a flag byte plus its payload, and the memo adds nothing to the
  // fixed record.
  EXPECT_EQ(ds.RecordSize(), 102u + 5u + 9u + 23u + 35u);
}

TEST(VirtualDataSetTest, ClosedDatasetRefusesWork) {
  TVirtualDataSet ds;
  ds.AddFieldDef("Nr", FieldType::kString, 10);
  const std::string closed = Ansi("Operation bei geschlossener Datenmenge nicht ausführbar");
  EXPECT_EQ(MessageOf([&] { ds.First(); }), closed);
  EXPECT_EQ(MessageOf([&] { ds.Next(); }), closed);
  EXPECT_EQ(MessageOf([&] { ds.Append(); }), closed);
  EXPECT_EQ(MessageOf([&] { ds.Edit(); }), closed);
  EXPECT_EQ(MessageOf([&] { ds.Delete(); }), closed);
  EXPECT_EQ(MessageOf([&] { ds.Locate("*", "x", {}); }), closed);
  // Counters give neutral values when closed: FindField returns null while FieldByName throws.
  EXPECT_EQ(ds.RecordCount(), 0);
  EXPECT_EQ(ds.RecNo(), -1);
  EXPECT_EQ(ds.FindField("Nr"), nullptr);
  EXPECT_EQ(MessageOf([&] { ds.FieldByName("Nr"); }), "Das Feld 'Nr' wurde nicht gefunden");
}

TEST(VirtualDataSetTest, SettingRecordCountFails) {
  TVirtualDataSet ds;
  OpenTextDataset(ds, {"A"});
  EXPECT_EQ(MessageOf([&] { ds.SetRecordCount(5); }),
            "TCustomPacketProvider can'not SetRecordCount");
}

TEST(VirtualDataSetTest, RecNoAndCursorFlags) {
  TVirtualDataSet ds;
  OpenTextDataset(ds, {"A"});
  // RecNo is 1-based and -1 when there is no record; an empty dataset is at Bof and at Eof at
  // once.
  EXPECT_EQ(ds.RecNo(), -1);
  EXPECT_TRUE(ds.Bof());
  EXPECT_TRUE(ds.Eof());
  AppendRows(ds, {{"1"}, {"2"}, {"3"}});
  ds.First();
  EXPECT_EQ(ds.RecNo(), 1);
  EXPECT_TRUE(ds.Bof());
  EXPECT_FALSE(ds.Eof());
  ds.Next();
  EXPECT_EQ(ds.RecNo(), 2);
  EXPECT_FALSE(ds.Bof());
  ds.Last();
  EXPECT_EQ(ds.RecNo(), 3);
  EXPECT_TRUE(ds.Eof());
  // Next on the last record sets Eof and stays there.
  ds.Next();  // past the last: stays there
  EXPECT_EQ(ds.RecNo(), 3);
  EXPECT_EQ(ds.Fields(0).AsString(), "3");
  ds.SetRecNo(2);
  EXPECT_EQ(ds.Fields(0).AsString(), "2");
  EXPECT_FALSE(ds.Eof());
  for (int ignored : {0, -1, 4}) {
    // Out-of-range numbers are ignored without an error.
    ds.SetRecNo(ignored);
    EXPECT_EQ(ds.RecNo(), 2) << ignored;
  }
  ds.First();
  ds.Prior();
  EXPECT_TRUE(ds.Bof());
  EXPECT_EQ(ds.RecNo(), 1);
  // Walking backwards visits every record before Bof.
  std::vector<std::string> seen;
  // Moving onto record 1 does not set Bof; only a Prior from record 1 does, so the loop collects
  // all three records.
  for (ds.Last(); !ds.Bof(); ds.Prior()) seen.push_back(ds.Fields(0).AsString());
  EXPECT_EQ(seen, (std::vector<std::string>{"3", "2", "1"}));
}

TEST(VirtualDataSetTest, SettingValuesNeedsEditOrInsert) {
  TVirtualDataSet ds;
  OpenTextDataset(ds, {"A"});
  AppendRows(ds, {{"x"}});
  EXPECT_EQ(MessageOf([&] { ds.Fields(0).SetAsString("y"); }),
            Ansi("Datenmenge weder im Editier- noch im Einfügemodus"));
  // The failed assignment left the value unchanged.
  EXPECT_EQ(ds.Fields(0).AsString(), "x");
}

TEST(VirtualDataSetTest, ReadOnlyFieldTakesValuesOnlyWhileLoading) {
  TVirtualDataSet ds;
  OpenTextDataset(ds, {"Preis"});
  // FieldByName finds "Preis" under "preis".
  ds.FieldByName("preis").SetReadOnly(true);
  ds.Append();
  EXPECT_EQ(MessageOf([&] { ds.Fields(0).SetAsString("1"); }),
            Ansi("Feld 'Preis' kann nicht verändert werden"));
  // Loading mode lets read-only fields take values, for example when data is copied in.
  ds.SetLoadingMode(true);
  ds.Fields(0).SetAsString("2");
  ds.SetLoadingMode(false);
  ds.Post();
  EXPECT_EQ(ds.Fields(0).AsString(), "2");
}

TEST(VirtualDataSetTest, TextValuesAreCutNulEndedAndEmptyIsNull) {
  TVirtualDataSet ds;
  ds.AddFieldDef("Text", FieldType::kString, 100);
  ds.AddFieldDef("Lang", FieldType::kMemo);
  ds.Open();
  const std::string long_text(150, 'x');
  ds.Append();
  ds.Fields(0).SetAsString(long_text);
  ds.Fields(1).SetAsString(long_text + std::string("\0y", 2));
  ds.Post();
  // The 150 characters are cut to the field size of 100.
  EXPECT_EQ(ds.Fields(0).AsString(), std::string(100, 'x'));
  EXPECT_EQ(ds.Fields(1).AsString(), long_text + std::string("\0y", 2));  // memos keep all
  ds.Edit();
  ds.Fields(0).SetAsString(std::string("ab\0cd", 5));
  // The text stops at the first NUL byte.
  EXPECT_EQ(ds.Fields(0).AsString(), "ab");
  ds.Fields(0).SetAsString("");
  // An empty text makes the field null.
  EXPECT_TRUE(ds.Fields(0).IsNull());
  ds.Fields(1).Clear();
  EXPECT_TRUE(ds.Fields(1).IsNull());
  ds.Post();
  EXPECT_TRUE(ds.Fields(0).IsNull());
}

TEST(VirtualDataSetTest, FieldLookupIgnoresCase) {
  TVirtualDataSet ds;
  OpenTextDataset(ds, {"Nr", Ansi("Größe")});
  EXPECT_EQ(ds.FindField("NR"), &ds.Fields(0));
  EXPECT_EQ(&ds.FieldByName(Ansi("GRÖßE")), &ds.Fields(1));
  EXPECT_EQ(ds.FindField("Text"), nullptr);
  EXPECT_EQ(MessageOf([&] { ds.FieldByName("Text"); }), "Das Feld 'Text' wurde nicht gefunden");
  // FieldNo counts from 1, while Index counts from 0.
  EXPECT_EQ(ds.Fields(1).FieldNo(), 2);
  EXPECT_EQ(ds.Fields(1).Index(), 1);
  EXPECT_EQ(MessageOf([&] { ds.Fields(2); }),
            Ansi("Der Index der Liste überschreitet das Maximum (2)"));
}

TEST(VirtualDataSetTest, PostSetsStatusAndCancelDropsChanges) {
  TVirtualDataSet ds;
  OpenTextDataset(ds, {"A"});
  AppendRows(ds, {{"neu"}});
  // Status 2 after an append; it becomes 1 after an edit is posted.
  EXPECT_EQ(ds.RecordStatus(), 2);
  EXPECT_LT(ds.RecordId(), 1u << 28);
  const std::uint32_t id = ds.RecordId();
  ds.Edit();
  ds.Fields(0).SetAsString("anders");
  ds.Cancel();
  EXPECT_EQ(ds.Fields(0).AsString(), "neu");
  // Cancel restored both the value and the status.
  EXPECT_EQ(ds.RecordStatus(), 2);
  ds.Edit();
  ds.Fields(0).SetAsString("anders");
  ds.Post();
  EXPECT_EQ(ds.Fields(0).AsString(), "anders");
  EXPECT_EQ(ds.RecordStatus(), 1);
  // Posting an edit keeps the record's id.
  EXPECT_EQ(ds.RecordId(), id);
  // Moving posts a modified edit.
  ds.Edit();
  ds.Fields(0).SetAsString("bewegt");
  ds.First();
  EXPECT_EQ(ds.State(), DataSetState::kBrowse);
  EXPECT_EQ(ds.Fields(0).AsString(), "bewegt");
  // An append that changed nothing is dropped by moving.
  ds.Append();
  ds.First();
  // The unchanged append was dropped, so the count is still 1.
  EXPECT_EQ(ds.RecordCount(), 1);
}

TEST(VirtualDataSetTest, EditOnEmptyDatasetAppends) {
  TVirtualDataSet ds;
  OpenTextDataset(ds, {"A"});
  ds.Edit();
  // Edit on an empty dataset goes into insert mode.
  EXPECT_EQ(ds.State(), DataSetState::kInsert);
  ds.Fields(0).SetAsString("x");
  ds.Post();
  EXPECT_EQ(ds.RecordCount(), 1);
}

TEST(VirtualDataSetTest, DeleteKeepsPositionOrMovesToNewLast) {
  TVirtualDataSet ds;
  OpenTextDataset(ds, {"A"});
  AppendRows(ds, {{"1"}, {"2"}, {"3"}, {"4"}});
  ds.SetRecNo(2);
  ds.Delete();
  // The next record moves up into the deleted position, so RecNo stays at 2.
  EXPECT_EQ(ds.RecNo(), 2);
  EXPECT_EQ(ds.Fields(0).AsString(), "3");
  ds.Last();
  ds.Delete();
  EXPECT_EQ(ds.RecNo(), 2);
  // Deleting the last record moves the cursor to the new last record.
  EXPECT_EQ(ds.Fields(0).AsString(), "3");
  ds.Delete();
  ds.Delete();
  EXPECT_EQ(ds.RecNo(), -1);
  EXPECT_TRUE(ds.Eof());
  EXPECT_EQ(MessageOf([&] { ds.Delete(); }),
            Ansi("Operation bei leerer Datenmenge nicht ausführbar"));
  // Deleting while appending drops the new record only.
  AppendRows(ds, {{"a"}});
  ds.Append();
  ds.Delete();
  // Delete during an append dropped only the pending record.
  EXPECT_EQ(ds.RecordCount(), 1);
}

TEST(VirtualDataSetTest, BookmarksAreEightBytesAndResolveByPosition) {
  static_assert(sizeof(Bookmark) == 8);
  TVirtualDataSet ds;
  OpenTextDataset(ds, {"A"});
  EXPECT_FALSE(ds.BookmarkValid(ds.GetBookmark()));
  AppendRows(ds, {{"1"}, {"2"}, {"3"}});
  ds.SetRecNo(2);
  const Bookmark mark = ds.GetBookmark();
  // The position counts from 0: record 2 is at position 1.
  EXPECT_EQ(mark.position, 1);
  EXPECT_EQ(mark.record_id, ds.RecordId());
  ds.Delete();  // "3" now stands at the bookmark's position
  ds.First();
  ASSERT_TRUE(ds.GotoBookmark(mark));
  // The bookmark now lands on "3", since only its position is used to resolve it.
  EXPECT_EQ(ds.Fields(0).AsString(), "3");
  ds.Last();
  ds.Delete();  // position 1 is gone
  EXPECT_FALSE(ds.BookmarkValid(mark));
  EXPECT_FALSE(ds.GotoBookmark(mark));
  // The result follows the second member only. 1 < 2 gives -1, and equal second members give 0
  // although the first members are 9 and 1.
  EXPECT_EQ(TVirtualDataSet::CompareBookmarks(Bookmark{9, 1}, Bookmark{1, 2}), -1);
  EXPECT_EQ(TVirtualDataSet::CompareBookmarks(Bookmark{9, 2}, Bookmark{1, 2}), 0);
  ds.Close();
  EXPECT_FALSE(ds.BookmarkValid(Bookmark{0, 0}));
}

TEST(VirtualDataSetTest, TypedValues) {
  TVirtualDataSet ds;
  ds.AddFieldDef("Klein", FieldType::kSmallint);
  ds.AddFieldDef("Wort", FieldType::kWord);
  ds.AddFieldDef("Zahl", FieldType::kInteger);
  ds.AddFieldDef("Gross", FieldType::kLargeint);
  ds.AddFieldDef("Preis", FieldType::kFloat);
  ds.AddFieldDef("Betrag", FieldType::kCurrency);
  ds.AddFieldDef("Ja", FieldType::kBoolean);
  ds.AddFieldDef("Tag", FieldType::kDate);
  ds.AddFieldDef("Zeit", FieldType::kTime);
  ds.AddFieldDef("Wann", FieldType::kDateTime);
  ds.Open();
  ds.Append();
  for (int i = 0; i < ds.FieldCount(); ++i) EXPECT_TRUE(ds.Fields(i).IsNull()) << i;
  // The values cover every listed type.
  ds.Fields(0).SetAsInteger(40000);  // keeps 16 bits, signed
  ds.Fields(1).SetAsInteger(-1);     // keeps 16 bits, unsigned
  ds.Fields(2).SetAsString("-17");
  ds.Fields(3).SetAsFloat(2.5);  // rounds half to even
  ds.Fields(4).SetAsString("1,5");
  ds.Fields(5).SetAsFloat(12.34564);
  ds.Fields(6).SetAsString("true");
  ds.Fields(7).SetAsDateTime(45000.75);
  ds.Fields(8).SetAsDateTime(45000.75);
  ds.Fields(9).SetAsString("24.03.2023 18:00:00");
  ds.Post();
  // 40000 − 65536 = -25536 once only 16 signed bits remain.
  EXPECT_EQ(ds.Fields(0).AsInteger(), -25536);
  // -1 in 16 unsigned bits is 65535.
  EXPECT_EQ(ds.Fields(1).AsInteger(), 65535);
  EXPECT_EQ(ds.Fields(2).AsString(), "-17");
  // 2.5 lies exactly halfway and rounds to the even value 2.
  EXPECT_EQ(ds.Fields(3).AsLargeInt(), 2);
  EXPECT_EQ(ds.Fields(4).AsFloat(), 1.5);
  // Floats are parsed and shown with a decimal comma.
  EXPECT_EQ(ds.Fields(4).AsString(), "1,5");
  // 12.34564 keeps four decimals: 12.3456.
  EXPECT_EQ(ds.Fields(5).AsString(), "12,3456");
  EXPECT_TRUE(ds.Fields(6).AsBoolean());
  EXPECT_EQ(ds.Fields(6).AsString(), "True");
  // 45000.75 splits: the date field keeps 45000 (15.03.2023), and the time field keeps 0.75, which
  // is 18 of 24 hours.
  EXPECT_EQ(ds.Fields(7).AsDateTime(), 45000.0);
  EXPECT_EQ(ds.Fields(7).AsString(), "15.03.2023");
  EXPECT_EQ(ds.Fields(8).AsDateTime(), 0.75);
  EXPECT_EQ(ds.Fields(8).AsString(), "18:00:00");
  // 24.03.2023 is nine days after 15.03.2023, hence 45009, plus 0.75 for 18:00.
  EXPECT_EQ(ds.Fields(9).AsDateTime(), 45009.75);
  EXPECT_EQ(ds.Fields(9).AsString(), "24.03.2023 18:00:00");
  ds.Edit();
  EXPECT_EQ(MessageOf([&] { ds.Fields(2).SetAsString(Ansi("zwölf")); }),
            Ansi("'zwölf' ist kein gültiger Integerwert"));
  // "1.5" fails because the decimal separator is a comma.
  EXPECT_EQ(MessageOf([&] { ds.Fields(4).SetAsString("1.5"); }),
            Ansi("'1.5' ist kein gültiger Gleitkommawert"));
  EXPECT_EQ(MessageOf([&] { ds.Fields(6).SetAsString("vielleicht"); }),
            Ansi("'vielleicht' ist kein gültiger boolescher Wert"));
  EXPECT_EQ(MessageOf([&] { ds.Fields(9).SetAsString("31.02.2023"); }),
            Ansi("'31.02.2023' ist kein gültiges Datum und Uhrzeit"));
  ds.Fields(2).SetAsString("");  // an empty text makes any field null
  EXPECT_TRUE(ds.Fields(2).IsNull());
  // A null integer field reads as 0.
  EXPECT_EQ(ds.Fields(2).AsInteger(), 0);
  ds.Fields(4).SetValue(FieldValue{std::int64_t{3}});
  // An int64 stored in a float field is held as a double.
  EXPECT_EQ(std::get<double>(ds.Fields(4).Value()), 3.0);
  ds.Fields(4).SetValue(FieldValue{});
  // An empty FieldValue makes the field null, which Value returns as monostate.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(ds.Fields(4).Value()));
  ds.Cancel();
}

TEST(VirtualDataSetTest, StructureCopies) {
  TVirtualDataSet source;
  source.AddFieldDef("Nr", FieldType::kString, 5);
  source.AddFieldDef("Zeiger", FieldType::kCursor);  // not held by datasets
  source.AddFieldDef("Anzahl", FieldType::kInteger);
  TVirtualDataSet target;
  target.SetStructureFrom(source);
  // The cursor field is left out, so of the three definitions only 2 arrive.
  ASSERT_EQ(target.FieldDefs().size(), 2u);
  EXPECT_EQ(target.FieldDefs()[1].name, "Anzahl");
  target.Open();
  EXPECT_EQ(MessageOf([&] { target.SetStructureFrom(source); }),
            Ansi("Operation bei geöffneter Datenmenge nicht ausführbar"));
  AppendRows(target, {{"x", "1"}});
  TVirtualDataSet other;
  OpenTextDataset(other, {"Eins", "Zwei", "Drei"});
  // CopyStructure replaces an open target's fields and drops its records, but the target stays
  // active.
  target.CopyStructure(other);
  EXPECT_TRUE(target.Active());
  EXPECT_EQ(target.RecordCount(), 0);
  EXPECT_EQ(target.FieldCount(), 3);
}

TEST(VirtualDataSetTest, AppendCurrentAndAllFrom) {
  TVirtualDataSet source;
  OpenTextDataset(source, {"Nr", "Text"});
  AppendRows(source, {{"1", "eins"}, {"2", "zwei"}, {"3", ""}});
  source.SetRecNo(2);

  TVirtualDataSet target;
  target.AddFieldDef("Nr", FieldType::kInteger);  // converted from text
  target.AddFieldDef("Kurz", FieldType::kString, 2);
  target.AddFieldDef("Mehr", FieldType::kString, 10);
  target.Open();
  // Copies set loading mode, so the read-only field still takes the value, and the mode is reset
  // afterwards.
  target.Fields(1).SetReadOnly(true);  // copies load
  target.AppendCurrentFrom(source);
  EXPECT_EQ(target.Fields(0).AsInteger(), 2);
  // Fields are copied by position and converted: "2" becomes an integer, and "zwei" is cut to the
  // two-character field.
  EXPECT_EQ(target.Fields(1).AsString(), "zw");
  // The source has only two fields, so the third stays null.
  EXPECT_TRUE(target.Fields(2).IsNull());
  EXPECT_FALSE(target.LoadingMode());

  target.AppendAllFrom(source);
  // AppendAllFrom moves through the source and then returns it to the record it started on.
  EXPECT_EQ(source.RecNo(), 2);  // back where it was
  EXPECT_EQ(target.RecordCount(), 4);
  EXPECT_EQ(Column(target, 1), (std::vector<std::string>{"zw", "ei", "zw", ""}));

  TVirtualDataSet same;
  OpenTextDataset(same, {"A", "B", "C"}, 3);
  same.AppendAllFrom(source);  // same stored forms: copied record by record
  // The values come out cut to three characters, and the third field, which the source does not
  // have, stays empty.
  EXPECT_EQ(Column(same, 1), (std::vector<std::string>{"ein", "zwe", ""}));
  EXPECT_EQ(Column(same, 2), (std::vector<std::string>{"", "", ""}));

  TVirtualDataSet narrow;
  OpenTextDataset(narrow, {"A"});
  // A target with fewer fields than the source fails with an index error naming its field count.
  EXPECT_EQ(MessageOf([&] { narrow.AppendAllFrom(source); }),
            Ansi("Der Index der Liste überschreitet das Maximum (1)"));
}

TEST(VirtualDataSetTest, ReplaceWithCurrentOf) {
  TVirtualDataSet source;
  OpenTextDataset(source, {"Nr", "Text"});
  AppendRows(source, {{"1", "eins"}, {"2", "zwei"}});
  source.Last();
  TVirtualDataSet target;
  OpenTextDataset(target, {"X"});
  AppendRows(target, {{"alt"}, {"alt"}});
  target.ReplaceWithCurrentOf(source);
  EXPECT_EQ(target.FieldCount(), 2);
  // Only the source's current record is taken, together with its structure; both old rows are
  // gone.
  EXPECT_EQ(target.RecordCount(), 1);
  EXPECT_EQ(target.Fields(1).AsString(), "zwei");
}

TEST(VirtualDataSetTest, ClearRecordsStaysOpen) {
  TVirtualDataSet ds;
  OpenTextDataset(ds, {"A"});
  AppendRows(ds, {{"1"}, {"2"}});
  ds.Edit();
  ds.Fields(0).SetAsString("x");
  // ClearRecords discards the pending edit along with all the records.
  ds.ClearRecords();
  EXPECT_TRUE(ds.Active());
  EXPECT_EQ(ds.State(), DataSetState::kBrowse);
  EXPECT_EQ(ds.RecordCount(), 0);
  EXPECT_EQ(ds.RecNo(), -1);
}

TEST(VirtualDataSetTest, ViewsAreToldUnlessSuspended) {
  TVirtualDataSet ds;
  CountingView view;
  ds.AttachView(view);
  OpenTextDataset(ds, {"A"});
  // Open sends one DataChanged.
  EXPECT_EQ(view.data, 1);
  AppendRows(ds, {{"1"}, {"2"}});
  view = CountingView();
  ds.First();
  ds.Next();
  // Each cursor move sends one CursorMoved.
  EXPECT_EQ(view.cursor, 2);
  ds.Edit();
  ds.Fields(0).SetAsString("x");
  // Setting a field sends one RecordChanged.
  EXPECT_EQ(view.record, 1);
  ds.Post();
  view = CountingView();
  ds.DisableViews();
  ds.DisableViews();
  ds.First();
  ds.ClearRecords();
  ds.EnableViews();
  EXPECT_EQ(view.data + view.cursor + view.record, 0);
  // Disabling nests: after two disables, one enable still leaves views suspended.
  EXPECT_TRUE(ds.ViewsDisabled());
  ds.EnableViews();
  // Only the last enable notifies, with a single DataChanged instead of the notifications that
  // were suppressed.
  EXPECT_EQ(view.data, 1);  // once, when the last level resumes
  ds.DetachView(view);
  ds.Close();
  // A detached view is not told about Close.
  EXPECT_EQ(view.data, 1);
}

TEST(FastListTest, GrowthRuleAndLimits) {
  TFastList<int> list;
  std::vector<std::size_t> capacities;
  for (int i = 0; i < 100; ++i) {
    // Records the capacity only when an Add had to grow the list.
    if (list.Count() == list.Capacity()) {
      list.Add(i);
      capacities.push_back(list.Capacity());
    } else {
      list.Add(i);
    }
  }
  // Capacities up to 8 grow by 4 (8 → 12), from 12 up to 60 by 16, and above that by a quarter: 76
  // + 19 = 95 and 95 + 23 = 118.
  EXPECT_EQ(capacities, (std::vector<std::size_t>{4, 8, 12, 28, 44, 60, 76, 95, 118}));
  EXPECT_EQ(MessageOf([&] { list.Get(100); }),
            Utf8ToAnsi("Der Index der Liste überschreitet das Maximum (100)"));
  // A capacity below the 100 stored items is refused.
  EXPECT_EQ(MessageOf([&] { list.SetCapacity(99); }),
            Utf8ToAnsi("Die Kapazität der Liste ist erschöpft (99)"));
  // 134217728 (2^27) is over the limit both for capacity and for count.
  EXPECT_EQ(MessageOf([&] { list.SetCapacity(134217728); }),
            Utf8ToAnsi("Die Kapazität der Liste ist erschöpft (134217728)"));
  EXPECT_EQ(MessageOf([&] { list.SetCount(134217728); }),
            Utf8ToAnsi("Zu viele Einträge in der Liste (134217728)"));
  list.SetCapacity(1000);
  EXPECT_EQ(list.Capacity(), 1000u);
  list.Delete(0);
  // Delete shifts the later items down, so the former index 1 is now at index 0.
  EXPECT_EQ(list[0], 1);
}

}  // namespace
}  // namespace av
