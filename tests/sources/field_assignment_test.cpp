/*
 * Tests the field assignment between a TCSVSetup and a file's column names. FillAssignment turns a
 * setup into role lists, where roles[i] holds the column names given to role i. DropEntry and
 * RemoveRoleEntry edit those lists, and TakeAssignment writes them back into a setup. The price
 * factor is shown and read through the global number format, so tests set the default with
 * SetNumberFormat before relying on it and restore it after changing it.
 */
#include "sources/field_assignment.h"

#include <gtest/gtest.h>

#include "common/number_format.h"

namespace av {
namespace {

const std::vector<std::string> kColumns = {"Nr", "Text", "Gruppe", "Preis", "ME"};

using Names = std::vector<std::string>;

TEST(FieldAssignment, FillShowsTheSetup) {
  // Under the default format the factor is shown with a decimal comma, as the expected "1,25"
  // shows.
  SetNumberFormat(NumberFormat{});
  TCSVSetup setup;
  setup.CategoryColName = "Gruppe";
  // Setup lists hold quoted names separated by commas; FillAssignment unquotes them into role 1.
  setup.FindCols = "\"Nr\",\"Text\"";
  setup.HighlightBold = "Nr";
  setup.Price = "\"Preis\"";
  setup.PriceFactor = 1.25;
  setup.CategoryFromFirstWord = true;
  const FieldAssignment a = FillAssignment(kColumns, setup);
  EXPECT_EQ(a.columns, kColumns);
  EXPECT_EQ(a.roles[0], Names{"Gruppe"});
  EXPECT_EQ(a.roles[1], (Names{"Nr", "Text"}));
  EXPECT_EQ(a.roles[2], Names{"Nr"});
  // A role the setup leaves empty stays empty.
  EXPECT_EQ(a.roles[3], Names{});
  EXPECT_EQ(a.roles[7], Names{"Preis"});
  EXPECT_EQ(a.factor_text, "1,25");
  EXPECT_TRUE(a.first_word);

  // A category column the new file lacks is not shown; no factor shows 1.
  setup.CategoryColName = "Warengruppe";
  // A factor of 0 is shown as "1".
  setup.PriceFactor = 0;
  const FieldAssignment b = FillAssignment(kColumns, setup);
  EXPECT_EQ(b.roles[0], Names{});
  EXPECT_EQ(b.factor_text, "1");
}

TEST(FieldAssignment, DropsFollowTheRoles) {
  // Lists are named by strings: "LB" is the column list and a role's list is its index as text.
  // Roles 0, 7 and 8 are single, so a new drop replaces their column; the others append, even a
  // column they already hold.
  FieldAssignment a = FillAssignment(kColumns, TCSVSetup{});
  // Single roles keep the last column, list roles collect (twice as well).
  EXPECT_TRUE(DropEntry(a, "LB", 3, -1, "7", -1));
  EXPECT_TRUE(DropEntry(a, "LB", 1, -1, "7", 0));
  EXPECT_EQ(a.roles[7], Names{"Text"});
  EXPECT_TRUE(DropEntry(a, "LB", 0, -1, "1", -1));
  EXPECT_TRUE(DropEntry(a, "LB", 1, -1, "1", -1));
  EXPECT_TRUE(DropEntry(a, "LB", 1, -1, "1", 0));
  EXPECT_EQ(a.roles[1], (Names{"Nr", "Text", "Text"}));
  EXPECT_TRUE(DropEntry(a, "LB", 2, -1, "0", -1));
  EXPECT_TRUE(DropEntry(a, "LB", 4, -1, "0", -1));
  EXPECT_EQ(a.roles[0], Names{"ME"});
  EXPECT_TRUE(DropEntry(a, "LB", 4, -1, "8", -1));
  EXPECT_TRUE(DropEntry(a, "LB", 3, -1, "8", -1));
  EXPECT_EQ(a.roles[8], Names{"Preis"});

  // Reordering inside a list; outside its entries or on the same place
  // nothing happens.
  EXPECT_TRUE(DropEntry(a, "1", 0, 0, "1", 2));
  EXPECT_EQ(a.roles[1], (Names{"Text", "Text", "Nr"}));
  EXPECT_TRUE(DropEntry(a, "1", 2, 2, "1", 0));
  EXPECT_EQ(a.roles[1], (Names{"Nr", "Text", "Text"}));
  // Dropping on the same place, without a target place or from an entry that does not exist
  // returns false.
  EXPECT_FALSE(DropEntry(a, "1", 1, 1, "1", 1));
  EXPECT_FALSE(DropEntry(a, "1", 1, 1, "1", -1));
  EXPECT_FALSE(DropEntry(a, "1", 5, 5, "1", 0));
  // Another role list does not change.
  EXPECT_FALSE(DropEntry(a, "1", 0, 0, "7", 0));
  EXPECT_EQ(a.roles[7], Names{"Text"});
  // A column dropped on the column list does nothing.
  EXPECT_FALSE(DropEntry(a, "LB", 0, 0, "LB", 1));
  EXPECT_EQ(a.columns, kColumns);

  // Back on the column list: the role's selected entry goes.
  EXPECT_TRUE(DropEntry(a, "1", 1, 1, "LB", 0));
  EXPECT_EQ(a.roles[1], (Names{"Nr", "Text"}));
  EXPECT_FALSE(DropEntry(a, "1", 0, -1, "LB", 0));
  EXPECT_TRUE(RemoveRoleEntry(a, 1, 0));
  EXPECT_EQ(a.roles[1], Names{"Text"});
  // An index past the end of the role list is refused.
  EXPECT_FALSE(RemoveRoleEntry(a, 1, 3));
  EXPECT_FALSE(DropEntry(a, "9", 0, 0, "1", 0));
}

TEST(FieldAssignment, TakeMakesTheSetup) {
  SetNumberFormat(NumberFormat{});
  FieldAssignment a;
  // The category column is written with blanks around it, yet " Gruppe " matches "Gruppe" at index
  // 1.
  a.columns = {"Nr", " Gruppe ", "Preis"};
  a.roles[0] = {"Gruppe"};
  a.roles[1] = {"Nr", "Te\"xt"};
  a.roles[7] = {"Preis"};
  a.factor_text = " 1.5 ";
  a.first_word = true;
  TCSVSetup old;
  old.PartNumber = "\"Alt\"";
  // Roles left empty clear the old setup's fields, so PartNumber "Alt" does not survive, and
  // quotes in names are doubled.
  const TCSVSetup setup = TakeAssignment(a, old, "/daten/k.xlsx");
  EXPECT_EQ(setup.CategoryColName, "Gruppe");
  EXPECT_EQ(setup.CategoryCol, 1);
  EXPECT_EQ(setup.FindCols, "\"Nr\",\"Te\"\"xt\"");
  EXPECT_EQ(setup.HighlightBold, "");
  EXPECT_EQ(setup.PartNumber, "");
  EXPECT_EQ(setup.Price, "\"Preis\"");
  EXPECT_DOUBLE_EQ(setup.PriceFactor, 1.5);
  EXPECT_TRUE(setup.CategoryFromFirstWord);
  EXPECT_EQ(setup.OrgFileName, "/daten/k.xlsx");

  struct FactorCase {
    const char* text;
    double value;
  };
  // Under the default format both "1,5" and " 1.5 " read as 1.5; text that is no number, and empty
  // text, give 0.
  for (const FactorCase& c :
       {FactorCase{"1,5", 1.5}, FactorCase{"2", 2}, FactorCase{"abc", 0}, FactorCase{"", 0}}) {
    a.factor_text = c.text;
    EXPECT_DOUBLE_EQ(TakeAssignment(a, old, "").PriceFactor, c.value) << c.text;
  }
  // With the decimal point as separator "1.5" reads the same.
  NumberFormat swiss;
  swiss.decimal_separator = '.';
  swiss.thousand_separator = '\'';
  SetNumberFormat(swiss);
  a.factor_text = "1.5";
  EXPECT_DOUBLE_EQ(TakeAssignment(a, old, "").PriceFactor, 1.5);
  // The format is global, so the default is restored for the checks below and for later tests.
  SetNumberFormat(NumberFormat{});

  // A category name that matches no column, and none at all.
  a.roles[0] = {"Fehlt"};
  EXPECT_EQ(TakeAssignment(a, old, "").CategoryCol, -1);
  a.roles[0].clear();
  // A column of blanks does not match an empty category name, so CategoryCol stays -1.
  a.columns.push_back("  ");
  const TCSVSetup none = TakeAssignment(a, old, "");
  EXPECT_EQ(none.CategoryColName, "");
  EXPECT_EQ(none.CategoryCol, -1);
}

TEST(FieldAssignment, RoleTable) {
  EXPECT_EQ(kRoles[0].label, "Feld Category <FONT color=\"#FF0000\">(empfohlen)</FONT>");
  EXPECT_EQ(kRoles[3].label, "Felder hervorheben, wenn Wert <> 0");
  EXPECT_EQ(kRoles[5].field, &TCSVSetup::DescriptionLong);
  int singles = 0;
  // Three roles are single, the same three whose drops replaced their entry above.
  for (const RoleInfo& role : kRoles) singles += role.single ? 1 : 0;
  EXPECT_EQ(singles, 3);
  EXPECT_TRUE(kRoles[0].single && kRoles[7].single && kRoles[8].single);
}

}  // namespace
}  // namespace av
