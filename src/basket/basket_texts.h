// The fixed texts of the basket window, and the captions the main window's
// buttons take when basket mode starts and ends. Windows-1252 like every
// core text. Pure; any thread.
#pragma once

#include <string_view>

namespace av {

inline constexpr std::string_view kBasketFormName = "BasketCustomView";
inline constexpr std::string_view kBasketCaption = "Korb";
inline constexpr std::string_view kBasketSendCaption = "Senden";
inline constexpr std::string_view kBasketOpenCaption =
    "Korb \xF6"
    "ffnen";
inline constexpr std::string_view kBasketSaveCaption = "Diesen Korb speichern";
inline constexpr std::string_view kBasketEmptyCaption = "Korb leeren";

// The main window's buttons around basket mode.
inline constexpr std::string_view kStartBasketCaption = "Start Korb";
inline constexpr std::string_view kAddToBasketCaption = "Zum Korb hinzuf\xFCgen [F7]";
inline constexpr std::string_view kSendRowCaption = "Zeile nach Orvanta senden  [F7]";

// Said when a basket could not be written, followed by the system's text: a
// basket the user believes saved must not be lost without a word.
inline constexpr std::string_view kBasketNotSaved = "Der Korb konnte nicht gespeichert werden:";

}  // namespace av
