/*
 * Tests the basket file helpers: folder and file naming, folder creation, saving rows to an exact
 * byte image, reopening, empty baskets, a basket without fields, bad input files and a failed
 * write. The fixture creates a request rooted in a scratch directory, with source "Q" made
 * current. It also writes a csv.struct that lists the same three fields as kFields.
 */
#include "basket/basket_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/error.h"
#include "common/file_routines.h"
#include "engine/virtual_dataset.h"
#include "sources/csv_request.h"
#include "support/dataset_fixtures.h"
#include "support/scratch_dir.h"

namespace av {
namespace {

using test::AppendRows;
using test::Column;
using test::Hex;
using test::OpenTextDataset;
using test::ScratchDir;

// These names match the csv.struct written by the fixture, so rows and source structure agree.
const std::vector<std::string> kFields = {"Nr", "Text", "Preis"};

// Two rows, the second with an empty (null) text.
const char kTwoRowsHex[] =
    "54 50 46 30 01 "
    "01 02 00 08 06 04 34 37 31 31 08 06 05 4B 61 62 65 6C 08 06 04 31 32 2E 35 00 "
    "01 02 00 08 06 04 30 38 31 35 09 08 06 01 33 00 "
    "00";

// A source "Q" with the structure kFields in its "csv.struct".
class BasketFilesTest : public ::testing::Test {
 protected:
  // The folder must exist before csv.struct can be written into it.
  BasketFilesTest() : request_(scratch_.path() + "root") {
    request_.AddSource("Q");
    request_.SetCurrentSource("Q");
    ForceFolder(request_.SourceFolder());
    // Each line names one field. ABasketWithoutFieldsTakesTheSourceStructure reads its field names
    // from this file.
    scratch_.WriteFile(
        request_.SourceFolder() + "csv.struct",
        "\"Nr\",\"1\",\"100\"\r\n\"Text\",\"1\",\"100\"\r\n\"Preis\",\"1\",\"100\"\r\n");
  }

