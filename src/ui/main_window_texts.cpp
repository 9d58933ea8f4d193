/*
 * Builds the main window's caption, the info strip's markup and the program's version string.
 * These are plain string helpers with no Qt types and no state shared between them.
 */
#include "ui/main_window_texts.h"

namespace av::ui {

std::string CaptionFor(std::string_view version_answer, std::string_view own_version) {
  if (version_answer.empty()) return std::string(kNoHostCaption);
  // Only the text after the first comma names the host's version, so "x,7.2" yields "Version 7.2".
  // An answer without a comma still yields a caption, with an empty host part.
  const std::size_t comma = version_answer.find(',');
  const std::string_view host =
      comma == std::string_view::npos ? std::string_view() : version_answer.substr(comma + 1);
  std::string caption = "Version ";
  caption += host;
  caption += " | Programmversion ";
  caption += own_version;
  return caption;
}

std::string InfoBarMarkup(std::string_view text) {
  return "<A href=\"xx\"></U>" + std::string(text) + "</A>";
}

std::string ProgramVersion() {
#ifdef AV_PROGRAM_VERSION
  return AV_PROGRAM_VERSION;
#else
  return "0";
#endif
}

}  // namespace av::ui
