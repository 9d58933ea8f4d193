// Menus whose captions are mini-HTML ("<b>Alles</b> als CSV speichern").
// The action's text is the caption without its markup (what keyboard
// navigation, accessibility and tests see); the markup rides along on the
// action, and the menu's style paints it through DrawMiniHtml and widens
// the menu for it.
//
// GUI thread only.
#pragma once

#include <QString>

class QAction;
class QMenu;

namespace av::ui {

// Adds an action with a mini-HTML caption (in the system's 8-bit text
// already converted to a QString) and lets the menu paint it.
QAction* AddMiniHtmlAction(QMenu& menu, const QString& markup);

// The caption an action was added with; its text for other actions.
QString MiniHtmlCaption(const QAction& action);

// Gives the menu the style that paints mini-HTML captions (idempotent).
void UseMiniHtmlCaptions(QMenu& menu);

}  // namespace av::ui
