// Text between the core (Windows-1252 bytes) and Qt (UTF-16). Any thread.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace av::ui {

QString FromAnsi(std::string_view ansi);
// Characters outside Windows-1252 become "?".
std::string ToAnsi(const QString& text);

}  // namespace av::ui
