/*
 * Checks the CSV import end to end: each test writes a setup text and a CSV file into a scratch
 * folder, runs ImportCsv through the fixture's Import helper and compares the resulting
 * csv.struct, main/main.file and per-category files with bytes worked out by hand. Record files
 * are built as hex through FileHex, so a whole file is the fixed head, the records in order and
 * the fixed tail. Parameterised cuttings run the same input with one large block and with tiny
 * blocks on workers, and every cutting must give identical bytes. ReplaceSourceTest imports once
 * in SetUp, then checks that a failed import leaves the old store, baskets and setup as they were,
 * while a successful one replaces them. The ImportRulesTest cases call the rule helpers directly.
 */
#include "sources/csv_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/code_page.h"
#include "common/error.h"
#include "common/file_naming.h"
#include "engine/stream.h"
#include "engine/virtual_dataset.h"
#include "platform/env.h"
#include "sources/import_rules.h"
#include "support/dataset_fixtures.h"
#include "support/fault_env.h"
#include "support/scratch_dir.h"

namespace av {
namespace {

using namespace std::string_literals;
using test::Hex;
using test::ScratchDir;
using test::Unhex;
using Names = std::set<std::string>;

constexpr std::string_view kHead = "54 50 46 30 01";  // "TPF0", List
constexpr std::string_view kTail = "00";

// The hex of a record file holding these records (hex too).
std::string FileHex(std::initializer_list<std::string_view> records) {
  // Tokens are joined with single blanks so Unhex reads the result back; with no records it is
  // just head and tail, the same hex a header-only import's main.file must equal in
  // AHeaderOnlyFileGivesFieldsAndNoRecords.
  std::string hex(kHead);
  for (std::string_view r : records) hex += " " + std::string(r);
  return hex + " " + std::string(kTail);
}

// How the import may cut its work: everything on this thread, or on workers
// over blocks so small that lines and line breaks are cut apart.
struct Cutting {
  // Passed unchanged as ImportInput::parse_threads.
  int threads;
  // Passed as ImportInput::block_size; values of 16 or 17 bytes are shorter than most lines here,
  // so blocks end inside lines and between CR and LF.
  std::size_t block_size;
};

class CsvImportTest : public ::testing::Test {
 protected:
  // Both paths end in a slash so file names can be appended directly; source() is the folder of
  // the source Kat, the name Import passes as source_name.
  std::string root() const { return dir_.path() + "root/"; }
  std::string source() const { return root() + "Kat/"; }
  std::string csv() const { return dir_.path() + "liste.csv"; }

  void WriteCsv(std::string_view bytes) const { dir_.WriteFile(csv(), bytes); }
  void WriteSetupText(std::string_view text) const {
    // Creates root and source folders on first use, so a setup can be written before any import
    // has made them.
    if (!dir_.Exists(root())) dir_.MakeFolder(root());
    if (!dir_.Exists(source())) dir_.MakeFolder(source());
    dir_.WriteFile(source() + "setup.txt", text);
  }

  // Default cutting is zero threads with an 8 MiB block (8 << 20 = 8388608 bytes). The default
  // SetupSnapshot is not taken, so a failure leaves setup.txt as the caller wrote it.
  ImportResult Import(Cutting cutting = {0, std::size_t{8} << 20},
                      SetupSnapshot previous = {}) const {
    ImportInput input;
    input.csv_file = csv();
    input.store_root = root();
    input.source_name = "Kat";
    input.parse_threads = cutting.threads;
    input.block_size = cutting.block_size;
    input.previous_setup = std::move(previous);
    return ImportCsv(input);
  }

