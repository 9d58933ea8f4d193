// artikelview-shots: saves PNG pictures of the viewer's main window in its
// main states, without a display (QT_QPA_PLATFORM=offscreen). Used by
// scripts/screenshots, which prepares the data and the stand-in host.
//
//   artikelview-shots OUTDIR SOURCE            category, sorted descending,
//                                              rows selected, context menu,
//                                              search, proposals, basket
//   artikelview-shots OUTDIR SOURCE --no-host  the caption without the host
//
// An offscreen window has no frame, so each picture gets the caption drawn
// as a title line above the window.
#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStringList>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "common/number_format.h"
#include "jobs/api_access.h"
#include "platform/env.h"
#include "search/view_jobs.h"
#include "ui/basket/basket_window.h"
#include "ui/category_tree_view.h"
#include "ui/grid/article_grid_hookup.h"
#include "ui/grid/article_grid_view.h"
#include "ui/main_window.h"
#include "ui/main_window_texts.h"
#include "ui/search/suggest_combo_box.h"
#include "ui/text_convert.h"
#include "ui/window_commands.h"

namespace {

using av::ui::ArticleGridView;
using av::ui::MainWindow;

constexpr int kPollMs = 100;
// Loading a small catalog takes well under a second; give up after this.
constexpr int kMaxPolls = 300;
constexpr int kSettleMs = 400;

// The window with its caption as a title line; `popup` (if shown) is drawn
// where it stands on the screen.
QPixmap Picture(MainWindow& window, QWidget* popup) {
  const QPixmap body = window.grab();
  const QFontMetrics metrics(window.font());
  const int title_height = metrics.height() + 10;
  QPixmap picture(body.width(), body.height() + title_height);
  picture.fill(QColor(0xdd, 0xe3, 0xea));
  QPainter painter(&picture);
  painter.setPen(Qt::black);
  painter.drawText(QRect(8, 0, body.width() - 16, title_height), Qt::AlignVCenter | Qt::AlignLeft,
                   window.windowTitle());
  painter.drawPixmap(0, title_height, body);
  if (popup != nullptr && popup->isVisible()) {
    const QPoint at = window.mapFromGlobal(popup->mapToGlobal(QPoint(0, 0)));
    painter.drawPixmap(at.x(), at.y() + title_height, popup->grab());
  }
  return picture;
}

void Send(QWidget* target, QEvent::Type type, const QPoint& at, Qt::MouseButton button,
          Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, buttons,
                    modifiers);
  QApplication::sendEvent(target, &event);
}

// A left-button drag from `from` to `to`: the grid's rubber band.
void Drag(QWidget* target, const QPoint& from, const QPoint& to, Qt::KeyboardModifiers modifiers) {
  Send(target, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, modifiers);
  Send(target, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton, modifiers);
  Send(target, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, modifiers);
  Send(target, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, modifiers);
}

