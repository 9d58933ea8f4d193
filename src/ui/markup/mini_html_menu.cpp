/*
 * Lets QMenu items show mini-HTML captions. AddMiniHtmlAction stores the markup in a dynamic
 * property and gives the action the caption's plain text. A shared proxy style then finds that
 * markup again while painting and sizing: drawControl finds it through the action under the item
 * rectangle, and sizeFromContents through the item text, which must still equal the plain caption.
 * The style lets the base style paint everything except the caption, which DrawMiniHtml paints
 * into the text area.
 */
#include "ui/markup/mini_html_menu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <algorithm>

#include "common/mini_html.h"
#include "ui/markup/mini_html_painter.h"

namespace av::ui {

namespace {

// Name of the dynamic QAction property that holds the markup; an empty value means a plain action.
constexpr const char* kMarkupProperty = "miniHtmlCaption";

// Margins of the menu item layout of the common styles (Fusion, Windows):
// the frame and check column before the text, the border after it.
constexpr int kCheckColumnOffset = 4;
constexpr int kMinimumCheckColumn = 21;
constexpr int kTextMargin = 3;
constexpr int kVerticalMargin = 2;

QString MarkupOf(const QAction* action) {
  return action == nullptr ? QString() : action->property(kMarkupProperty).toString();
}

// The caption part of an item's text (before the shortcut's tab).
QString CaptionPart(const QString& text) {
  const int tab = text.indexOf(QLatin1Char('\t'));
  return tab < 0 ? text : text.left(tab);
}

// Matches only actions that carry markup; with duplicate captions the first such action in menu
// order wins.
QAction* ActionWithText(const QMenu& menu, const QString& text) {
  const QString caption = CaptionPart(text);
  for (QAction* action : menu.actions()) {
    if (!MarkupOf(action).isEmpty() && action->text() == caption) return action;
  }
  return nullptr;
}

class MiniHtmlMenuStyle : public QProxyStyle {
 public:
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    const auto* menu = qobject_cast<const QMenu*>(widget);
    QString markup;
    if (element == CE_MenuItem && item != nullptr && menu != nullptr &&
        item->menuItemType == QStyleOptionMenuItem::Normal) {
      markup = MarkupOf(menu->actionAt(item->rect.center()));
    }
    // Separators, other elements and actions without markup are painted entirely by the base
    // style.
    if (markup.isEmpty()) return QProxyStyle::drawControl(element, option, painter, widget);

    // The style paints the background, check, icon and shortcut; the
    // caption is ours.
    QStyleOptionMenuItem rest(*item);
    const int tab = rest.text.indexOf(QLatin1Char('\t'));
    // Only the tab and shortcut are kept, so the base style paints everything except the caption.
    rest.text = tab < 0 ? QString() : rest.text.mid(tab);
    QProxyStyle::drawControl(element, &rest, painter, widget);

    const QRect& r = item->rect;
    // Left edge of the caption: for a 22-pixel row, 22 * 0.79 = 17 and an icon width of 16, the
    // minimum 21 wins, so left = 4 + 21 + 3 = 28.
    const int check_column =
        std::max({static_cast<int>(r.height() * 0.79), item->maxIconWidth, kMinimumCheckColumn});
    const int left = kCheckColumnOffset + check_column + kTextMargin;
    QRect text_rect(r.x() + left, r.y() + kVerticalMargin,
                    r.width() - left - kTextMargin - item->reservedShortcutWidth,
                    r.height() - 2 * kVerticalMargin);
    // Mirrors the text rectangle inside the item for right-to-left layouts.
    text_rect = visualRect(item->direction, r, text_rect);

    const bool enabled = (item->state & State_Enabled) != 0;
    // A disabled item is never shown as selected, so its caption keeps the normal text colour and
    // is greyed through options.disabled.
    const bool selected = enabled && (item->state & State_Selected) != 0;
    MiniHtmlOptions options;
    options.menu_caption = true;
    options.disabled = !enabled;
    options.palette = item->palette;
    options.text_color = item->palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    painter->save();
    painter->setFont(item->font);
    const QSize size = MeasureMiniHtml(item->font, markup, text_rect.width(), options).size;
    // Centres the caption vertically by moving the top down by half the spare height, never up
    // when the caption is taller.
    text_rect.setTop(text_rect.top() + std::max(0, (text_rect.height() - size.height()) / 2));
    DrawMiniHtml(*painter, markup, text_rect, options);
    painter->restore();
  }

  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override {
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    const auto* menu = qobject_cast<const QMenu*>(widget);
    if (type != CT_MenuItem || item == nullptr || menu == nullptr) return result;
    // The style only has the item text here; an action whose text was changed after
    // AddMiniHtmlAction is no longer found and keeps the base size.
    const QString markup = MarkupOf(ActionWithText(*menu, item->text));
    if (markup.isEmpty()) return result;
    // Bold words are wider than the plain caption the style measured.
    MiniHtmlOptions options;
    options.menu_caption = true;
    // Measured without wrapping, so the difference to the plain caption is the full extra width
    // the markup needs.
    const QSize drawn = MeasureMiniHtml(item->font, markup, QWIDGETSIZE_MAX, options).size;
    const int plain = QFontMetrics(item->font).horizontalAdvance(CaptionPart(item->text));
    // Only widens and heightens; a markup caption that is narrower or shorter than the plain text
    // keeps the base size.
    result.rwidth() += std::max(0, drawn.width() - plain);
    result.rheight() = std::max(result.height(), drawn.height() + 2 * kVerticalMargin);
    return result;
  }
};

QStyle* MenuStyle() {
  // One style for all menus, following the application's style.
  static QPointer<MiniHtmlMenuStyle> style;
  // The style is parented to the application and deleted with it; the QPointer then reads null and
  // a new style is made on the next call.
  if (style.isNull()) {
    style = new MiniHtmlMenuStyle();
    style->setParent(qApp);
  }
  return style.data();
}

}  // namespace

QAction* AddMiniHtmlAction(QMenu& menu, const QString& markup) {
  UseMiniHtmlCaptions(menu);
  MiniHtmlParseOptions utf8;
  utf8.utf8 = true;
  // markup.toStdString() is UTF-8, matching the utf8 parse option; the resulting plain text is
  // what ActionWithText compares later.
  QAction* action =
      menu.addAction(QString::fromStdString(MiniHtmlPlainText(markup.toStdString(), utf8)));
  action->setProperty(kMarkupProperty, markup);
  return action;
}

QString MiniHtmlCaption(const QAction& action) {
  const QString markup = MarkupOf(&action);
  return markup.isEmpty() ? action.text() : markup;
}

void UseMiniHtmlCaptions(QMenu& menu) {
  // Replaces any other style the menu had; a second call does nothing.
  if (menu.style() != MenuStyle()) menu.setStyle(MenuStyle());
}

}  // namespace av::ui
