/*
 * Builds and runs the import browser window. A top bar holds the source, send and basket buttons
 * and the search box. A splitter joins the category tree and the data grid, and a bottom bar holds
 * the status text, a busy indicator and the foreground box. Work begins only after the window is
 * first shown: a posted private event opens the source given to the constructor, or the last one.
 * OpenSource saves the tree's state, switches the request, loads the categories into the dataset,
 * then enables the source controls and sets up the search box. Most user actions leave through
 * signals; the destructor and closeEvent wind down jobs, saved state and layout in a fixed order.
 */
#include "ui/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QShortcut>
#include <QSizeGrip>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "common/code_page.h"
#include "common/mini_html.h"
#include "common/paths.h"
#include "engine/virtual_dataset.h"
#include "hostlink/ipc_values.h"
#include "jobs/api_access.h"
#include "jobs/custom_data_obj.h"
#include "search/highlight_words.h"
#include "search/search_history.h"
#include "sources/csv_request.h"
#include "sources/csv_setup.h"
#include "tree/source_tree.h"
#include "tree/tree_actions.h"
#include "ui/category_tree_model.h"
#include "ui/category_tree_view.h"
#include "ui/dataset_preview_model.h"
#include "ui/info_bar.h"
#include "ui/layout/window_layout.h"
#include "ui/main_window_texts.h"
#include "ui/markup/mini_html_label.h"
#include "ui/message_box.h"
#include "ui/qt_dispatcher.h"
#include "ui/search/suggest_combo_box.h"
#include "ui/text_convert.h"

namespace av::ui {
namespace {

// The private message that runs the start-up once the window is shown.
const QEvent::Type kStartUpEvent = static_cast<QEvent::Type>(QEvent::User + 1);

// Design size in pixels, used for the first resize and the first splitter split.
constexpr int kDesignWidth = 807;
constexpr int kDesignHeight = 491;
constexpr int kTopBarHeight = 37;
constexpr int kBottomBarHeight = 27;
constexpr int kTreePaneWidth = 208;
// Three times 123, so 369 pixels for the basket button, the search box and their margins.
constexpr int kBasketPanelWidth = 123 * 3;
// In milliseconds: the caption, with the host's version, is refreshed every 10 seconds.
constexpr int kCaptionInterval = 10000;
// The name of the search history files in a source's "Suggest/" folder.
constexpr const char* kSearchHistoryName = "470CC269-107B-7F49-3AB7-48D641EC53DB";

// A fixed-height panel filled white through its palette.
QFrame* WhiteBar(QWidget* parent, int height) {
  auto* bar = new QFrame(parent);
  bar->setAutoFillBackground(true);
  QPalette pal = bar->palette();
  pal.setColor(QPalette::Window, Qt::white);
  bar->setPalette(pal);
  bar->setFixedHeight(height);
  return bar;
}

QToolButton* FlatButton(QWidget* parent, const QString& caption) {
  auto* button = new QToolButton(parent);
  button->setText(caption);
  button->setAutoRaise(true);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return button;
}

}  // namespace

MainWindow::MainWindow(const std::string& source_argument, MainWindowOptions options,
                       QWidget* parent)
    : QWidget(parent), source_argument_(source_argument), options_(std::move(options)) {
  FormCreate();
}

MainWindow::~MainWindow() {
  closing_ = true;
  // Stopped first so no caption refresh asks the host during teardown; closing_ also makes a
  // still-queued start-up event do nothing.
  caption_timer_->stop();
  // Jobs still running want their completion on this thread: keep serving it
  // until they are done.
  jobs_->Shutdown([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); });
  // The strip is deleted while the top bar still exists, so its destructor can remove its filter
  // and property from the bar.
  delete TInfoBar::Find(top_bar_);
  // The tree view and preview model let go of their data before the signal tells listeners the
  // dataset is about to go.
  tree_view_->setModel(nullptr);
  preview_model_->SetDataset(nullptr);
  // The dataset goes with the members, before the child widgets.
  emit datasetReleasing();
}

