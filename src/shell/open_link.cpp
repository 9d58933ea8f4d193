/*
 * Builds a source's picture folder path and opens each link named in a grid cell through the show
 * callback. Missing pictures are replaced by a hint file.
 */
#include "shell/open_link.h"

#include "common/file_routines.h"
#include "shell/grid_cell_rules.h"

namespace av {

std::string PicturesFolder(const std::string& root, std::string_view source) {
  return root + std::string(source) + "/images/";
}

int OpenLink(const std::string& pictures_folder, std::string_view text, const ShowFileFn& show) {
  if (!IsLinkText(text)) return 0;
  int shown = 0;
  for (const std::string& part : SplitLinks(text)) {
    const std::string name = CleanLink(part);
    const std::string picture = pictures_folder + name;
    // An empty cleaned name would name the folder itself, so it gets the hint as well.
    if (!name.empty() && FileExists(picture)) {
      show(picture);
    } else {
      const std::string hint = pictures_folder + std::string(kPictureHintText) + ".txt";
      SaveListRetrying({std::string(kPictureHintText)}, hint);
      show(hint);
    }
    // Hints are counted too, so a link text yields one shown file per link.
    ++shown;
  }
  return shown;
}

}  // namespace av