// Runs the steps one after the other; a step answering false is asked again
// after a short wait (the window loads its views in the background).
class Sequence : public QObject {
 public:
  using Step = std::function<bool()>;
  explicit Sequence(std::vector<Step> steps) : steps_(std::move(steps)) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &Sequence::Run);
  }
  void Start() { timer_.start(kPollMs); }
  int Result() const { return result_; }

 private:
  void Run() {
    if (next_ >= steps_.size()) {
      QApplication::quit();
      return;
    }
    if (steps_[next_]()) {
      ++next_;
      polls_ = 0;
      timer_.start(kSettleMs);
    } else if (++polls_ > kMaxPolls) {
      std::fprintf(stderr, "artikelview-shots: step %zu did not finish\n", next_ + 1);
      result_ = 1;
      QApplication::quit();
    } else {
      timer_.start(kPollMs);
    }
  }

  std::vector<Step> steps_;
  std::size_t next_ = 0;
  int polls_ = 0;
  int result_ = 0;
  QTimer timer_;
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(av::ui::FromAnsi(av::ui::kApplicationTitle));
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() < 3 || (arguments.size() == 4 && arguments.at(3) != "--no-host") ||
      arguments.size() > 4) {
    std::fprintf(stderr, "Aufruf: artikelview-shots OUTDIR SOURCE [--no-host]\n");
    return 2;
  }
  const QDir out(arguments.at(1));
  const bool no_host = arguments.size() == 4;
  if (!QDir().mkpath(out.path())) {
    std::fprintf(stderr, "artikelview-shots: cannot create %s\n", qPrintable(out.path()));
    return 1;
  }
  try {
    av::InitNumberFormat(av::platform::Env::Current().ProgramFolder());
    MainWindow window(av::ui::ToAnsi(arguments.at(2)));
    ArticleGridView* grid = av::ui::InstallArticleGrid(window);
    av::ui::InstallWindowCommands(window);
    window.resize(1100, 640);
    window.show();

    bool saved_all = true;
    auto save = [&](const char* name, QWidget* popup = nullptr) {
      const QString file = out.filePath(QString::fromLatin1(name));
      if (!Picture(window, popup).save(file, "PNG")) saved_all = false;
      std::printf("%s\n", qPrintable(file));
      return true;
    };
    auto rows_shown = [&] {
      return window.StartedUp() && grid->DataShown() && grid->model() != nullptr &&
             grid->model()->rowCount() > 0;
    };
    // The short text column: the second visible one, or the first.
    auto sort_column = [&] {
      QHeaderView* header = grid->horizontalHeader();
      return header->logicalIndex(header->count() > 1 ? 1 : 0);
    };
    auto row_point = [&](int row) {
      return QPoint(grid->columnViewportPosition(sort_column()) + 4,
                    grid->rowViewportPosition(row) + grid->rowHeight(row) / 2);
    };

    std::vector<Sequence::Step> steps;
    steps.push_back([&] {
      if (!window.StartedUp()) return false;
      if (!rows_shown() && !grid->DataShown()) {
        // Nothing chosen yet: the first category of the tree.
        QAbstractItemModel* tree = window.TreeView()->model();
        QModelIndex first = tree->index(0, 0);
        while (tree->rowCount(first) > 0) first = tree->index(0, 0, first);
        if (window.TreeView()->currentIndex() != first) {
          window.TreeView()->setCurrentIndex(first);
          window.ShowSelectedCategory();
        }
      }
      return rows_shown();
    });
    if (no_host) {
      steps.push_back([&] { return save("5-orvanta-fehlt.png"); });
    } else {
      steps.push_back([&] { return save("1-kategorie.png"); });
      steps.push_back([&] {
        grid->TitleClick(sort_column(), false);
        return true;
      });
      steps.push_back([&] {
        // Ascending after the first click; the second turns the order.
        grid->TitleClick(sort_column(), false);
        return true;
      });
      steps.push_back([&] { return rows_shown() && save("2-absteigend.png"); });
      steps.push_back([&] {
        grid->setFocus();
        // Rows 2 to 5 by the rubber band, row 8 by Ctrl-click.
        Drag(grid->viewport(), row_point(1), row_point(4), Qt::NoModifier);
        Drag(grid->viewport(), row_point(7), row_point(7), Qt::ControlModifier);
        return true;
      });
      steps.push_back([&] { return save("3-auswahl.png"); });
      steps.push_back([&] {
        grid->PopupMenu().popup(grid->viewport()->mapToGlobal(row_point(4) + QPoint(40, 0)));
        return true;
      });
      steps.push_back([&] {
        save("4-kontextmenue.png", &grid->PopupMenu());
        grid->PopupMenu().close();
        return true;
      });
      // A search: the info strip, the hits with the words marked.
      steps.push_back([&] {
        window.SuggestBox()->setText(QStringLiteral("schelle"));
        window.SubmitSearch();
        return true;
      });
      steps.push_back([&] {
        if (!av::IsSearchViewName(window.Views().CurrentViewName()) ||
            window.Jobs().PendingJobs() != 0 || !rows_shown()) {
          return false;
        }
        return save("6-suche.png");
      });
      // The found text is proposed when typed again.
      steps.push_back([&] {
        window.SuggestBox()->clear();
        window.SuggestBox()->setFocus();
        for (const char c : std::string("sch")) {
          QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (c - 'a'), Qt::NoModifier,
                          QString(QChar::fromLatin1(c)));
          QApplication::sendEvent(window.SuggestBox(), &press);
        }
        return true;
      });
      steps.push_back([&] {
        if (!window.SuggestBox()->DropDownVisible()) return false;
        save("7-vorschlaege.png", window.SuggestBox()->DropDown());
        window.SuggestBox()->CloseDropDown(false);
        return true;
      });
      // The basket with three rows collected from the hits.
      steps.push_back([&] {
        window.BasketButton()->click();
        for (int row = 0; row < 3 && row < grid->model()->rowCount(); ++row) {
          grid->setCurrentIndex(grid->model()->index(row, 0));
          window.SendButton()->click();
        }
        return true;
      });
      steps.push_back([&] {
        QWidget* basket = av::ui::BasketWindow();
        if (basket == nullptr || !basket->isVisible()) return false;
        const QString file = out.filePath(QStringLiteral("8-korb.png"));
        if (!basket->grab().save(file, "PNG")) saved_all = false;
        std::printf("%s\n", qPrintable(file));
        return true;
      });
    }
    Sequence sequence(std::move(steps));
    sequence.Start();
    const int result = QApplication::exec();
    if (result != 0) return result;
    if (!saved_all) {
      std::fprintf(stderr, "artikelview-shots: a picture could not be saved\n");
      return 1;
    }
    return sequence.Result();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "artikelview-shots: %s\n", error.what());
    return 1;
  }
}