void MainWindow::FormCreate() {
  setObjectName(QStringLiteral("TLiveImportFrm_CSV_Reverura_Zozozo"));
  setWindowTitle(FromAnsi(kDesignCaption));
  resize(kDesignWidth, kDesignHeight);

  // The tree handler: a category click loads the category.
  tree_.SetOnOpenNode([this](TreeNode*) { ShowSelectedCategory(); });
  // Whether an action is allowed is left to MainWindowAllowsAction; the message string passed in
  // is not written.
  tree_.SetOnCheckAction([](const TreeNode* node, std::string&, TreeAction action) {
    return MainWindowAllowsAction(node, action);
  });
  // The dataset exists before BuildLayout and any OpenSource use it.
  current_dataset_ = std::make_unique<TVirtualDataSet>();
  BuildLayout();

  // The dispatcher is created first because the job access object is given a reference to it.
  dispatcher_ = new QtDispatcher(this);
  jobs_ = std::make_unique<TAPIAccess>(*dispatcher_);
  // An empty root in the options uses the request's own default root.
  request_ = options_.root.empty() ? std::make_unique<TCSVRequest>()
                                   : std::make_unique<TCSVRequest>(options_.root);
  request_->SetJobs(jobs_.get());

  caption_timer_ = new QTimer(this);
  caption_timer_->setInterval(kCaptionInterval);
  connect(caption_timer_, &QTimer::timeout, this, &MainWindow::UpdateCaption);
  caption_timer_->start();

  // Stored splitter sizes are written but not applied: the tree pane starts
  // with its design width.
  SetRestoreSplitters(false);
  // The switch is process-wide, so it also holds for any later RestoreMainLayout in the process.
  RestoreMainLayout(this, std::string(kMainLayoutKey));
}

