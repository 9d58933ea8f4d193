#include <gtest/gtest.h>

#include <string>

#include "common/error.h"
#include "engine/virtual_dataset.h"
#include "support/dataset_fixtures.h"

namespace av {
namespace {

using test::AppendRows;
using test::OpenTextDataset;

constexpr LocateOptions kPartial{false, true};
constexpr LocateOptions kExact{false, false};
constexpr LocateOptions kExactNoCase{true, false};

class DatasetLocateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenTextDataset(ds_, {"Nr", "Text", "Gruppe"});
    AppendRows(ds_, {{"100", "Kupferdraht", "Draht"},
                     {"200", "Rohrschelle", "Befestigung"},
                     {"300", "Kupferrohr 15mm", "Rohre"},
                     {"400", "Rohr", "KUPFER"},
                     {"500", "kupfer rohr", "Sonstiges"}});
    ds_.First();
  }

  std::string Nr() { return ds_.Fields(0).AsString(); }

  TVirtualDataSet ds_;
};

TEST_F(DatasetLocateTest, EveryWordInSomeFieldIgnoringCase) {
  ASSERT_TRUE(ds_.Locate("*", "rohr,kupfer", kPartial));
  EXPECT_EQ(Nr(), "300");  // both words in one field
  ASSERT_TRUE(ds_.Locate("*", "ROHR,befestigung", kPartial));
  EXPECT_EQ(Nr(), "200");  // the words in different fields
}

TEST_F(DatasetLocateTest, FieldListRestrictsTheSearch) {
  ASSERT_TRUE(ds_.Locate("Text; Gruppe", "rohr,kupfer", kPartial));
  EXPECT_EQ(Nr(), "300");
  ASSERT_TRUE(ds_.Locate("Gruppe", "kupfer", kPartial));
  EXPECT_EQ(Nr(), "400");
  EXPECT_THROW(ds_.Locate("Text;Preis", "x", kPartial), Exception);
}

TEST_F(DatasetLocateTest, NotFoundKeepsThePosition) {
  ds_.SetRecNo(3);
  EXPECT_FALSE(ds_.Locate("*", "rohr,messing", kPartial));
  EXPECT_EQ(ds_.RecNo(), 3);
}

TEST_F(DatasetLocateTest, ExactMatchesWholeTexts) {
  EXPECT_FALSE(ds_.Locate("Text", "rohr", kExact));
  ASSERT_TRUE(ds_.Locate("Text", "Rohr", kExact));
  EXPECT_EQ(Nr(), "400");
  ASSERT_TRUE(ds_.Locate("Gruppe", "kupfer", kExactNoCase));
  EXPECT_EQ(Nr(), "400");
  // A quoted word keeps its blank: one word, the whole text.
  ASSERT_TRUE(ds_.Locate("Text", "\"Kupfer Rohr\"", kExactNoCase));
  EXPECT_EQ(Nr(), "500");
}

TEST_F(DatasetLocateTest, AValueWithoutWordsMatchesAsAWhole) {
  // Comma-text splitting of a blank gives no words: the blank itself is
  // searched.
  ASSERT_TRUE(ds_.Locate("*", " ", kPartial));
  EXPECT_EQ(Nr(), "300");
}

TEST(DatasetLocateTypedTest, TypedFieldsCompareByTheirReading) {
  TVirtualDataSet ds;
  ds.AddFieldDef("Nr", FieldType::kInteger);
  ds.AddFieldDef("Preis", FieldType::kFloat);
  ds.AddFieldDef("Aktiv", FieldType::kBoolean);
  ds.AddFieldDef("Tag", FieldType::kDate);
  ds.Open();
  AppendRows(ds, {{"1234", "", "", ""}, {"77", "2,5", "True", "24.12.2023"}});
  struct Case {
    const char* fields;
    const char* value;
    LocateOptions options;
    int rec_no;  // 0: not found
  };
  const Case cases[] = {
      {"Nr", "12", kPartial, 1},  // the field's text cut to the word's length
      {"Nr", "12", kExact, 0},
      {"Nr", "77", kExact, 2},
      {"Preis", "\"2,5\"", kExact, 2},  // unquoted, the comma would cut it in two
      {"Preis", "2,5", kExact, 0},
      {"Preis", "rohr", kExact, 0},  // not a number: matches no price
      {"Aktiv", "true", kExact, 2},
      {"Aktiv", "false", kExact, 1},  // a null boolean reads as false
      {"Aktiv", "rohr", kExact, 0},
      {"Tag", "24.12.2023", kExact, 2},
      {"Tag", "rohr", kExact, 0},
  };
  for (const Case& c : cases) {
    ds.First();
    const bool found = ds.Locate(c.fields, c.value, c.options);
    EXPECT_EQ(found, c.rec_no != 0) << c.fields << " " << c.value;
    if (found) {
      EXPECT_EQ(ds.RecNo(), c.rec_no) << c.fields << " " << c.value;
    }
  }
}

}  // namespace
}  // namespace av