  std::string Read(const std::string& path) const { return dir_.ReadFile(path); }
  // Files are compared as hex so a mismatch prints readable bytes instead of raw binary.
  std::string ReadHex(const std::string& path) const { return Hex(dir_.ReadFile(path)); }
  Names Entries(const std::string& folder) const {
    Names names;
    // Only direct entries are listed; the set sorts them, so comparisons don't depend on directory
    // order.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  ScratchDir dir_;
};

// --- the bytes of a whole store, worked out by hand --------------------------

constexpr std::string_view kGoldenCsv =
    "Nr;Text;Gruppe\r\n"
    "1;Schraube;B\r\n"
    "2;D\xC3\xBC"
    "bel;A\r\n"
    "3;Mutter;B\r\n";
constexpr std::string_view kRec1 =
    "01 02 00 08 06 01 31 08 06 08 53 63 68 72 61 75 62 65 08 06 01 42 00";
// "Dübel" read as UTF-8, stored as UTF-8 with tag 20 (hex 14): 6 bytes.
constexpr std::string_view kRec2 =
    "01 02 00 08 06 01 32 08 14 06 00 00 00 44 C3 BC 62 65 6C 08 06 01 41 00";
constexpr std::string_view kRec3 = "01 02 00 08 06 01 33 08 06 06 4D 75 74 74 65 72 08 06 01 42 00";

class GoldenImportTest : public CsvImportTest, public ::testing::WithParamInterface<Cutting> {};

TEST_P(GoldenImportTest, WritesTheStoreByteForByte) {
  WriteSetupText("CategoryCol=2\r\n");
  WriteCsv(kGoldenCsv);
  const ImportResult result = Import(GetParam());
  ASSERT_TRUE(result.success);
  EXPECT_EQ(result.records, 3);
  EXPECT_EQ(result.categories, 2);
  EXPECT_EQ(Read(source() + "csv.struct"),
            "\"Nr\",\"1\",\"100\"\r\n\"Text\",\"1\",\"100\"\r\n\"Gruppe\",\"1\",\"100\"\r\n");
  EXPECT_EQ(Entries(source() + "files"), (Names{"A.file", "B.file"}));
  // Grouped by category in the order of first appearance, file order within.
  EXPECT_EQ(ReadHex(source() + "files/B.file"), Hex(Unhex(FileHex({kRec1, kRec3}))));
  EXPECT_EQ(ReadHex(source() + "files/A.file"), Hex(Unhex(FileHex({kRec2}))));
  // main.file follows the same grouping, records 1, 3, 2, not the line order of the CSV.
  EXPECT_EQ(ReadHex(source() + "main/main.file"), Hex(Unhex(FileHex({kRec1, kRec3, kRec2}))));
  // Nothing of the staging is left.
  EXPECT_EQ(Entries(source()), (Names{"csv.struct", "files", "main", "setup.txt"}));
}

// The golden header line is 16 bytes, so a 16-byte block ends right after its LF and a 17-byte
// block one byte into the next line; 40 bytes ends after the A of the Dübel line, just before its
// CR LF.
INSTANTIATE_TEST_SUITE_P(Cuttings, GoldenImportTest,
                         ::testing::Values(Cutting{0, std::size_t{8} << 20}, Cutting{2, 16},
                                           Cutting{1, 17}, Cutting{3, 40}),
                         [](const ::testing::TestParamInfo<Cutting>& param_info) {
                           // Builds instance names such as Threads2Block16, since gtest names
                           // can't hold the braces of a printed Cutting.
                           return "Threads" + std::to_string(param_info.param.threads) + "Block" +
                                  std::to_string(param_info.param.block_size);
                         });

TEST_F(CsvImportTest, ManyLinesOverManyBlocksKeepTheOrderOfFirstAppearance) {
  // Categories appear for the first time in later blocks; every cutting gives
  // the same bytes.
  std::string text = "Nr;Gruppe\n";
  // 3000 lines with mixed line ends: i % 3 is zero for every third line, which ends in LF alone;
  // the others end in CR LF.
  for (int i = 0; i < 3000; ++i) {
    // i = 0 gives G0; i = 1000 gives 7919000 % 97 = 17 plus 1000 / 1000 = 1, so G18. The first
    // thousand lines reach at most G96, so G97 and G98 can only appear first in later blocks.
    text += std::to_string(i) + ";G" + std::to_string((i * 7919) % 97 + i / 1000) +
            (i % 3 ? "\r\n" : "\n");
  }
  WriteSetupText("CategoryCol=1\r\n");
  WriteCsv(text);
  // The single-threaded run is the reference; each later cutting overwrites the store and must
  // reproduce its main.file and its set of category files exactly.
  ASSERT_TRUE(Import({0, std::size_t{8} << 20}).success);
  const std::string main = Read(source() + "main/main.file");
  const Names files = Entries(source() + "files");
  for (Cutting cutting : {Cutting{2, 64}, Cutting{2, 1000}, Cutting{1, 100}}) {
    const ImportResult result = Import(cutting);
    ASSERT_TRUE(result.success);
    EXPECT_EQ(result.records, 3000);
    EXPECT_EQ(Read(source() + "main/main.file"), main)
        << cutting.threads << " " << cutting.block_size;
    EXPECT_EQ(Entries(source() + "files"), files);
  }
}

// --- header rules -------------------------------------------------------------

TEST_F(CsvImportTest, RepeatedColumnNamesAreNumbered) {
  // Names compare ignoring case: the second Preis gets [1], preis after two earlier matches gets
  // [2], and Nr stays as written.
  WriteCsv("Preis;Preis;preis;Nr\r\n");
  ASSERT_TRUE(Import().success);
  EXPECT_EQ(Read(source() + "csv.struct"),
            "\"Preis\",\"1\",\"100\"\r\n\"Preis[1]\",\"1\",\"100\"\r\n"
            "\"preis[2]\",\"1\",\"100\"\r\n\"Nr\",\"1\",\"100\"\r\n");
}

TEST_F(CsvImportTest, ANumberedNameThatClashesFailsTheImport) {
  // Numbering the second A yields A[1], which the header already holds, so the import throws
  // instead of renaming again.
  WriteCsv("A;A[1];A\r\n1;2;3\r\n");
  try {
    Import();
    FAIL() << "no exception";
  } catch (const Exception& error) {
    EXPECT_STREQ(error.what(), "Eine Komponente mit der Bezeichnung A[1] existiert bereits");
  }
  // A thrown failure leaves no structure file in the source.
  EXPECT_FALSE(dir_.Exists(source() + "csv.struct"));
}

TEST_F(CsvImportTest, TheLongTextColumnHas400CharactersAndValuesAreCutToTheirField) {
  // The setup stores the column quoted; one pair of quotes goes.
  WriteSetupText("DescriptionLong=\"Lang\"\r\n");
  // 500 characters exceed the 400 of the long-text column, and 150 exceed the 100 of an ordinary
  // field, so both values get cut.
  const std::string long_value(500, 'x');
  const std::string short_value(150, 'y');
  WriteCsv("Kurz;Lang\r\n" + short_value + ";" + long_value + "\r\n");
  ASSERT_TRUE(Import().success);
  // Only the long-text column is sized 400; Kurz keeps the default 100.
  EXPECT_EQ(Read(source() + "csv.struct"), "\"Kurz\",\"1\",\"100\"\r\n\"Lang\",\"1\",\"400\"\r\n");
  // 100 y with tag 6; 400 x with tag 12 (hex 0C) and a 4-byte length (hex 190).
  const std::string record = "\x01\x02\x00"s + "\x08\x06\x64"s + std::string(100, 'y') +
                             "\x08\x0C\x90\x01\x00\x00"s + std::string(400, 'x') + "\x00"s;
  EXPECT_EQ(Hex(Read(source() + "main/main.file")), Hex("TPF0\x01"s + record + "\x00"s));
}

TEST(ImportRulesTest, LongDescriptionColumn) {
  struct Case {
    const char* value;
    const char* column;
  };
  // One pair of quotes is stripped only when the value starts and ends with one and something lies
  // between; a lone opening quote or a bare pair stays as given.
  for (const Case& c :
       {Case{"\"Langtext\"", "Langtext"}, Case{"Langtext", "Langtext"}, Case{"\"\"", "\"\""},
        Case{"\"a\"", "a"}, Case{"\"a", "\"a"}, Case{"\"A\",\"B\"", "A\",\"B"}, Case{"", ""}}) {
    EXPECT_EQ(LongDescriptionColumn(c.value), c.column) << c.value;
  }
}

TEST(ImportRulesTest, UniqueColumnNameCountsPerEarlierField) {
  std::vector<DefinedColumn> defined;
  std::vector<std::string> names;
  for (const char* cell : {"Preis", "Preis", "PREIS", "Nr", "preis[1]", "nr"}) {
    std::string name = UniqueColumnName(cell, defined);
    // Each result is recorded lowercased, so later cells also meet the numbered names: preis[1]
    // matches the earlier Preis[1] and becomes preis[1][1], and nr matches Nr and becomes nr[1].
    defined.push_back({AnsiLowerCase(name), 0});
    names.push_back(name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Preis", "Preis[1]", "PREIS[2]", "Nr", "preis[1][1]",
                                             "nr[1]"}));
  // Umlauts compare ignoring case as well.
  std::vector<DefinedColumn> umlauts{{AnsiLowerCase(Utf8ToAnsi("Größe")), 0}};
  // GRÖSSE and Größe are different words, so no suffix; GRÖßE lowercases to the stored größe and
  // is numbered.
  EXPECT_EQ(UniqueColumnName(Utf8ToAnsi("GRÖSSE"), umlauts), Utf8ToAnsi("GRÖSSE"));
  EXPECT_EQ(UniqueColumnName(Utf8ToAnsi("GRÖßE"), umlauts), Utf8ToAnsi("GRÖßE[1]"));
}

TEST_F(CsvImportTest, EmptyHeaderCellsMakeNoFieldAndValuesGoByPosition) {
  // The empty second header cell makes no field, so the struct lists only A and B though the data
  // line holds three values.
  WriteCsv("A;;B\r\n1;2;3\r\n");
  ASSERT_TRUE(Import().success);
  EXPECT_EQ(Read(source() + "csv.struct"), "\"A\",\"1\",\"100\"\r\n\"B\",\"1\",\"100\"\r\n");
  EXPECT_EQ(ReadHex(source() + "main/main.file"),
            Hex(Unhex(FileHex({"01 02 00 08 06 01 31 08 06 01 32 00"}))));
}

TEST_F(CsvImportTest, AColumnNameWithAQuoteIsStoredDoubledAndReadsBack) {
  // The second header cell is unquoted with a quote at its end and keeps it; the third is quoted,
  // so its doubled quotes become single ones. csv.struct doubles every quote again inside its own
  // quoting.
  WriteCsv("Nr;Durchmesser 1/2\";\"Preis \"\"netto\"\"\"\r\n1;x;9\r\n");
  ASSERT_TRUE(Import().success);
  EXPECT_EQ(Read(source() + "csv.struct"),
            "\"Nr\",\"1\",\"100\"\r\n\"Durchmesser 1/2\"\"\",\"1\",\"100\"\r\n"
            "\"Preis \"\"netto\"\"\",\"1\",\"100\"\r\n");
  // Loading the struct must undo that doubling and give the names as they stood in the CSV.
  TVirtualDataSet dataset;
  ASSERT_TRUE(dataset.LoadStructure(source() + "csv.struct", true));
  ASSERT_EQ(dataset.FieldDefs().size(), 3u);
  EXPECT_EQ(dataset.FieldDefs()[1].name, "Durchmesser 1/2\"");
  EXPECT_EQ(dataset.FieldDefs()[2].name, "Preis \"netto\"");
  EXPECT_EQ(dataset.FieldDefs()[2].size, 100);
}

// --- lines and values -----------------------------------------------------------

TEST_F(CsvImportTest, TabSeparatedFilesKeepEmptyCellsInTheirColumns) {
  WriteCsv("Nr\tText\tPreis\r\n1\t\t9,99\r\n2\tMutter\t\r\n");
  ASSERT_TRUE(Import().success);
  EXPECT_EQ(Read(source() + "csv.struct"),
            "\"Nr\",\"1\",\"100\"\r\n\"Text\",\"1\",\"100\"\r\n\"Preis\",\"1\",\"100\"\r\n");
  EXPECT_EQ(ReadHex(source() + "main/main.file"),
            Hex(Unhex(FileHex({"01 02 00 08 06 01 31 09 08 06 04 39 2C 39 39 00",
                               "01 02 00 08 06 01 32 08 06 06 4D 75 74 74 65 72 09 00"}))));
}

TEST_F(CsvImportTest, LinesWithFewerOrMoreFieldsEmptyLinesAndLineBreaks) {
  // Short lines leave the last fields null, surplus values are dropped, empty
  // lines (also LF CR) are skipped, a NUL ends the text.
  WriteCsv(
      "A;B;C\n1\r\r\n2;x;y;z\n\r3;\"q;r\"\r4;;\0"
      "5;5;5\r\n"s);
  ASSERT_TRUE(Import().success);
  EXPECT_EQ(
      ReadHex(source() + "main/main.file"),
      Hex(Unhex(FileHex(
          {"01 02 00 08 06 01 31 09 09 00", "01 02 00 08 06 01 32 08 06 01 78 08 06 01 79 00",
           "01 02 00 08 06 01 33 08 06 03 71 3B 72 09 00", "01 02 00 08 06 01 34 09 09 00"}))));
}

TEST_F(CsvImportTest, Utf8WithBomAndWindows1252GiveTheSameStore) {
  // The header is taken through the code page and back, so the UTF-8 file and the single-byte file
  // below carry the same characters.
  const std::string names = Utf8ToAnsi("Nr;Größe;Text\r\n");
  WriteCsv("\xEF\xBB\xBF" + AnsiToUtf8(names) + "1;" + AnsiToUtf8(Utf8ToAnsi("2½\"")) + ";" +
           "D\xC3\xBC"
           "bel \xE2\x82\xAC\r\n");
  ASSERT_TRUE(Import().success);
  const std::string utf8_struct = Read(source() + "csv.struct");
  const std::string utf8_main = Read(source() + "main/main.file");
  EXPECT_EQ(utf8_struct,
            "\"Nr\",\"1\",\"100\"\r\n\"Gr\xF6\xDF"
            "e\",\"1\",\"100\"\r\n\"Text\",\"1\",\"100\"\r\n");
  // "2½"" has its quote inside an unquoted field; "Dübel €": € is three
  // bytes in UTF-8, ü two.
  EXPECT_EQ(Hex(utf8_main),
            Hex(Unhex(FileHex({"01 02 00 08 06 01 31 08 14 04 00 00 00 32 C2 BD 22 "
                               "08 14 0A 00 00 00 44 C3 BC 62 65 6C 20 E2 82 AC 00"}))));

  // Second run: the same text in the single-byte code page, without BOM, overwriting the first
  // store; struct and main.file must equal the UTF-8 results byte for byte.
  WriteCsv(names +
           "1;2\xBD\";D\xFC"
           "bel \x80\r\n");
  ASSERT_TRUE(Import().success);
  EXPECT_EQ(Read(source() + "csv.struct"), utf8_struct);
  EXPECT_EQ(Hex(Read(source() + "main/main.file")), Hex(utf8_main));
}

TEST_F(CsvImportTest, ValuesThatAreNoPlainUtf8AreDecodedTheLongWay) {
  // A BOM after line 0 is data (U+FEFF, not in the code page: "?"); an
  // overlong form decodes leniently; a character the code page lacks
  // becomes "?"; a value cut inside its UTF-8 keeps whole characters.
  const std::string umlauts = "\xC3\xA4\xC3\xB6";  // äö
  // 99 a plus ä and ö make 101 characters for a 100-character field, so only ä survives, its two
  // UTF-8 bytes kept whole.
  std::string cut_after_99(99, 'a');
  WriteCsv("A;B;C;D\r\n\xEF\xBB\xBFx;\xC1\x81;\xE2\x84\xA2\xE2\x88\x9E;" + cut_after_99 + umlauts +
           "\r\n");
  ASSERT_TRUE(Import().success);
  const std::string record = "\x01\x02\x00"s + "\x08\x06\x02?x"s + "\x08\x06\x01\x41"s +
                             "\x08\x14\x04\x00\x00\x00\xE2\x84\xA2?"s +
                             "\x08\x14\x65\x00\x00\x00"s + cut_after_99 + "\xC3\xA4"s + "\x00"s;
  EXPECT_EQ(Hex(Read(source() + "main/main.file")), Hex("TPF0\x01"s + record + "\x00"s));
}

TEST_F(CsvImportTest, AHeaderOnlyFileGivesFieldsAndNoRecords) {
  // No line break after the header: the last line is read even without a terminator.
  WriteCsv("Nr;Text");
  const ImportResult result = Import();
  ASSERT_TRUE(result.success);
  EXPECT_EQ(result.records, 0);
  EXPECT_EQ(result.categories, 0);
  EXPECT_EQ(Read(source() + "csv.struct"), "\"Nr\",\"1\",\"100\"\r\n\"Text\",\"1\",\"100\"\r\n");
  EXPECT_EQ(ReadHex(source() + "main/main.file"), "54 50 46 30 01 00");
  EXPECT_EQ(Entries(source() + "files"), Names{});
}

TEST_F(CsvImportTest, AMissingOrEmptyFileFailsAsAStoreWithoutStructure) {
  const std::string message = Utf8ToAnsi("Operation bei geschlossener Datenmenge nicht ausführbar");
  // A missing file, an empty one and one whose first byte is NUL all fail with the same message;
  // the NUL ends the text before the header, so no field is defined.
  for (const std::string& content : {"<missing>"s, ""s, "\0Nr;Text\r\n"s}) {
    // The first pass writes nothing, so the CSV does not exist yet; later passes overwrite it.
    if (content != "<missing>") WriteCsv(content);
    try {
      Import();
      ADD_FAILURE() << "no exception";
    } catch (const Exception& error) {
      EXPECT_EQ(error.what(), message);
    }
  }
  EXPECT_FALSE(dir_.Exists(source() + "csv.struct"));
}

// --- categories ---------------------------------------------------------------

TEST_F(CsvImportTest, CategoryRulesOfTheLines) {
  // CategoryCol 3: a line with three fields is not imported; blanks around
  // the value go; blanks only give "Ohne Zuordnung"; letter case counts.
  WriteSetupText("CategoryCol=3\r\n");
  WriteCsv("A;B;C;D\r\n1;2;3\r\n2;;;  Kabel \t\r\n3;;;   \r\n4;;;kabel\r\n5;;;Kabel\r\n6;;;\r\n");
  const ImportResult result = Import();
  ASSERT_TRUE(result.success);
  EXPECT_EQ(result.records, 5);
  EXPECT_EQ(result.categories, 3);
  EXPECT_EQ(Entries(source() + "files"),
            (Names{"Kabel.file", "kabel.file", "Ohne%20Zuordnung.file"}));
  // The stored value is the field as it stands; only the category is trimmed.
  EXPECT_EQ(ReadHex(source() + "files/Kabel.file"),
            Hex(Unhex(FileHex({"01 02 00 08 06 01 32 09 09 08 06 08 20 20 4B 61 62 65 6C 20 00",
                               "01 02 00 08 06 01 35 09 09 08 06 05 4B 61 62 65 6C 00"}))));
  // The blank in Ohne Zuordnung is written as %20 in the file name.
  EXPECT_EQ(ReadHex(source() + "files/Ohne%20Zuordnung.file"),
            Hex(Unhex(FileHex({"01 02 00 08 06 01 33 09 09 08 06 03 20 20 20 00",
                               "01 02 00 08 06 01 36 09 09 09 00"}))));
}

TEST_F(CsvImportTest, WithoutCategoryColumnEveryLineIsOhneZuordnung) {
  // Without CategoryCol even the blank-only line is imported, and every record lands in the one
  // no-category file.
  WriteCsv("A\r\n1\r\n \r\n");
  const ImportResult result = Import();
  ASSERT_TRUE(result.success);
  EXPECT_EQ(result.records, 2);
  EXPECT_EQ(Entries(source() + "files"), (Names{"Ohne%20Zuordnung.file"}));
}

TEST_F(CsvImportTest, CategoryFileNamesAreEncodedAndCollidingNamesKeepTheLaterCategory) {
  WriteSetupText("CategoryCol=1\r\n");
  const std::string long_name(300, 'L');
  // Five distinct categories but four files: / becomes %2F, non-ASCII bytes of the code-page name
  // are percent-encoded, con and CON both map to _CON.file, and the 300-letter name is shortened.
  WriteCsv("Nr;Gruppe\r\n1;Kabel/Leitungen\r\n2;con\r\n3;CON\r\n4;" + long_name + "\r\n5;" +
           AnsiToUtf8(Utf8ToAnsi("Größe")) + "\r\n");
  const ImportResult result = Import();
  ASSERT_TRUE(result.success);
  EXPECT_EQ(result.categories, 5);
  const Names files = Entries(source() + "files");
  ASSERT_EQ(files.size(), 4u);
  EXPECT_TRUE(files.count("Kabel%2FLeitungen.file"));
  EXPECT_TRUE(files.count("Gr%F6%DFe.file"));
  EXPECT_TRUE(files.count("_CON.file"));
  // The over-long name is cut to the file system's limit, not dropped.
  const std::string shortened = FitFileNameLimit(long_name + ".file");
  EXPECT_LE(shortened.size(), 255u);
  EXPECT_TRUE(files.count(shortened));
  // con and CON share a file; CON came later.
  EXPECT_EQ(ReadHex(source() + "files/_CON.file"),
            Hex(Unhex(FileHex({"01 02 00 08 06 01 33 08 06 03 43 4F 4E 00"}))));
}

TEST_F(CsvImportTest, FirstWordRuleChoosesTheCategory) {
  // With both settings the category is the first-word rule applied to the Gruppe value, not the
  // whole value.
  WriteSetupText("CategoryCol=1\r\nCategoryFromFirstWord=1\r\n");
  WriteCsv("Nr;Gruppe\r\n1;Rohr (verzinkt) 1/2 Zoll\r\n2;Kupferrohrbogen 90 Grad\r\n3;ab 12\r\n");
  ASSERT_TRUE(Import().success);
  EXPECT_EQ(Entries(source() + "files"),
            (Names{"verzinkt.file", "Kupferrohrbogen.file", "ab.file"}));
}

TEST(ImportRulesTest, CategoryFromFirstWordRule) {
  struct Case {
    const char* text;
    const char* category;
  };
  // Besides the rules noted per case: /, :, ( and ) are dropped from words (Zubeh/r:(x) gives
  // Zubehrx), and a blank or bracket-only value gives an empty category.
  for (const Case& c : {
           Case{"Rohr (verzinkt) 1/2 Zoll", "verzinkt"},
           Case{"Kupferrohrbogen 90 Grad", "Kupferrohrbogen"},
           Case{"Mutter Muffen", "Mutter"},                        // equally long: the first
           Case{"Muffe Schraube Verschraubung", "Verschraubung"},  // longer than 10: at once
           Case{"Rohrbogen Edelstahlrohre Installationsrohr", "Edelstahlrohre"},
           Case{"ab 12 M10", "ab"},  // none qualifies: the first word
           Case{"M1234567", "M1234567"},
           Case{"", ""},
           Case{"  ", ""},
           Case{"Kabel,Leitung", "Leitung"},                   // commas cut words too
           Case{"\"Gummi schlauch\" Rohr", "Gummi schlauch"},  // a quoted word keeps blanks
           Case{"Zubeh/r:(x)", "Zubehrx"},
           Case{"(((((", ""},
       }) {
    EXPECT_EQ(CategoryFromFirstWordRule(c.text), c.category) << c.text;
  }
}

TEST(ImportRulesTest, CategoryName) {
  // Blanks, tabs and control characters go at both ends; a value that trims to nothing becomes
  // Ohne Zuordnung, the same name NoCategoryName gives for empty input.
  EXPECT_EQ(CategoryName("  Kabel\t "), "Kabel");
  EXPECT_EQ(CategoryName(" \x01\x1F "), "Ohne Zuordnung");
  EXPECT_EQ(CategoryName(""), NoCategoryName());
  EXPECT_EQ(CategoryName("a b"), "a b");
}

// The limit is reported through success and error_text, not an exception, and must leave the
// earlier import untouched with no staging folders left.
TEST_F(CsvImportTest, MoreThan10000CategoriesEndTheImportAndKeepTheOldSource) {
  WriteSetupText("CategoryCol=1\r\n");
  WriteCsv("Nr;Gruppe\r\n1;alt\r\n");
  ASSERT_TRUE(Import().success);
  const std::string old_main = Read(source() + "main/main.file");

  std::string text = "Nr;Gruppe\r\n";
  // i <= kMaxImportCategories yields one distinct category more than the limit.
  for (int i = 0; i <= kMaxImportCategories; ++i) {
    text += std::to_string(i) + ";K" + std::to_string(i) + "\r\n";
  }
  WriteCsv(text);
  // Checked on the calling thread and on workers with 4096-byte blocks, where the categories
  // spread over many blocks.
  for (Cutting cutting : {Cutting{0, std::size_t{8} << 20}, Cutting{2, 4096}}) {
    const ImportResult result = Import(cutting);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.error_text,
              "Mehr als 10000 Kategorien, das ist zuviel.<br><b>Wiederholen Sie den Import, und "
              "weisen Sie anders zu.");
    EXPECT_EQ(Read(source() + "main/main.file"), old_main);
    EXPECT_EQ(Entries(source() + "files"), (Names{"alt.file"}));
    EXPECT_EQ(Entries(source()), (Names{"csv.struct", "files", "main", "setup.txt"}));
  }
}

// --- replacing a source ----------------------------------------------------------

class ReplaceSourceTest : public CsvImportTest {
 protected:
  // A source imported once, with a saved basket.
  void SetUp() override {
    // Imports once with category Alt, then adds a basket that the import does not write, so the
    // tests can see what becomes of baskets.
    WriteSetupText(kOldSetup);
    WriteCsv("Nr;Gruppe\r\n1;Alt\r\n");
    ASSERT_TRUE(Import().success);
    dir_.MakeFolder(source() + "baskets");
    dir_.WriteFile(source() + "baskets/Korb.file", "TPF0\x01\x00"s);
    old_struct_ = Read(source() + "csv.struct");
    old_main_ = Read(source() + "main/main.file");
    old_category_ = Read(source() + "files/Alt.file");
  }