void MainWindow::BuildLayout() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  // Top bar. The info strip slides in below its buttons.
  top_bar_ = WhiteBar(this, kTopBarHeight);
  top_bar_->setObjectName(QStringLiteral("PTOP"));
  auto* buttons = new QWidget(top_bar_);
  // The button row keeps its fixed height, so when the info strip grows the top bar, the extra
  // height goes to the stretch below the row.
  buttons->setFixedHeight(kTopBarHeight);
  auto* top = new QHBoxLayout(buttons);
  top->setContentsMargins(4, 2, 4, 2);
  source_button_ = FlatButton(buttons, QStringLiteral("Quelle w\u00E4hlen"));
  source_button_->setObjectName(QStringLiteral("FlatSpeedButton1"));
  send_button_ = FlatButton(buttons, QStringLiteral("Zeile nach Orvanta senden  [F7]"));
  send_button_->setObjectName(QStringLiteral("FOV"));
  top->addWidget(source_button_);
  top->addWidget(send_button_);
  top->addStretch(1);
  auto* basket_panel = new QWidget(buttons);
  basket_panel->setObjectName(QStringLiteral("Panel3"));
  basket_panel->setFixedWidth(kBasketPanelWidth);
  auto* basket_row = new QHBoxLayout(basket_panel);
  // 8 pixels between the basket button and the box, 10 after the box.
  basket_row->setContentsMargins(0, 0, 10, 0);
  basket_row->setSpacing(8);
  basket_button_ = FlatButton(basket_panel, QStringLiteral("Start Korb"));
  basket_button_->setObjectName(QStringLiteral("FStartBasket"));
  search_box_ = new TSuggestComboBox(basket_panel);
  search_box_->setObjectName(QStringLiteral("SearchBox"));
  QFont box_font(QStringLiteral("Tahoma"));
  box_font.setPixelSize(12);
  search_box_->setFont(box_font);
  search_box_->setFocusPolicy(Qt::ClickFocus);
  search_box_->setToolTip({});
  // Every edit recomputes the highlight words; Enter submits; step requests are passed on as
  // gridStepRequested.
  connect(search_box_, &QLineEdit::textChanged, this, &MainWindow::SearchTextChanged);
  connect(search_box_, &TSuggestComboBox::enterPressed, this, &MainWindow::SubmitSearch);
  connect(search_box_, &TSuggestComboBox::stepRequested, this, &MainWindow::gridStepRequested);
  connect(search_box_, &TSuggestComboBox::focusEntered, this, [this] {
    // Back in the box after the search was cancelled: search again.
    if (no_search_shown_ && !Trim(ToAnsi(search_box_->text())).empty()) SubmitSearch();
  });
  // Only texts reported through searchSucceeded are added, to the history currently selected.
  connect(this, &MainWindow::searchSucceeded, this, [this](const QString& text) {
    SearchHistory& history = search_box_->History();
    history.AddHistoryWords(history.HistoryNumber(), false, {ToAnsi(text)});
  });
  basket_row->addWidget(basket_button_);
  basket_row->addWidget(search_box_, 1);
  top->addWidget(basket_panel);
  auto* top_layout = new QVBoxLayout(top_bar_);
  top_layout->setContentsMargins(0, 0, 0, 0);
  top_layout->addWidget(buttons);
  top_layout->addStretch(1);
  layout->addWidget(top_bar_);
  connect(source_button_, &QToolButton::clicked, this, &MainWindow::sourceChoiceRequested);
  connect(send_button_, &QToolButton::clicked, this, &MainWindow::sendRequested);
  connect(basket_button_, &QToolButton::clicked, this, &MainWindow::basketRequested);
  // The window sees these keys first, wherever the focus is.
  const auto key = [this](Qt::Key k, auto handler) {
    // With window context the keys fire whichever child has focus; F3 and F7 act only while their
    // target is enabled.
    auto* shortcut = new QShortcut(QKeySequence(k), this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, handler);
  };
  key(Qt::Key_F3, [this] {
    if (search_box_->isEnabled()) search_box_->setFocus(Qt::ShortcutFocusReason);
  });
  key(Qt::Key_F5, [this] { ShowSelectedCategory(); });
  key(Qt::Key_F7, [this] {
    if (send_button_->isEnabled()) send_button_->click();
  });
  // The source controls stay disabled until OpenSource has loaded a source's categories.
  SetSourceControlsEnabled(false);

  // Middle: the tree pane, the splitter, the grid.
  splitter_ = new QSplitter(Qt::Horizontal, this);
  splitter_->setObjectName(QStringLiteral("SplitterX1"));
  // Dragging cannot collapse either pane to zero.
  splitter_->setChildrenCollapsible(false);
  tree_pane_ = new QWidget(splitter_);
  tree_pane_->setObjectName(QStringLiteral("Panel2"));
  auto* pane_layout = new QVBoxLayout(tree_pane_);
  pane_layout->setContentsMargins(0, 0, 0, 0);
  tree_view_ = new CategoryTreeView(tree_, tree_pane_);
  tree_model_ = tree_view_->TreeModel();
  pane_layout->addWidget(tree_view_);
  // A separator, then the construct-view command; its exceptions end in a message box instead of
  // leaving the menu handler.
  tree_view_->AddMenuCommand(QStringLiteral("-"), {});
  tree_view_->AddMenuCommand(FromAnsi(kConstructViewCaption), [this] {
    try {
      ConstructView();
    } catch (const std::exception& error) {
      ShowMessage(this, FromAnsi(error.what()));
    }
  });
  auto* table = new QTableView(splitter_);
  preview_model_ = new DatasetPreviewModel(table);
  table->setModel(preview_model_);
  // Rows are one text line of the current font plus 4 pixels.
  table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 4);
  grid_ = table;
  splitter_->addWidget(tree_pane_);
  splitter_->addWidget(grid_);
  splitter_->setStretchFactor(1, 1);
  // The first split is 208 and 599; the stretch factor gives later width changes to the grid.
  splitter_->setSizes({kTreePaneWidth, kDesignWidth - kTreePaneWidth});
  layout->addWidget(splitter_, 1);
  // Focus given to the window goes to the tree.
  setFocusProxy(tree_view_);
  tree_view_->setFocus();

  // Bottom bar: status, busy indicator (placed when shown), foreground box,
  // size grip.
  bottom_bar_ = WhiteBar(this, kBottomBarHeight);
  bottom_bar_->setObjectName(QStringLiteral("PB"));
  auto* bottom = new QHBoxLayout(bottom_bar_);
  bottom->setContentsMargins(4, 0, 0, 0);
  status_label_ = new MiniHtmlLabel(bottom_bar_);
  status_label_->setObjectName(QStringLiteral("HLSTATE"));
  bottom->addWidget(status_label_, 1, Qt::AlignVCenter);
  foreground_box_ = new QCheckBox(QStringLiteral("Vordergrund"), bottom_bar_);
  foreground_box_->setObjectName(QStringLiteral("CheckBoxForeGround"));
  bottom->addWidget(foreground_box_);
  bottom->addWidget(new QSizeGrip(bottom_bar_), 0, Qt::AlignBottom | Qt::AlignRight);
  connect(foreground_box_, &QCheckBox::toggled, this, &MainWindow::CheckBoxForeGroundClick);
  busy_indicator_ = new QProgressBar(bottom_bar_);
  // A 0..0 range makes the bar show busy motion rather than progress; it starts hidden and
  // disabled.
  busy_indicator_->setRange(0, 0);
  busy_indicator_->setTextVisible(false);
  busy_indicator_->setStyleSheet(QStringLiteral(
      "QProgressBar { border: 1px solid black; background: white; }"
      "QProgressBar::chunk { background-color: #9DBFE1; border: 1px solid black; }"));
  busy_indicator_->setEnabled(false);
  busy_indicator_->hide();
  layout->addWidget(bottom_bar_);
}

