/*
 * Tests for CreateDesktopLink and DesktopFolder inside a ScratchDir home. The link is written as a
 * launcher entry file in the desktop folder, named after the link with a .desktop ending added
 * unless the name already ends that way in any letter case. DesktopFolder takes the desktop entry
 * from user-dirs.dirs when one is present and otherwise uses Desktop/ under home. Names and texts
 * are passed in Windows-1252 and stored as UTF-8, both in file names and in the file's content.
 */
#include "platform/desktop_link.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/error.h"
#include "support/scratch_dir.h"

namespace av::platform {
namespace {

// Keeps the permission, set-id and sticky bits so the result compares directly against plain octal
// modes. A failed stat gives -1, which makes any comparison fail.
int Mode(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return -1;
  return static_cast<int>(info.st_mode & 07777);
}

DesktopLink KatalogLink() {
  DesktopLink link;
  link.name = "Reverura & Zozozo Katalog";
  link.program = "/opt/av/artikelview";
  link.arguments = {"Katalog"};
  link.working_folder = "/opt/av/";
  link.description = "Katalog";
  return link;
}

TEST(DesktopLink, LauncherInHomeDesktop) {
  test::ScratchDir dir;
  EXPECT_EQ(DesktopFolder(), dir.home() + "Desktop/");
  const std::string path = CreateDesktopLink(KatalogLink());
  EXPECT_EQ(path, dir.home() + "Desktop/Reverura & Zozozo Katalog.desktop");
  EXPECT_EQ(dir.ReadFile(path),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Reverura & Zozozo Katalog\n"
            "Comment=Katalog\n"
            "Exec=\"/opt/av/artikelview\" \"Katalog\"\n"
            "Path=/opt/av/\n"
            "Terminal=false\n");
  // The launcher file is expected to be marked executable, with mode 0755.
  EXPECT_EQ(Mode(path), 0755);
}

TEST(DesktopLink, UserDirsNameTheDesktop) {
  test::ScratchDir dir;
  dir.MakeFolder(dir.home() + ".config");
  dir.WriteFile(dir.home() + ".config/user-dirs.dirs",
                "# written by xdg-user-dirs-update\n"
                "XDG_DESKTOP_DIR=\"$HOME/Arbeitsfl\xC3\xA4"
                "che\"\n"
                "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
  // The core's text is Windows-1252.
  EXPECT_EQ(DesktopFolder(), dir.home() +
                                 "Arbeitsfl\xE4"
                                 "che/");

  DesktopLink link = KatalogLink();
  link.name = "Reverura & Zozozo M\xFCller.DESKTOP";
  // The argument holds every character that needs escaping in an Exec line: a percent sign,
  // quotes, a dollar sign and a backslash.
  link.arguments = {"M\xFCller 50% \"x\" $y \\z"};
  link.description = "M\xFCller";
  link.working_folder.clear();
  link.icon = "/opt/av/icon.png";
  const std::string path = CreateDesktopLink(link);
  EXPECT_EQ(path, dir.home() +
                      "Arbeitsfl\xE4"
                      "che/Reverura & Zozozo M\xFCller.DESKTOP");
  // In Exec the percent sign is doubled. Each quote and dollar sign gets two backslashes in front,
  // and each backslash becomes four, so "\z" appears as four backslashes and z. Name and Comment
  // are converted to UTF-8. There is no Path line because working_folder is empty, while an Icon
  // line appears because icon is set.
  const std::string expected =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Reverura & Zozozo M\xC3\xBCller\n"
      "Comment=M\xC3\xBCller\n"
      "Exec=\"/opt/av/artikelview\" \"M\xC3\xBCller 50%% \\\\\"x\\\\\" \\\\$y \\\\\\\\z\"\n"
      "Icon=/opt/av/icon.png\n"
      "Terminal=false\n";
  // The file is read back by its UTF-8 name, which shows the Windows-1252 name was converted
  // before the file was created.
  EXPECT_EQ(dir.ReadFile(dir.home() + "Arbeitsfl\xC3\xA4"
                                      "che/Reverura & Zozozo M\xC3\xBCller.DESKTOP"),
            expected);

  // Written again, the link is replaced.
  link.description = "neu";
  // A second call with the same name overwrites the existing launcher instead of failing.
  CreateDesktopLink(link);
  EXPECT_NE(dir.ReadFile(dir.home() + "Arbeitsfl\xC3\xA4"
                                      "che/Reverura & Zozozo M\xC3\xBCller.DESKTOP")
                .find("Comment=neu\n"),
            std::string::npos);
}

TEST(DesktopLink, UnwritableDesktopThrows) {
  test::ScratchDir dir;
  // A file where the desktop folder should be.
  dir.WriteFile(dir.home() + "Desktop", "kein Ordner");
  // A plain file named Desktop blocks creating anything beneath it, and the failure surfaces as
  // IoError.
  EXPECT_THROW(CreateDesktopLink(KatalogLink()), IoError);
}

}  // namespace
}  // namespace av::platform
