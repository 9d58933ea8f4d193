/*
 * Checks that a cell's link text opens pictures from a catalogue's images folder. PicturesFolder
 * builds the folder path. OpenLink splits the text into links, calls the show callback once per
 * link and returns the count, showing a hint text file it writes into the folder in place of a
 * picture that is not there.
 */
#include "shell/open_link.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/scratch_dir.h"

namespace av {
namespace {

TEST(OpenLinkTest, ShowsEachPictureOrTheHintFile) {
  test::ScratchDir scratch;
  const std::string folder = PicturesFolder(scratch.path(), "Katalog");
  EXPECT_EQ(folder, scratch.path() + "Katalog/images/");
  scratch.MakeFolder("Katalog");
  scratch.MakeFolder("Katalog/images");
  scratch.WriteFile("Katalog/images/a.jpg", "jpg");
  std::vector<std::string> shown;
  const auto show = [&](const std::string& file) { shown.push_back(file); };

  // a.jpg exists and is shown from the folder; b.jpg does not, so the second call shows the hint
  // file instead.
  EXPECT_EQ(OpenLink(folder, "picture://a.jpg\xACpicture://b.jpg", show), 2);
  const std::string hint = folder + "Bilder m\xFCssen in dieses Verzeichnis gelegt werden.txt";
  EXPECT_EQ(shown, (std::vector<std::string>{folder + "a.jpg", hint}));
  // The hint file holds its one line (the name is UTF-8 on the disk).
  EXPECT_EQ(scratch.ReadFile("Katalog/images/Bilder m\xC3\xBCssen in dieses Verzeichnis gelegt "
                             "werden.txt"),
            "Bilder m\xFCssen in dieses Verzeichnis gelegt werden\r\n");
}

TEST(OpenLinkTest, NonLinksOpenNothing) {
  test::ScratchDir scratch;
  int calls = 0;
  const auto show = [&](const std::string&) { ++calls; };
  // Upper-case schemes and plain words are not links: nothing is shown, 0 is returned and the
  // images folder is never created.
  EXPECT_EQ(OpenLink(scratch.path() + "images/", "HTTP://a.jpg", show), 0);
  EXPECT_EQ(OpenLink(scratch.path() + "images/", "Rohr", show), 0);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(scratch.Exists("images"));
}

}  // namespace
}  // namespace av