void MainWindow::SetGridWidget(QWidget* grid) {
  // A null widget or the current grid changes nothing.
  if (!grid || grid == grid_) return;
  QWidget* old = grid_;
  splitter_->replaceWidget(splitter_->indexOf(old), grid);
  grid_ = grid;
  if (old) {
    preview_model_ = nullptr;
    old->deleteLater();
    // The preview model went with the old grid; keep a detached one so the
    // controller's calls stay valid.
    preview_model_ = new DatasetPreviewModel(this);
  }
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // showEvent can run many times; only the first posts the start-up.
  if (start_up_posted_) return;
  // FormShow: the start-up runs once the window is on screen.
  start_up_posted_ = true;
  QCoreApplication::postEvent(this, new QEvent(kStartUpEvent));
}

bool MainWindow::event(QEvent* event) {
  if (event->type() == kStartUpEvent) {
    // A start-up still queued once closing has begun is consumed without running.
    if (!closing_) StartUp();
    return true;
  }
  return QWidget::event(event);
}

void MainWindow::StartUp() {
  SetWaitCursor(true);
  bool opened = false;
  try {
    UpdateCaption();
    // An exception from the caption or the opening ends start-up with a message. noSourceOpen is
    // emitted only when OpenSource returns false normally.
    opened = OpenSource(source_argument_);
  } catch (const std::exception& error) {
    SetWaitCursor(false);
    // started_up_ becomes true on both paths.
    started_up_ = true;
    ShowMessage(this, FromAnsi(error.what()));
    return;
  }
  SetWaitCursor(false);
  started_up_ = true;
  if (!opened) emit noSourceOpen();
}

void MainWindow::UpdateCaption() {
  std::string answer;
  try {
    // A reader injected through the options replaces the host query.
    answer = options_.read_host_version ? options_.read_host_version() : ReadIPCValue("VERSION");
  } catch (const std::exception&) {
    answer.clear();  // a host that cannot be reached is no error here
  }
  setWindowTitle(FromAnsi(CaptionFor(answer, ProgramVersion())));
}

void MainWindow::SetSourceControlsEnabled(bool enabled) {
  send_button_->setEnabled(enabled);
  basket_button_->setEnabled(enabled);
  search_box_->setEnabled(enabled);
}

bool MainWindow::OpenSource(const std::string& name) {
  // The previous source's tree state is saved before the request switches.
  tree_.SaveLastState(this);
  if (!name.empty()) {
    request_->SetCurrentSource(name);
  } else {
    request_->SelectLastSource();
  }
  const std::string source = request_->CurrentSource();
  // False only when the request has no current source; every later path, failed categories
  // included, returns true.
  if (source.empty()) return false;
  // Only an explicitly named source becomes the last source.
  if (!name.empty()) request_->SetLastSource(name);
  source_label_ = SourceLabelText(source);
  status_label_->setText(FromAnsi(source_label_));

  try {
    // auto_construct_requested_ is passed through; ConstructView and OpenChosenSource set it
    // around their calls.
    OpenCategoryTree(*request_, *current_dataset_, tree_, auto_construct_requested_);
  } catch (const std::exception&) {
    // On failure the views show what the tree and dataset now hold, the controls stay disabled,
    // and the source still counts as opened.
    tree_view_->Reload();
    preview_model_->SetDataset(current_dataset_.get());
    SetSourceControlsEnabled(false);
    ShowMessage(this, FromAnsi(CategoriesFailedMessage(source)));
    return true;
  }
  tree_view_->Reload();
  preview_model_->SetDataset(current_dataset_.get());
  emit clearSelectionRequested();
  SetSourceControlsEnabled(true);
  bool searchable = false;
  try {
    highlight_columns_ = request_->ReadHighlightColumns();
    // A source is searchable when its setup lists columns to search. A failure in either read
    // leaves it unsearchable, and its highlight columns empty.
    searchable = !ReadSetup(request_->SourceFolder()).FindCols.empty();
  } catch (const std::exception&) {
    highlight_columns_ = {};
  }
  // sourceOpened only for a dataset that has fields.
  if (current_dataset_->FieldCount() > 0) emit sourceOpened();
  // The state file is read from root + source + "/" + its file name.
  tree_.RestoreLastState(request_->Root() + source + "/" + std::string(kLastStateFileName), this);
  tree_view_->SyncSelection();
  ShowSelectedCategory();
  emit applySortKeyRequested();
  SetUpSearchBox(request_->SourceFolder(), searchable);
  return true;
}

