// The main window: top bar, category tree beside the article grid, status
// bar; and its controller, which owns the objects that live as long as the
// program: the source request with its job runner, the grid's current
// dataset, the category tree and the view tracker. It opens a source at
// start-up, keeps the caption in step with the host's version, loads the
// chosen category as a view job and refuses to close while jobs run.
//
// The window's commands (choosing a source, sending, the basket, the search
// box) and the article grid are added by others through the signals and
// accessors below.
//
// GUI thread only.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "common/file_routines.h"
#include "search/status_text.h"
#include "search/view_jobs.h"
#include "tree/sort_key_exchange.h"
#include "tree/tree_handler.h"

class QCheckBox;
class QFrame;
class QLineEdit;
class QProgressBar;
class QSplitter;
class QTableView;
class QTimer;
class QToolButton;
class QTreeView;

namespace av {
class TAPIAccess;
class TCSVRequest;
class TCustomDataObj;
class TVirtualDataSet;
}  // namespace av

namespace av::ui {

class CategoryTreeModel;
class CategoryTreeView;
class TSuggestComboBox;
class DatasetPreviewModel;
class MiniHtmlLabel;
class QtDispatcher;

struct MainWindowOptions {
  // The data root; empty: the request's own below the documents folder.
  std::string root;
  // The host's "VERSION" answer; empty: none. ReadIPCValue when not set.
  std::function<std::string()> read_host_version;
};

class MainWindow : public QWidget, private LastStateExchange {
  Q_OBJECT
 public:
  // FormCreate: builds the object graph and the layout, restores the
  // window's layout. source_argument is the first command-line argument (a
  // source name) or empty; the start-up that opens it runs once the window
  // is shown.
  explicit MainWindow(const std::string& source_argument = {}, MainWindowOptions options = {},
                      QWidget* parent = nullptr);
  ~MainWindow() override;

  // --- controller operations ---
  void UpdateCaption();
  // Opens the named source or, for an empty name, the last used one.
  // Answers whether a source is open afterwards.
  bool OpenSource(const std::string& name);
  void ConstructView();
  void CheckBoxForeGroundClick(bool checked);
  // Loads the tree's selected category as a view job.
  void ShowSelectedCategory();
  // The OnDone handler of the view jobs.
  void ViewLoaded(TCustomDataObj& job, const std::string& job_name);
  // Opens a source chosen in the source list window: after an import
  // (imported) with an automatically built view; when opening fails, once
  // more with one. A second failure propagates.
  void OpenChosenSource(const std::string& name, bool imported);
  // Dims the window (and blocks its input) while a background job fills
  // what it needs.
  void SetDimmed(bool dimmed);
  bool Dimmed() const;
  // The search box's Enter: searches for its text (or shows the category
  // again for an empty box).
  void SubmitSearch();
  // The search's info strip under the top bar.
  void ShowSearchInfo(const std::string& query);
  void ShowBusyIndicator();
  void HideBusyIndicator();

  // --- state for the grid, the commands and tests ---
  TCSVRequest& Request() { return *request_; }
  TAPIAccess& Jobs() { return *jobs_; }
  TDDVSTHandler& Tree() { return tree_; }
  TVirtualDataSet& CurrentDataset() { return *current_dataset_; }
  ViewTracker& Views() { return views_; }
  TLastDatasetIndex& SortKey() { return sort_key_; }
  StringList& HighlightWords() { return highlight_words_; }
  const std::pair<std::string, std::string>& HighlightColumns() const { return highlight_columns_; }
  const std::string& SourceLabel() const { return source_label_; }
  bool NoSearchShown() const { return no_search_shown_; }
  bool BasketMode() const { return basket_mode_; }
  void SetBasketMode(bool on) { basket_mode_ = on; }
  bool StartedUp() const { return started_up_; }

  QFrame* TopBar() const { return top_bar_; }
  MiniHtmlLabel* StatusLabel() const { return status_label_; }
  QToolButton* SendButton() const { return send_button_; }
  QToolButton* BasketButton() const { return basket_button_; }
  QToolButton* SourceButton() const { return source_button_; }
  QLineEdit* SearchBox() const;
  TSuggestComboBox* SuggestBox() const { return search_box_; }
  CategoryTreeView* TreeView() const { return tree_view_; }
  QProgressBar* BusyIndicator() const { return busy_indicator_; }
  QCheckBox* ForegroundBox() const { return foreground_box_; }
  QSplitter* Splitter() const { return splitter_; }
  QWidget* Grid() const { return grid_; }

