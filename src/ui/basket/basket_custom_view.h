// TBasketCustomView: the basket window's frame. A small borderless tool
// window that stays on top: a header to drag it by with "Korb", the
// "Senden" button, the basket menu (open, save, empty) and the close button,
// and a one-column grid over the basket's dataset (the request's
// OutgoingRows, not owned) whose rows a derived window draws (DrawRow).
//
// Sending and closing are asked of the owner through OnBasketSend and
// OnBasketClose; the window frees itself once closed.
//
// GUI thread only.
#pragma once

#include <QPoint>
#include <QPointer>
#include <QPropertyAnimation>
#include <QString>
#include <QWidget>
#include <functional>

#include "hostlink/article_transfer.h"

class QLabel;
class QMenu;
class QAction;
class QPainter;
class QTableView;
class QToolButton;

namespace av {
class TCSVRequest;
class TVirtualDataSet;
}  // namespace av

namespace av::ui {

class BasketRowModel;

class TBasketCustomView : public QWidget {
  Q_OBJECT
 public:
  using CloseHandler = std::function<void(TBasketCustomView& view)>;
  using SendHandler = std::function<void(TVirtualDataSet& dataset)>;
  // The file dialogs: save or open, the folder to start in, the proposed
  // name; answers the chosen file or the empty text when cancelled.
  using FileChooser = std::function<QString(QWidget* parent, bool save, const QString& folder,
                                            const QString& proposed)>;
  using OrderReader = std::function<TCurrentOrder()>;

  // owner: the window the basket belongs to (kept on top of, placed beside);
  // the basket is a window of its own and not one of owner's children.
  explicit TBasketCustomView(QWidget* owner);
  ~TBasketCustomView() override;

  CloseHandler OnBasketClose;
  SendHandler OnBasketSend;

  // Takes the request's OutgoingRows as the grid's data and keeps the request.
  virtual void BindRequest(TCSVRequest& request);
  // Draws the grid's current row into rect; the painter's brush and pen are
  // the cell's background and text colours. Answers whether it drew.
  virtual bool DrawRow(QPainter& canvas, const QRect& rect) = 0;
  // The line of the dataset's current row (what the grid's cells hold).
  virtual QString CurrentRowText() { return {}; }

  TVirtualDataSet* DataSet() const { return dataset_; }
  TCSVRequest* Request() const { return request_; }

  // --- commands ---
  // "Senden": OnBasketSend with the dataset.
  void SendClick();
  // "Korb öffnen", "Diesen Korb speichern", "Korb leeren".
  void OpenClick();
  void SaveClick();
  void EmptyClick();
  // The Delete key: the current row goes unless the basket is empty.
  void DeleteCurrentRow();
  // Closes the window without asking OnBasketClose (the owner ends basket
  // mode itself) and frees it.
  void Release();
  // The owner is gone, and with it the dataset: drop it untouched and free
  // the window.
  void OwnerGone();

  // Places the window, once shown, with its top-left corner at `corner` and
  // fully on one monitor, and lets it slide there from 20 pixels up and left.
  void PlaceNear(const QPoint& corner);
  // Where the slide ends.
  QPoint SlideTarget() const { return slide_target_; }

  // For tests: replace the dialogs and the host's order.
  void SetFileChooser(FileChooser chooser) { choose_file_ = std::move(chooser); }
  void SetOrderReader(OrderReader reader) { read_order_ = std::move(reader); }

  // The controls.
  QWidget* HeaderPanel() const { return panel2_; }
  QLabel* HeaderLabel() const { return hlc_; }
  QToolButton* SendButton() const { return send_button_; }
  QToolButton* MenuButton() const { return menu_button_; }
  QToolButton* CloseButton() const { return close_button_; }
  QTableView* Grid() const { return grid_; }
  BasketRowModel* Model() const { return model_; }
  QMenu* Menu() const { return menu_; }
  QAction* OpenAction() const { return open_action_; }
  QAction* SaveAction() const { return save_action_; }
  QAction* EmptyAction() const { return empty_action_; }

  // Used by the grid's delegate: makes the row current, has DrawRow draw it
  // and puts the cursor back.
  void PaintRow(QPainter& painter, const QRect& rect, int row, bool selected);
  // The line of a 0-based row.
  QString RowText(int row);

 signals:
  // The window is closing or released: it is freed soon.
  void closed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void FitColumn();
  void FollowCursor();
  void FollowGrid(int row);
  void ShowMenu();
  QString ChooseFile(bool save, const QString& folder, const QString& proposed);
  // Makes row (0-based) the dataset's current record without the grid
  // following; answers the record to go back to (0: none) or -1 when the
  // row cannot be made current.
  int MakeCurrent(int row);
  void RestoreCurrent(int rec_no);

  QPointer<QWidget> owner_;
  TVirtualDataSet* dataset_ = nullptr;
  TCSVRequest* request_ = nullptr;
  FileChooser choose_file_;
  OrderReader read_order_;
  bool released_ = false;
  bool slid_ = false;
  bool placed_ = false;
  bool following_ = false;
  bool dragging_ = false;
  QPoint drag_offset_;
  QPoint slide_target_;

  QWidget* panel2_ = nullptr;
  QLabel* hlc_ = nullptr;
  QToolButton* send_button_ = nullptr;
  QToolButton* menu_button_ = nullptr;
  QToolButton* close_button_ = nullptr;
  QTableView* grid_ = nullptr;
  BasketRowModel* model_ = nullptr;
  QMenu* menu_ = nullptr;
  QAction* open_action_ = nullptr;
  QAction* save_action_ = nullptr;
  QAction* empty_action_ = nullptr;
  QPointer<QPropertyAnimation> slide_;
};

}  // namespace av::ui