  ScratchDir scratch_;
  TCSVRequest request_;
};

TEST(BasketNamesTest, FolderProposalAndFileName) {
  // The folder is the source folder with "baskets/" appended.
  EXPECT_EQ(BasketFolder("/daten/Q/"), "/daten/Q/baskets/");
  struct Case {
    const char* address;
    const char* proposed;
  };
  for (const Case& c : std::vector<Case>{
           {"M\xFCller & Co: K\xF6ln/S\xFC"
            "d",
            "M\xFCller & Co K\xF6lnS\xFC"
            "d"},
           {" \tA\\B?C|D>E<F:G/H*I\"J\r\n ", "ABCDEFGHIJ"},
           {"", ""},
           {"Firma Weg 1..", "Firma Weg 1.."},
       }) {
    EXPECT_EQ(ProposedBasketName(c.address), c.proposed) << c.address;
  }

  struct FileCase {
    const char* chosen;
    const char* file;
  };
  // Only the part after the last dot of the file name counts as an extension, and only when it
  // contains no blank. For example, "Angebot." has an empty extension, so the dot is replaced and
  // the result is "Angebot.file". "Weg 1.." becomes "Weg 1..file", while the dot in "k.alt" is
  // ignored.
  for (const FileCase& c : std::vector<FileCase>{
           {"/k/Angebot.txt", "/k/Angebot.file"},
           {"/k/Angebot", "/k/Angebot.file"},
           {"/k/Angebot.file", "/k/Angebot.file"},
           {"/k/Angebot.", "/k/Angebot.file"},
           // Not an extension: the rest of the name stays.
           {"/k/M\xFCller & Co. GmbH", "/k/M\xFCller & Co. GmbH.file"},
           {"/k/Firma Weg 1..", "/k/Firma Weg 1..file"},
           {"/k.alt/Angebot", "/k.alt/Angebot.file"},
       }) {
    EXPECT_EQ(BasketFileName(c.chosen), c.file) << c.chosen;
  }
}

TEST_F(BasketFilesTest, EnsureBasketFolderCreatesIt) {
  const std::string folder = EnsureBasketFolder(request_);
  EXPECT_EQ(folder, request_.SourceFolder() + "baskets/");
  // The folder is actually created on disk, not just named.
  EXPECT_TRUE(scratch_.Exists(folder));
}

TEST_F(BasketFilesTest, SavesTheRowsByteForByteAndOpensThemAgain) {
  TVirtualDataSet& rows = request_.OutgoingRows();
  OpenTextDataset(rows, kFields);
  AppendRows(rows, {{"4711", "Kabel", "12.5"}, {"0815", "", "3"}});
  const std::string file = EnsureBasketFolder(request_) + "Angebot.file";
  SaveBasket(rows, file);
  // The saved file must match kTwoRowsHex byte for byte.
  EXPECT_EQ(Hex(scratch_.ReadFile(file)), kTwoRowsHex);

  // Opening replaces the rows and stands on the first.
  AppendRows(rows, {{"9", "Extra", "1"}});
  ASSERT_TRUE(OpenBasket(request_, file));
  EXPECT_EQ(rows.RecNo(), 1);
  EXPECT_EQ(Column(rows, 0), (std::vector<std::string>{"4711", "0815"}));
  // The null text of the second row reads back as an empty string.
  EXPECT_EQ(Column(rows, 1), (std::vector<std::string>{"Kabel", ""}));
}

TEST_F(BasketFilesTest, AnEmptyBasketIsAnEmptyStore) {
  TVirtualDataSet& rows = request_.OutgoingRows();
  OpenTextDataset(rows, kFields);
  const std::string file = EnsureBasketFolder(request_) + "leer.file";
  SaveBasket(rows, file);
  // A dataset that has fields but no rows still writes a file, with this short fixed byte image.
  EXPECT_EQ(Hex(scratch_.ReadFile(file)), "54 50 46 30 01 00");
}

TEST_F(BasketFilesTest, ABasketWithoutFieldsTakesTheSourceStructure) {
  // The rows are not yet active, so opening must take their field definitions from the source's
  // csv.struct.
  scratch_.WriteFile(scratch_.path() + "alt.file", test::Unhex(kTwoRowsHex));
  TVirtualDataSet& rows = request_.OutgoingRows();
  ASSERT_FALSE(rows.Active());
  ASSERT_TRUE(OpenBasket(request_, scratch_.path() + "alt.file"));
  ASSERT_EQ(rows.FieldCount(), 3);
  EXPECT_EQ(rows.Fields(2).FieldName(), "Preis");
  EXPECT_EQ(Column(rows, 2), (std::vector<std::string>{"12.5", "3"}));
}

TEST_F(BasketFilesTest, AnUnreadableFileLeavesTheBasketEmpty) {
  TVirtualDataSet& rows = request_.OutgoingRows();
  OpenTextDataset(rows, kFields);
  scratch_.WriteFile(scratch_.path() + "kaputt.file", "kein Korb");
  // A file with the wrong content and a missing file both return false. Each leaves the dataset
  // open with no records. A row is appended on each pass so that clearing is checked both times.
  for (const std::string& file :
       {scratch_.path() + "kaputt.file", scratch_.path() + "fehlt.file"}) {
    AppendRows(rows, {{"1", "A", "1"}});
    EXPECT_FALSE(OpenBasket(request_, file)) << file;
    EXPECT_TRUE(rows.Active());
    EXPECT_EQ(rows.RecordCount(), 0) << file;
  }
}

TEST_F(BasketFilesTest, ASaveThatCannotWriteSaysSo) {
  TVirtualDataSet& rows = request_.OutgoingRows();
  OpenTextDataset(rows, kFields);
  AppendRows(rows, {{"1", "A", "1"}});
  // The target folder does not exist, so SaveBasket throws IoError instead of returning a result.
  EXPECT_THROW(SaveBasket(rows, scratch_.path() + "fehlt/ordner/x.file"), IoError);
}

}  // namespace
}  // namespace av