void MainWindow::SetUpSearchBox(const std::string& source_folder, bool searchable) {
  SearchHistoryGroup& group = SearchHistoryGroup::Global();
  // The history group is global, so every user of it now reads this source's "Suggest/" folder.
  group.SetHistoryFolder(source_folder + "Suggest/");
  group.SetHistoryName(kSearchHistoryName);
  search_box_->History().SelectHistory(1);
  // Searching needs the columns to search in, chosen at the import.
  search_box_->setEnabled(searchable);
  search_box_->SetPrompt(searchable ? QString::fromLatin1(TSuggestComboBox::kDefaultPrompt)
                                    : QStringLiteral("Bitte beim Import Spalten festlegen!"));
  // Read again from the new source's history file when the box needs it.
  search_box_->History().EmptyWithoutSaving();
}

QLineEdit* MainWindow::SearchBox() const {
  return search_box_;
}

void MainWindow::SearchTextChanged(const QString& text) {
  std::vector<std::string> words;
  // Listeners are told only when the word list differs from the last one.
  PrepareWordList(words, ToAnsi(text), 3);
  if (words == highlight_words_) return;
  highlight_words_ = std::move(words);
  emit highlightWordsChanged();
}

void MainWindow::OpenChosenSource(const std::string& name, bool imported) {
  auto_construct_requested_ = imported;
  try {
    try {
      OpenSource(name);
    } catch (const std::exception&) {
      // One retry with auto construction; a second failure propagates, and the flag is reset on
      // every path.
      auto_construct_requested_ = true;
      OpenSource(name);
    }
  } catch (...) {
    auto_construct_requested_ = false;
    throw;
  }
  auto_construct_requested_ = false;
}

void MainWindow::SetDimmed(bool dimmed) {
  // Created on first use, hidden, and sized to the whole window.
  if (!dim_overlay_) {
    dim_overlay_ = new QWidget(this);
    dim_overlay_->setObjectName(QStringLiteral("DimOverlay"));
    dim_overlay_->setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 90);"));
    dim_overlay_->hide();
  }
  dim_overlay_->setGeometry(rect());
  dim_overlay_->setVisible(dimmed);
  // Raised only when shown, so it covers the other children.
  if (dimmed) dim_overlay_->raise();
}

bool MainWindow::Dimmed() const {
  return dim_overlay_ && dim_overlay_->isVisible();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Keeps the overlay covering the whole window as it resizes.
  if (dim_overlay_) dim_overlay_->setGeometry(rect());
}

void MainWindow::ConstructView() {
  SetWaitCursor(true);
  auto_construct_requested_ = true;
  try {
    // An empty name reopens the current or last source with construction requested. The wait
    // cursor and the flag are reset even when it throws.
    OpenSource({});
  } catch (...) {
    auto_construct_requested_ = false;
    SetWaitCursor(false);
    throw;
  }
  auto_construct_requested_ = false;
  SetWaitCursor(false);
}

void MainWindow::CheckBoxForeGroundClick(bool checked) {
  // Nothing happens when the flag already matches, so the native window is not re-created for
  // nothing.
  if (checked == bool(windowFlags() & Qt::WindowStaysOnTopHint)) return;
  // Changing the flag re-creates the native window; keep it where it is and
  // do not activate it.
  const QRect geometry = this->geometry();
  const bool visible = isVisible();
  setAttribute(Qt::WA_ShowWithoutActivating, true);
  setWindowFlag(Qt::WindowStaysOnTopHint, checked);
  if (visible) {
    setGeometry(geometry);
    show();
  }
  // Turned off again so later shows activate the window normally.
  setAttribute(Qt::WA_ShowWithoutActivating, false);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // FormCloseQuery: refused without a word while jobs are outstanding.
  if (jobs_->PendingJobs() != 0) {
    event->ignore();
    return;
  }
  // closing is emitted before any state is saved.
  emit closing();
  try {
    // An exception from the tree state skips the layout save, but the window still closes.
    tree_.SaveLastState(this);
    SaveMainLayout(this, std::string(kMainLayoutKey));
  } catch (const std::exception& error) {
    // Said, but no reason to keep the window open.
    ShowMessage(this, FromAnsi(error.what()));
  }
  event->accept();
}

void MainWindow::ExchangeLastState(StringList& values, bool saving) {
  // The saving flag picks the direction of the sort key exchange with values.
  SortKeyExchange(sort_key_, values, saving);
}

}  // namespace av::ui
