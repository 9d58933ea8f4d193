// The article grid on a generated catalog, offscreen:
//   PaintScreen       one full screen of the grid (1600 x 1000 pixels, about
//                     50 rows of 12 columns) painted into an image; the
//                     argument is the record count, which must not matter
//   PaintScreenWords  the same with two search words marked in the cells
//   PaintNextScreen   a screen of rows not painted before (the grid scrolled
//                     down by a screen): no laid-out line can be reused
//   SortByTitleClick  a title click on the first short text of a view of
//                     100,000 records: the natural sort and the grid's
//                     refresh (each run on a fresh copy of the view)
// Run with --benchmark_repetitions=5 for medians.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <map>
#include <memory>

#include "catalog_generator.h"
#include "engine/virtual_dataset.h"
#include "ui/grid/article_grid_header.h"
#include "ui/grid/article_grid_view.h"

namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "grid_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

// One generated catalog per record count, kept for all runs.
av::TVirtualDataSet& Catalog(std::size_t records) {
  static std::map<std::size_t, std::unique_ptr<av::TVirtualDataSet>> catalogs;
  auto& slot = catalogs[records];
  if (!slot) {
    slot = std::make_unique<av::TVirtualDataSet>();
    av::bench::FillCatalog(*slot, records);
    slot->First();
  }
  return *slot;
}

std::unique_ptr<av::ui::ArticleGridView> MakeGrid(av::TVirtualDataSet& dataset) {
  auto grid = std::make_unique<av::ui::ArticleGridView>();
  grid->resize(1600, 1000);
  grid->SetDataSet(&dataset);
  grid->BuildColumns({});
  for (int i = 0; i < grid->Header().count(); ++i) grid->Header().resizeSection(i, 130);
  grid->SetHighlightColumns("Kurztext1", "Preis");
  grid->SetDataShown(true);
  grid->show();
  return grid;
}

void Paint(benchmark::State& state, bool words) {
  App();
  av::TVirtualDataSet& dataset = Catalog(static_cast<std::size_t>(state.range(0)));
  auto grid = MakeGrid(dataset);
  if (words) grid->SetHighlightWords({"rohr", "15"});
  // The middle of the catalog: no cheap first rows.
  dataset.SetRecNo(dataset.RecordCount() / 2);
  grid->scrollTo(grid->currentIndex(), QAbstractItemView::PositionAtTop);
  QImage image(grid->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter painter(&image);
    grid->render(&painter);
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["rows"] = grid->VisibleRowCount();
}

void PaintNextScreen(benchmark::State& state) {
  App();
  av::TVirtualDataSet& dataset = Catalog(static_cast<std::size_t>(state.range(0)));
  auto grid = MakeGrid(dataset);
  QImage image(grid->size(), QImage::Format_ARGB32_Premultiplied);
  int top = 0;
  for (auto _ : state) {
    state.PauseTiming();
    top += grid->VisibleRowCount() + 1;
    if (top + 100 >= dataset.RecordCount()) top = 0;
    grid->scrollTo(grid->model()->index(top, 0), QAbstractItemView::PositionAtTop);
    state.ResumeTiming();
    QPainter painter(&image);
    grid->render(&painter);
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
}

void PaintScreen(benchmark::State& state) {
  Paint(state, false);
}
void PaintScreenWords(benchmark::State& state) {
  Paint(state, true);
}

void SortByTitleClick(benchmark::State& state) {
  App();
  av::TVirtualDataSet& source = Catalog(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    auto view = std::make_unique<av::TVirtualDataSet>();
    view->CopyStructure(source);
    view->Open();
    view->AppendAllFrom(source);
    view->First();
    auto grid = MakeGrid(*view);
    state.ResumeTiming();
    grid->TitleClick(av::bench::kShortTextField, false);
    state.PauseTiming();
    grid.reset();
    view.reset();
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(PaintScreen)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(PaintNextScreen)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(PaintScreenWords)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(SortByTitleClick)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
