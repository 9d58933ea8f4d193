/*
 * Tests TCSVRequest::ListCategories on a catalog imported with ImportCsv into a scratch directory.
 * The call fills the list with the full path of each file in the source's category folder and
 * reopens the given dataset with the structure from csv.struct and no records. It also closes the
 * rows collected for sending. When the structure file or the category folder is missing it throws,
 * and the structure case leaves the list and the dataset empty.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/code_page.h"
#include "common/error.h"
#include "engine/virtual_dataset.h"
#include "sources/csv_import.h"
#include "sources/csv_request.h"
#include "support/scratch_dir.h"

namespace av {
namespace {

using test::ScratchDir;

class ListCategoriesTest : public ::testing::Test {
 protected:
  // The root ends in a slash and is the same root request_ is built with.
  std::string root() const { return dir_.path() + "root/"; }
  std::string files() const { return root() + "Kat/files/"; }

  // Imports a small catalog into the source "Kat" and makes it current.
  void ImportCatalog() {
    dir_.MakeFolder(root() + "Kat");
    dir_.WriteFile(root() + "Kat/setup.txt", "CategoryCol=1\r\nDescriptionLong=Text\r\n");
    // The group values cover a slash, the lower-case name "con", a UTF-8 name and a blank one; the
    // expected file names show them as "Kabel/Leitungen", "CON", the ANSI name and "Ohne
    // Zuordnung".
    dir_.WriteFile(dir_.path() + "liste.csv",
                   "Nr;Gruppe;Text\r\n1;Kabel/Leitungen;a\r\n2;con;b\r\n3;Gr\xC3\xB6\xC3\x9F"
                   "e;c\r\n4;  ;d\r\n");
    ImportInput input;
    input.csv_file = dir_.path() + "liste.csv";
    input.store_root = root();
    input.source_name = "Kat";
    // An ASSERT in a helper returns only from the helper, so the calling test goes on.
    ASSERT_TRUE(ImportCsv(input).success);
    request_.SetCurrentSource("Kat");
  }

  ScratchDir dir_;
  // Declared after dir_, so dir_ exists when its path is used here, as members are built in
  // declaration order.
  TCSVRequest request_{dir_.path() + "root/"};
};

TEST_F(ListCategoriesTest, ListsEveryCategoryFileDecodedAndGivesTheStructure) {
  ImportCatalog();
  // The list and the dataset start with content to show that ListCategories replaces it.
  StringList list{"alt"};
  TVirtualDataSet dataset;
  dataset.AddFieldDef("Alt", FieldType::kInteger);
  dataset.Open();
  request_.ListCategories(list, dataset);

  // The test does not rely on the order the files are listed in.
  std::sort(list.begin(), list.end());
  EXPECT_EQ(list, (StringList{files() + "CON.file", files() + Utf8ToAnsi("Größe.file"),
                              files() + "Kabel/Leitungen.file", files() + "Ohne Zuordnung.file"}));
  EXPECT_TRUE(dataset.Active());
  EXPECT_EQ(dataset.RecordCount(), 0);
  ASSERT_EQ(dataset.FieldDefs().size(), 3u);
  EXPECT_EQ(dataset.FieldDefs()[0].name, "Nr");
  EXPECT_EQ(dataset.FieldDefs()[1].name, "Gruppe");
  EXPECT_EQ(dataset.FieldDefs()[2].name, "Text");
  EXPECT_EQ(dataset.FieldDefs()[2].size, 400);
  EXPECT_EQ(dataset.FieldDefs()[2].type, FieldType::kString);
}

TEST_F(ListCategoriesTest, DropsTheRowsCollectedForSending) {
  ImportCatalog();
  // Rows collected from the source shown before (a send leaves the emptied
  // rows open with their structure).
  TVirtualDataSet shown;
  shown.AddFieldDef("Alt", FieldType::kString, 10);
  shown.Open();
  shown.Append();
  shown.Fields(0).SetAsString("x");
  shown.Post();
  // AddRow collects the shown row into OutgoingRows, which is then open with the structure of the
  // shown dataset.
  request_.AddRow(shown);
  ASSERT_TRUE(request_.OutgoingRows().Active());

  StringList list;
  TVirtualDataSet dataset;
  request_.ListCategories(list, dataset);
  EXPECT_FALSE(request_.OutgoingRows().Active());
  EXPECT_TRUE(request_.OutgoingRows().FieldDefs().empty());
  EXPECT_EQ(list.size(), 4u);
}

TEST_F(ListCategoriesTest, FilesOnlyAnyNameNoSubFolders) {
  ImportCatalog();
  // Five entries are expected, the four categories plus notiz.txt: any file name counts, but the
  // subfolder and its file do not.
  dir_.MakeFolder(files() + "Unterordner");
  dir_.WriteFile(files() + "Unterordner/x.file", "");
  dir_.WriteFile(files() + "notiz.txt", "");
  StringList list;
  TVirtualDataSet dataset;
  request_.ListCategories(list, dataset);
  EXPECT_EQ(list.size(), 5u);
  EXPECT_NE(std::find(list.begin(), list.end(), files() + "notiz.txt"), list.end());
}

TEST_F(ListCategoriesTest, ASourceWithoutStructureFails) {
  ImportCatalog();
  std::filesystem::remove(root() + "Kat/csv.struct");
  StringList list{"alt"};
  TVirtualDataSet dataset;
  dataset.AddFieldDef("Alt", FieldType::kInteger);
  dataset.Open();
  try {
    request_.ListCategories(list, dataset);
    FAIL() << "no exception";
  } catch (const Exception& error) {
    EXPECT_EQ(std::string(error.what()),
              "Die Quelle \"Kat\" hat keine lesbare Strukturdatei \"csv.struct\". Bitte "
              "importieren Sie sie neu.");
  }
  // On the failure the list is emptied and the dataset is closed with no fields left.
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(dataset.Active());
  EXPECT_TRUE(dataset.FieldDefs().empty());
}

TEST_F(ListCategoriesTest, ASourceWithoutCategoryFolderFails) {
  ImportCatalog();
  std::filesystem::remove_all(files());
  StringList list;
  TVirtualDataSet dataset;
  EXPECT_THROW(request_.ListCategories(list, dataset), IoError);
}

}  // namespace
}  // namespace av