  // The caller's part of an import: the setup as it was, then the new one.
  SetupSnapshot WriteNewSetup(std::string_view text) const {
    // Capture must come before the overwrite; taken after it, the snapshot would hold the new text
    // and a failure could not restore the old one.
    SetupSnapshot previous = CaptureSetup(source());
    dir_.WriteFile(source() + "setup.txt", text);
    return previous;
  }

  // The final check also rules out any extra entry in the source folder, such as a staging folder.
  void ExpectOldSource() const {
    EXPECT_EQ(Read(source() + "csv.struct"), old_struct_);
    EXPECT_EQ(Read(source() + "main/main.file"), old_main_);
    EXPECT_EQ(Entries(source() + "files"), (Names{"Alt.file"}));
    EXPECT_EQ(Read(source() + "files/Alt.file"), old_category_);
    EXPECT_EQ(Read(source() + "setup.txt"), kOldSetup);
    EXPECT_TRUE(dir_.Exists(source() + "baskets/Korb.file"));
    EXPECT_EQ(Entries(source()), (Names{"baskets", "csv.struct", "files", "main", "setup.txt"}));
  }

  // setup.txt must hold exactly these bytes whenever the old source is expected.
  static constexpr std::string_view kOldSetup = "CategoryCol=1\r\n";
  std::string old_struct_;
  std::string old_main_;
  std::string old_category_;
};

TEST_F(ReplaceSourceTest, ASuccessfulImportReplacesTheStoreAndDeletesTheBaskets) {
  // CategoryCol=0 now selects Gruppe, the first column of the new file.
  WriteNewSetup("CategoryCol=0\r\n");
  WriteCsv("Gruppe;Nr\r\nNeu;1\r\n");
  ASSERT_TRUE(Import().success);
  EXPECT_EQ(Entries(source() + "files"), (Names{"Neu.file"}));
  EXPECT_EQ(Read(source() + "csv.struct"), "\"Gruppe\",\"1\",\"100\"\r\n\"Nr\",\"1\",\"100\"\r\n");
  EXPECT_EQ(Read(source() + "setup.txt"), "CategoryCol=0\r\n");
  // The baskets folder stays but is emptied.
  EXPECT_EQ(Entries(source() + "baskets"), Names{});
  EXPECT_EQ(Entries(source()), (Names{"baskets", "csv.struct", "files", "main", "setup.txt"}));
}

TEST_F(ReplaceSourceTest, AFailedImportKeepsStoreBasketsAndTheSetupBefore) {
  // A duplicate column name, a missing file, too many categories.
  SetupSnapshot previous = WriteNewSetup("CategoryCol=0\r\n");
  WriteCsv("A;A[1];A\r\n1;2;3\r\n");
  // Each failure gets the snapshot taken just before, so ExpectOldSource can demand kOldSetup back
  // in setup.txt.
  EXPECT_THROW(Import({0, std::size_t{8} << 20}, previous), Exception);
  ExpectOldSource();

  previous = WriteNewSetup("CategoryCol=0\r\n");
  // Removed after the setup is rewritten, so this failure comes from the missing CSV, run on two
  // workers.
  std::filesystem::remove(csv());
  EXPECT_THROW(Import({2, 64}, previous), Exception);
  ExpectOldSource();

  previous = WriteNewSetup("CategoryCol=0\r\n");
  std::string text = "Nr\r\n";
  for (int i = 0; i <= kMaxImportCategories; ++i) text += "K" + std::to_string(i) + "\r\n";
  WriteCsv(text);
  // The category limit returns instead of throwing, yet the old source and setup must still come
  // back.
  EXPECT_FALSE(Import({2, 64}, previous).success);
  ExpectOldSource();
}

TEST_F(ReplaceSourceTest, AFailedFirstImportRemovesTheSetupItWasGiven) {
  // With no setup.txt the snapshot is taken but marked as not existing, so restoring it means
  // deleting the file.
  std::filesystem::remove(source() + "setup.txt");
  SetupSnapshot previous = WriteNewSetup("CategoryCol=0\r\n");
  EXPECT_TRUE(previous.taken);
  EXPECT_FALSE(previous.existed);
  WriteCsv("A;A[1];A\r\n");
  EXPECT_THROW(Import({0, std::size_t{8} << 20}, previous), Exception);
  EXPECT_FALSE(dir_.Exists(source() + "setup.txt"));
  // Without a snapshot the setup stays as the caller wrote it.
  dir_.WriteFile(source() + "setup.txt", "CategoryCol=0\r\n");
  // The same failing CSV without a snapshot: the import throws and setup.txt keeps the caller's
  // text.
  EXPECT_THROW(Import(), Exception);
  EXPECT_EQ(Read(source() + "setup.txt"), "CategoryCol=0\r\n");
}

TEST_F(ReplaceSourceTest, ARecordFileThatCannotBeWrittenFailsTheImport) {
  test::FaultEnv env;
  // Platform file calls go through env while use is in scope, so the armed faults hit the import's
  // writes.
  platform::ScopedEnv use(env);
  env.SkipSleep();
  WriteCsv("Nr;Gruppe\r\n1;Neu\r\n2;Auch neu\r\n");
  struct Fault {
    const char* what;
    std::function<void()> arm;
    std::string message_start;
  };
  const std::vector<Fault> faults = {
      {"category file not created",
       [&] { env.FailNewWritableFile(test::FaultEnv::kAlways, "Auch%20neu"); },
       "Die Datei der Kategorie \"Auch neu\" kann nicht geschrieben werden.\r\n"},
      {"disk full in main.file", [&] { env.FailAppend(1, "main.file"); },
       "Die Datei \"main/main.file\" kann nicht geschrieben werden.\r\n"},
      {"structure not created",
       [&] { env.FailNewWritableFile(test::FaultEnv::kAlways, "csv.struct"); },
       "Die Strukturdatei \"csv.struct\" kann nicht geschrieben werden.\r\n"},
      {"swap fails half way", [&] { env.FailRename(1, ".import-"); }, ""},
  };
  // Each fault runs against a fresh snapshot; env.Reset clears the previous fault before the next
  // is armed.
  for (const Fault& fault : faults) {
    env.Reset();
    SetupSnapshot previous = WriteNewSetup("CategoryCol=1\r\n");
    fault.arm();
    try {
      Import({2, 16}, previous);
      ADD_FAILURE() << fault.what << ": no exception";
    } catch (const IoError& error) {
      // Only the start of the message is compared; the rename fault's empty prefix accepts any
      // IoError text.
      EXPECT_EQ(std::string(error.what()).substr(0, fault.message_start.size()),
                fault.message_start)
          << fault.what << ": " << error.what();
    }
    // Reset again before checking, so the reads in ExpectOldSource are not faulted.
    env.Reset();
    SCOPED_TRACE(fault.what);
    ExpectOldSource();
  }
}

TEST_F(ReplaceSourceTest, LeftoversOfAnInterruptedImportAreRemoved) {
  // Folders with the .import- and .replaced- prefixes, one with content, stand for an interrupted
  // run; the next successful import must remove them.
  dir_.MakeFolder(source() + ".import-4711-1");
  dir_.MakeFolder(source() + ".import-4711-1/files");
  dir_.WriteFile(source() + ".import-4711-1/files/x.file", "x");
  dir_.MakeFolder(source() + ".replaced-4711-1");
  WriteCsv("Nr;Gruppe\r\n1;Alt\r\n");
  ASSERT_TRUE(Import().success);
  // baskets remains from SetUp; only the leftover folders are gone.
  EXPECT_EQ(Entries(source()), (Names{"baskets", "csv.struct", "files", "main", "setup.txt"}));
}

TEST(SetupSnapshotTest, CaptureAndRestore) {
  ScratchDir dir;
  const std::string folder = dir.path() + "Q/";
  dir.MakeFolder(folder);
  // A folder without setup.txt still gives a taken snapshot, marked as not existing.
  const SetupSnapshot none = CaptureSetup(folder);
  EXPECT_TRUE(none.taken);
  EXPECT_FALSE(none.existed);
  dir.WriteFile(folder + "setup.txt", "A=1\r\n");
  const SetupSnapshot some = CaptureSetup(folder);
  EXPECT_TRUE(some.existed);
  EXPECT_EQ(some.bytes, "A=1\r\n");

  dir.WriteFile(folder + "setup.txt", "B=2\r\n");
  RestoreSetup(folder, some);
  EXPECT_EQ(dir.ReadFile(folder + "setup.txt"), "A=1\r\n");
  // A default snapshot is not taken, so restoring it changes nothing.
  RestoreSetup(folder, SetupSnapshot{});  // not taken: nothing happens
  EXPECT_EQ(dir.ReadFile(folder + "setup.txt"), "A=1\r\n");
  // Restoring the snapshot of a missing file deletes the current one.
  RestoreSetup(folder, none);
  EXPECT_FALSE(dir.Exists(folder + "setup.txt"));
}

}  // namespace
}  // namespace av
