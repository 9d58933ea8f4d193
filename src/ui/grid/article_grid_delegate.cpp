#include "ui/grid/article_grid_delegate.h"

#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <string_view>

#include "engine/virtual_dataset.h"
#include "shell/grid_cell_rules.h"
#include "ui/grid/ansi_qstring.h"
#include "ui/grid/article_grid_model.h"
#include "ui/grid/article_grid_view.h"
#include "ui/markup/mini_html_painter.h"

namespace av::ui {

namespace {

QColor ToQColor(Rgb rgb) {
  return QColor::fromRgb(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                         static_cast<int>(rgb & 0xFF));
}

Rgb ToRgb(const QColor& colour) {
  return (static_cast<Rgb>(colour.red()) << 16) | (static_cast<Rgb>(colour.green()) << 8) |
         static_cast<Rgb>(colour.blue());
}

constexpr Rgb kBlue = 0x0000FF;
constexpr Rgb kWhite = 0xFFFFFF;
constexpr Rgb kLinkBackground = 0xFFEAEA;

// Text drawn by the grid itself sits 2 pixels in from the left.
constexpr int kTextIndent = 2;

// The narrowest advance of the font's usual narrow characters: no more
// characters than width / this can be seen in a cell. A grid paints with two
// fonts (regular and bold), so the last few answers are kept.
int NarrowestAdvance(const QFontMetrics& metrics, const QFont& font) {
  struct Entry {
    QFont font;
    int narrowest = 0;
  };
  static Entry cache[2];
  static int next = 0;
  for (const Entry& entry : cache) {
    if (entry.narrowest > 0 && entry.font == font) return entry.narrowest;
  }
  int narrowest = metrics.horizontalAdvance(QLatin1Char('i'));
  for (const char c : {' ', '.', ',', ':', ';', '\'', 'l', '|', '!', 'I', 'j', 'f', 't'}) {
    narrowest = qMin(narrowest, metrics.horizontalAdvance(QLatin1Char(c)));
  }
  narrowest = qMax(narrowest, 1);
  cache[next] = {font, narrowest};
  next = (next + 1) % 2;
  return narrowest;
}

// Long texts (a long description holds 400 characters) are cut before they
// are measured: shaping what cannot be seen costs more than all the rest of
// a cell. Cutting keeps the result of an end ellipsis, since a text longer
// than the cut overflows anyway.
QString VisiblePrefix(const QString& text, const QPainter& painter, int width) {
  const qsizetype most = width / NarrowestAdvance(painter.fontMetrics(), painter.font()) + 2;
  return text.size() > most ? text.left(most) : text;
}

// The top of a line centred vertically in rect.
int LineTop(const QFontMetrics& metrics, const QRect& rect) {
  return rect.top() + (rect.height() - metrics.height()) / 2;
}

}  // namespace

QString ElidePath(const QFontMetrics& metrics, const QString& text, int width) {
  if (metrics.horizontalAdvance(text) <= width) return text;
  const qsizetype cut = std::max(text.lastIndexOf(u'\\'), text.lastIndexOf(u'/'));
  if (cut <= 0) return metrics.elidedText(text, Qt::ElideRight, width);
  const QString name = text.mid(cut);
  const int name_width = metrics.horizontalAdvance(name);
  if (name_width >= width) return metrics.elidedText(name, Qt::ElideRight, width);
  return metrics.elidedText(text.left(cut), Qt::ElideRight, width - name_width) + name;
}

ArticleGridDelegate::ArticleGridDelegate(ArticleGridView& grid)
    : QStyledItemDelegate(&grid), grid_(grid) {}

const QStaticText& ArticleGridDelegate::Line(QPainter& painter, const QString& text, int width,
                                             Qt::TextElideMode mode) const {
  // Cutting keeps the result of an end ellipsis and of the cut at the
  // edge, since a text longer than the cut overflows anyway.
  const QString fitting = mode == Qt::ElideMiddle ? text : VisiblePrefix(text, painter, width);
  QString key;
  key.reserve(fitting.size() + 12);
  key += QChar(u'0' + static_cast<char16_t>(mode));
  key += painter.font().bold() ? u'b' : u'r';
  key += QString::number(width);
  key += u'\n';
  key += fitting;
  if (const QStaticText* hit = lines_.object(key)) return *hit;
  const QString shown = mode == Qt::ElideNone ? fitting
                        : mode == Qt::ElideMiddle
                            ? ElidePath(painter.fontMetrics(), fitting, width)
                            : painter.fontMetrics().elidedText(fitting, mode, width);
  auto* line = new QStaticText(shown);
  line->setTextFormat(Qt::PlainText);
  line->prepare(QTransform(), painter.font());
  lines_.insert(key, line);
  return *line;
}

// One line, vertically centred, without line layout.
void ArticleGridDelegate::DrawLine(QPainter& painter, const QRect& rect, const QRect& cell,
                                   const QString& text, Qt::TextElideMode mode) const {
  if (mode == Qt::ElideNone) painter.setClipRect(cell, Qt::IntersectClip);
  const QStaticText& line = Line(painter, text, rect.width(), mode);
  painter.drawStaticText(QPoint(rect.left(), LineTop(painter.fontMetrics(), rect)), line);
}

QSize ArticleGridDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& /*index*/) const {
  // Uniform rows; the width is the column's business.
  return {option.fontMetrics.horizontalAdvance(QLatin1Char('x')) * 12, grid_.DefaultRowHeight()};
}

void ArticleGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  if (option.font != lines_font_) {
    lines_.clear();
    lines_font_ = option.font;
  }
  const ArticleGridModel& model = grid_.GridModel();
  const int field = index.column();
  const std::string text = model.CellText(index.row(), field);
  const bool focused = grid_.hasFocus();
  const bool selected_cell = index == grid_.currentIndex();

  // The grid's own colours: the current cell highlighted, always visible.
  const CellColours column{kWhite, 0x000000};
  CellColours canvas = column;
  if (selected_cell) {
    const QPalette::ColorGroup group = focused ? QPalette::Active : QPalette::Inactive;
    canvas.brush = ToRgb(option.palette.color(group, QPalette::Highlight));
    canvas.font = ToRgb(option.palette.color(group, QPalette::HighlightedText));
  }
  const Rgb highlight = canvas.brush;
  grid_.SelectionHandler().CellColors(grid_, column, focused, selected_cell, index.row() + 1,
                                      canvas);
  // "Selected" for the emphasis colours: the cell still wears the highlight.
  const bool highlighted = selected_cell && canvas.brush == highlight;

  const TVirtualDataSet* dataset = model.DataSet();
  const TField& f = dataset->Fields(field);
  // Marking words in a long text that cannot be seen costs more than the
  // rest of the cell: a text for the marks is cut behind what can be seen,
  // plus the longest word, so every occurrence starting in sight is whole.
  std::string_view planned = text;
  const std::vector<std::string>& words = grid_.HighlightWords();
  if (!words.empty() && !IsLinkText(text)) {
    std::size_t longest = 0;
    for (const std::string& word : words) longest = std::max(longest, word.size());
    const std::size_t visible = static_cast<std::size_t>(
        option.rect.width() / NarrowestAdvance(option.fontMetrics, option.font) + 2);
    if (planned.size() > visible + longest) planned = planned.substr(0, visible + longest);
  }
  const CellPlan plan =
      PlanCell(grid_.CellRules(), words, f.FieldName(), IsTextLike(f.Kind()), planned);

  painter->save();
  QFont font = option.font;
  QRect rect = option.rect;
  Rgb brush = canvas.brush;
  Rgb pen = canvas.font;
  // The grid's own text is cut off at the edge; emphasised text ends in an
  // ellipsis.
  Qt::TextElideMode elide = Qt::ElideRight;
  switch (plan.kind) {
    case CellPlan::Kind::kGrid:
      elide = Qt::ElideNone;
      rect.adjust(kTextIndent, 0, 0, 0);
      break;
    case CellPlan::Kind::kBold:
      font.setBold(true);
      rect.adjust(2, 2, 0, 0);
      break;
    case CellPlan::Kind::kNonZero:
      font.setBold(true);
      pen = highlighted ? kWhite : kBlue;
      rect.adjust(2, 2, 0, 0);
      break;
    case CellPlan::Kind::kMarkup:
      rect.adjust(1, 2, 0, 0);
      break;
    case CellPlan::Kind::kLink:
      brush = selected_cell ? kWhite : kLinkBackground;
      pen = kBlue;
      // A link keeps the bold of its column.
      font.setBold(grid_.CellRules().IsBoldColumn(f.FieldName()));
      rect.adjust(2, 2, 0, 0);
      elide = Qt::ElideMiddle;  // stands for the path ellipsis: file names tell pictures apart
      break;
  }
  painter->fillRect(option.rect, ToQColor(brush));
  painter->setPen(ToQColor(pen));
  painter->setFont(font);
  // Moved down, the rectangles keep their height: text stays vertically
  // centred the way the grid's own text is, 2 pixels lower.
  rect.setBottom(option.rect.bottom() + (rect.top() - option.rect.top()));
  if (plan.kind == CellPlan::Kind::kMarkup) {
    MiniHtmlOptions markup;
    markup.text_color = ToQColor(pen);
    DrawMiniHtml(*painter, AnsiToQString(plan.text), rect, markup);
  } else {
    DrawLine(*painter, rect, option.rect, AnsiToQString(plan.text), elide);
  }
  painter->restore();
}

}  // namespace av::ui
