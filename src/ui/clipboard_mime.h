// The program's registered clipboard formats ("CSV", the category tree's
// node formats) as MIME types of their own, so that they travel beside the
// plain text other programs read.
//
// GUI thread only.
#pragma once

#include <QString>
#include <string_view>

namespace av::ui {

inline QString RegisteredFormatMime(std::string_view format) {
  return QStringLiteral("application/x-artikelview;format=\"%1\"")
      .arg(QString::fromLatin1(format.data(), static_cast<qsizetype>(format.size())));
}

// The registered format of CSV text (Windows-1252, lines ended by CR LF):
// rows copied in the grid, pasted into the source list.
inline constexpr std::string_view kCsvClipboardFormat = "CSV";

}  // namespace av::ui
