/*
 * Tests TQueryFileEnumerator. It maps category file paths to lower-case keys relative to a folder
 * and fills node data from a path. It also decides which existing tree nodes match a path when two
 * paths differ only in case.
 */
#include "tree/query_enumerator.h"

#include <gtest/gtest.h>

namespace av {
namespace {

const std::string kFolder = "/r/Kat/files/";

TEST(QueryEnumeratorTest, TheKeyIsTheWholeRelativeNameInLowerCase) {
  // The second path matches the folder despite its case; the third lies outside it.
  const StringList list = {kFolder + "Kabel/Leitungen.file", "/R/KAT/FILES/Rohr\\Bogen.file",
                           "/anderswo/X.file"};
  TQueryFileEnumerator enumerator(kFolder, list);
  struct Case {
    std::string path;
    std::string key;
  };
  // The folder prefix is dropped only where it matches, ignoring case. A backslash stays, and the
  // byte above 127 is lowered as well.
  const Case cases[] = {
      {list[0], "kabel/leitungen.file"},
      {list[1], "rohr\\bogen.file"},
      {list[2], "/anderswo/x.file"},
      {kFolder + "\xC4rmel.FILE", "\xE4rmel.file"},
  };
  for (const Case& c : cases) {
    enumerator.SetKey(c.path);
    EXPECT_EQ(enumerator.Key(), c.key);
    EXPECT_FALSE(enumerator.Ambiguous());
  }
}

TEST(QueryEnumeratorTest, NodeDataOfACategory) {
  const StringList list = {kFolder + "Kabel/Leitungen.file", kFolder + ".file", kFolder + "v1.5/x",
                           kFolder + "notiz.txt", kFolder + "LIESMICH"};
  TQueryFileEnumerator enumerator(kFolder, list);
  struct Case {
    std::u16string caption;
    std::string uid;
  };
  // Captions drop the file name's extension but not a dot inside a folder name. A name with
  // nothing before its extension is expected as "Unbekannt[1]" for the entry at index 1.
  const Case cases[] = {
      {u"Kabel/Leitungen", "kabel/leitungen.file"},
      {u"Unbekannt[1]", ".file"},
      {u"v1.5/x", "v1.5/x"},
      {u"notiz", "notiz.txt"},
      {u"LIESMICH", "liesmich"},
  };
  for (std::size_t i = 0; i < list.size(); ++i) {
    TNodeData data;
    enumerator.FillNodeData(i, list, data);
    EXPECT_EQ(data.Caption, cases[i].caption) << i;
    EXPECT_EQ(data.Uid, cases[i].uid) << i;
    EXPECT_EQ(data.Query, list[i]) << i;
  }
}

TEST(QueryEnumeratorTest, MatchesByUidAndForSharedKeysByQuery) {
  const StringList list = {kFolder + "Kabel.file", kFolder + "kabel.file", kFolder + "Rohr.file"};
  TQueryFileEnumerator enumerator(kFolder, list);
  TreeNode legacy(TNodeData{u"Kabel", "kabel.file", kFolder + "Kabel.file"});
  TreeNode exact(TNodeData{u"Kabel", "Kabel.file", "/alt/files/Kabel.file"});
  TreeNode lower(TNodeData{u"kabel", "kabel.file", kFolder + "kabel.file"});
  TreeNode rohr(TNodeData{u"Rohr", "rohr.file", "/alt/files/Rohr.file"});
  TreeNode folder(TNodeData{u"Rohr", "Rohr.file", ""});

  // The first two paths share the key "kabel.file", so the key is ambiguous. The new Uid keeps the
  // path's case, and the candidates are the lower-case key and that exact spelling.
  enumerator.SetKey(list[0]);
  EXPECT_TRUE(enumerator.Ambiguous());
  EXPECT_EQ(enumerator.NewUid(), "Kabel.file");
  EXPECT_EQ(enumerator.CandidateUids(), (std::vector<std::string>{"kabel.file", "Kabel.file"}));
  // A node with the lower-case Uid matches only when its Query is this very path; a node with the
  // exact Uid matches wherever its Query points.
  EXPECT_TRUE(enumerator.Match(legacy));
  EXPECT_TRUE(enumerator.Match(exact));
  EXPECT_FALSE(enumerator.Match(lower));
  EXPECT_EQ(enumerator.Matches().size(), 2u);

  // SetKey clears the matches gathered for the previous key.
  enumerator.SetKey(list[1]);
  EXPECT_EQ(enumerator.NewUid(), "kabel.file");
  EXPECT_TRUE(enumerator.Matches().empty());
  EXPECT_FALSE(enumerator.Match(legacy));
  EXPECT_FALSE(enumerator.Match(exact));
  EXPECT_TRUE(enumerator.Match(lower));

  // With no second path the lower-case Uid alone decides, and Uids compare with case, so
  // "Rohr.file" fails.
  enumerator.SetKey(list[2]);
  EXPECT_FALSE(enumerator.Ambiguous());
  EXPECT_EQ(enumerator.NewUid(), "rohr.file");
  EXPECT_TRUE(enumerator.Match(rohr)) << "the Uid decides, wherever the query points";
  EXPECT_FALSE(enumerator.Match(folder));
}

}  // namespace
}  // namespace av