 public slots:
  // Puts the article grid in place of the current one (the window takes
  // ownership and deletes the one it replaces).
  void SetGridWidget(QWidget* grid);

 signals:
  // Start-up found no source to open: the source list should open.
  void noSourceOpen();
  // A source was opened: the grid builds its columns from the dataset.
  void sourceOpened();
  // The grid's dataset is about to be freed (a finished view replaces it,
  // or the window goes): the grid lets go of it now.
  void datasetReleasing();
  // The grid's dataset was replaced by a finished view.
  void datasetReplaced(av::TVirtualDataSet* dataset);
  // The selected node holds no category: the grid shows no data.
  void gridNoData();
  // The row selection is to be cleared.
  void clearSelectionRequested();
  // The remembered sort (SortKey) is to be applied to the dataset.
  void applySortKeyRequested();
  // A search view found articles for the box's text: it belongs in the
  // search history.
  void searchSucceeded(const QString& text);
  // The window may close and is about to save its state.
  void closing();
  // The words to mark in the grid changed (HighlightWords).
  void highlightWordsChanged();
  // Up or Down in the search box: the grid moves to the previous or next
  // record.
  void gridStepRequested(int delta);
  // The buttons of the top bar.
  void sourceChoiceRequested();
  void sendRequested();
  void basketRequested();

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FormCreate();
  void BuildLayout();
  void StartUp();
  void SetSourceControlsEnabled(bool enabled);
  void InfoBarClosed(bool reload);
  void SetWaitCursor(bool on);
  void SearchTextChanged(const QString& text);
  void SetUpSearchBox(const std::string& source_folder, bool searchable);
  void ExchangeLastState(StringList& values, bool saving) override;

  const std::string source_argument_;
  MainWindowOptions options_;

  // Controller state.
  QtDispatcher* dispatcher_ = nullptr;
  std::unique_ptr<TAPIAccess> jobs_;
  std::unique_ptr<TCSVRequest> request_;
  std::unique_ptr<TVirtualDataSet> current_dataset_;
  std::mutex dataset_lock_;
  TDDVSTHandler tree_;
  ViewTracker views_;
  StringList highlight_words_;
  ViewStopwatch stopwatch_;
  bool auto_construct_requested_ = false;
  bool basket_mode_ = false;
  TLastDatasetIndex sort_key_;
  std::string source_label_;
  std::pair<std::string, std::string> highlight_columns_;
  bool no_search_shown_ = false;
  bool start_up_posted_ = false;
  bool started_up_ = false;
  bool wait_cursor_ = false;
  // The window is being destroyed: late completions and the start-up are
  // not taken any more.
  bool closing_ = false;

  // Widgets (owned by the window).
  QFrame* top_bar_ = nullptr;
  QToolButton* source_button_ = nullptr;
  QToolButton* send_button_ = nullptr;
  QToolButton* basket_button_ = nullptr;
  TSuggestComboBox* search_box_ = nullptr;
  QWidget* dim_overlay_ = nullptr;
  QSplitter* splitter_ = nullptr;
  QWidget* tree_pane_ = nullptr;
  CategoryTreeView* tree_view_ = nullptr;
  CategoryTreeModel* tree_model_ = nullptr;
  QWidget* grid_ = nullptr;
  DatasetPreviewModel* preview_model_ = nullptr;
  QFrame* bottom_bar_ = nullptr;
  MiniHtmlLabel* status_label_ = nullptr;
  QProgressBar* busy_indicator_ = nullptr;
  QCheckBox* foreground_box_ = nullptr;
  QTimer* caption_timer_ = nullptr;
};

}  // namespace av::ui

// The grid's dataset travels in signals.
Q_DECLARE_OPAQUE_POINTER(av::TVirtualDataSet*)
Q_DECLARE_METATYPE(av::TVirtualDataSet*)
