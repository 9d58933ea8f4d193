/*
 * Tests the mini-HTML measuring, hit-testing and drawing functions, and the label and menu widgets
 * built on them. Most checks compare MeasureMiniHtml results with each other rather than with
 * fixed pixel sizes, and use the height of a single x as the unit for one line, so they hold for
 * any default font. The drawing test paints into an image and scans its pixels. The label and menu
 * tests check that the markup is kept for painting while plain text is exposed. Measurements pass
 * a 1000 px width so that short texts never wrap unless a test asks for it.
 */
#include "ui/markup/mini_html_painter.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QTest>

#include "ui/markup/mini_html_label.h"
#include "ui/markup/mini_html_menu.h"

using av::ui::DrawMiniHtml;
using av::ui::MeasureMiniHtml;
using av::ui::MiniHtmlLinkAt;
using av::ui::MiniHtmlOptions;

class MiniHtmlPainterTest : public QObject {
  Q_OBJECT
 private:
  // Initialised when the test object is built, which QTEST_MAIN does after it has created the
  // application.
  QFont font_ = QApplication::font();
  // The height of one line, which the break and wrap tests use as their unit.
  int LineHeight() const { return MeasureMiniHtml(font_, QStringLiteral("x"), 1000).size.height(); }

 private slots:
  void EmptyTextIsOneLine() {
    const QSize size = MeasureMiniHtml(font_, QString(), 1000).size;
    QCOMPARE(size.width(), 0);
    // Empty text still takes one full line of height but has zero width.
    QCOMPARE(size.height(), LineHeight());
    QVERIFY(size.height() > 0);
  }

  void BreaksAndWrapping() {
    QCOMPARE(MeasureMiniHtml(font_, QStringLiteral("a<br>b"), 1000).size.height(),
             2 * LineHeight());
    // Two breaks in a row leave an empty middle line, which makes three lines.
    QCOMPARE(MeasureMiniHtml(font_, QStringLiteral("a<br><br>b"), 1000).size.height(),
             3 * LineHeight());
    const QString words = QStringLiteral("eins zwei drei vier");
    const int one_line = MeasureMiniHtml(font_, words, 1000).size.width();
    // Room for about half the words: the rest goes to a second line.
    const QSize wrapped = MeasureMiniHtml(font_, words, one_line * 6 / 10).size;
    QCOMPARE(wrapped.height(), 2 * LineHeight());
    // Once wrapped, the reported width stays within the limit.
    QVERIFY(wrapped.width() <= one_line * 6 / 10);
  }

  void HiddenTextTakesNoRoom() {
    // Text inside <z> is measured as nothing, so the width equals that of the a alone.
    QCOMPARE(MeasureMiniHtml(font_, QStringLiteral("a<z>versteckt</z>"), 1000).size.width(),
             MeasureMiniHtml(font_, QStringLiteral("a"), 1000).size.width());
  }

  void EntitiesShowAsCharacters() {
    // Each entity is measured as one character, and widths add up: the longer text minus the
    // advance of x equals the shorter text.
    QCOMPARE(MeasureMiniHtml(font_, QStringLiteral("&lt;b&gt;"), 1000).size.width(),
             MeasureMiniHtml(font_, QStringLiteral("&lt;b&gt;x"), 1000).size.width() -
                 QFontMetrics(font_).horizontalAdvance(QLatin1Char('x')));
  }

  void LinkUnderAPoint() {
    const QRect rect(0, 0, 400, 100);
    const QString text = QStringLiteral("<a href=\"ziel\">Verweis</a> und Text");
    // A point in the first line over the start of the anchor returns the anchor's href.
    QCOMPARE(MiniHtmlLinkAt(font_, text, rect, QPoint(2, LineHeight() / 2)),
             QStringLiteral("ziel"));
    // At x=390 the point is past the end of the text, so there is no link.
    QCOMPARE(MiniHtmlLinkAt(font_, text, rect, QPoint(390, LineHeight() / 2)), QString());
    // Three line heights down is below the only line of text.
    QCOMPARE(MiniHtmlLinkAt(font_, text, rect, QPoint(2, LineHeight() * 3)), QString());
  }

  void DrawsColouredText() {
    // The image is opaque and white, so any non-white pixel is ink from the draw call.
    QImage image(200, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      QPainter painter(&image);
      painter.setFont(font_);
      MiniHtmlOptions options;
      const QSize size = DrawMiniHtml(painter, QStringLiteral("<font color=\"clred\">MMMM</font>"),
                                      image.rect(), options)
                             .size;
      QVERIFY(size.width() > 0);
    }
    bool red = false;
    bool other = false;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c == Qt::white) continue;
        if (c.red() > 200 && c.green() < 80 && c.blue() < 80) red = true;
        // Antialiased red keeps green no higher than red, so a greener pixel would mean some other
        // colour was painted.
        if (c.green() > c.red()) other = true;
      }
    }
    QVERIFY(red);
    QVERIFY(!other);
  }

  void LabelReportsLinkClicks() {
    av::ui::MiniHtmlLabel label(QStringLiteral("<a href=\"weiter\">Weiter</a>"));
    // Sizing the label to its hint puts the point 4 px in on the link text.
    label.resize(label.sizeHint());
    // The anchor tags are left out of the plain text.
    QCOMPARE(label.plainText(), QStringLiteral("Weiter"));
    QString target;
    connect(&label, &av::ui::MiniHtmlLabel::linkActivated, [&](const QString& t) { target = t; });
    // A left click on the link emits linkActivated with the href, not with the caption.
    QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(4, label.height() / 2));
    QCOMPARE(target, QStringLiteral("weiter"));
  }

  void MenuCaptionsKeepTheirMarkup() {
    // The same caption once with bold words and once plain: the menu shows
    // the plain text to the keyboard but paints (and sizes) the bold one.
    const QString markup = QStringLiteral("<b>Alles</b> als CSV speichern");
    QMenu rich;
    // The action's text is the caption without tags, while MiniHtmlCaption still returns the
    // markup.
    QAction* action = av::ui::AddMiniHtmlAction(rich, markup);
    QCOMPARE(action->text(), QStringLiteral("Alles als CSV speichern"));
    QCOMPARE(av::ui::MiniHtmlCaption(*action), markup);
    QMenu plain;
    plain.addAction(QStringLiteral("Alles als CSV speichern"));
    // An action added the usual way reports its own text as its caption.
    QCOMPARE(av::ui::MiniHtmlCaption(*plain.actions().first()),
             QStringLiteral("Alles als CSV speichern"));

    // This is how much wider the bold words are than the same words drawn plain.
    const int bold_extra =
        MeasureMiniHtml(font_, markup, 1000).size.width() -
        QFontMetrics(font_).horizontalAdvance(QStringLiteral("Alles als CSV speichern"));
    QVERIFY(bold_extra > 0);
    // The rich menu is wider by exactly that amount, so items are sized from the markup.
    QCOMPARE(rich.sizeHint().width(), plain.sizeHint().width() + bold_extra);
    const QImage rich_image = rich.grab().toImage();
    const QImage plain_image = plain.grab().toImage();
    // Ink of the caption: the darker pixels of the item row.
    const auto ink = [](const QImage& image) {
      int dark = 0;
      for (int y = 0; y < image.height(); ++y) {
        // This counts pixels with a grey value below 96; bold strokes cover more of them.
        for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 96;
      }
      return dark;
    };
    QVERIFY(ink(plain_image) > 0);
    QVERIFY(ink(rich_image) > ink(plain_image));
  }
};

QTEST_MAIN(MiniHtmlPainterTest)
#include "mini_html_painter_test.moc"
