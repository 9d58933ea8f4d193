#include "ui/layout/layout_rules.h"

#include <QTest>

using namespace av::ui;

namespace {

// Two monitors side by side; the first has a task bar at the bottom.
std::vector<Monitor> TwoMonitors() {
  return {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}, {{1920, 0, 1280, 1024}, {1920, 0, 1280, 1024}}};
}

}  // namespace

class LayoutRulesTest : public QObject {
  Q_OBJECT
 private slots:
  void MonitorOfAWindow() {
    const auto monitors = TwoMonitors();
    struct Case {
      LayoutRect window;
      int monitor;
    };
    const Case cases[] = {
        {{100, 100, 800, 600}, 0},
        {{2000, 100, 800, 600}, 1},
        // More than half of its width on the second monitor.
        {{1600, 100, 800, 600}, 1},
        // Exactly half on each is "mostly" on neither.
        {{1520, 100, 800, 600}, 0},
        {{1521, 100, 800, 600}, 1},
        // Off every monitor: 0.
        {{5000, 5000, 800, 600}, 0},
        // Mostly below the screens.
        {{100, 700, 800, 800}, 0},
    };
    for (const Case& c : cases) {
      QCOMPARE(MonitorIndexOf(c.window, monitors), c.monitor);
    }
    QCOMPARE(FindMonitorOf({5000, 5000, 800, 600}, monitors), -1);
    QVERIFY(!MostlyLiesOn({100, 700, 800, 800}, monitors[0].bounds));
  }

  void MonitorNumbers() {
    QVERIFY(ValidMonitorNumber(0, 2));
    QVERIFY(ValidMonitorNumber(1, 2));
    QVERIFY(!ValidMonitorNumber(2, 2));
    QVERIFY(!ValidMonitorNumber(-1, 2));
    QVERIFY(!ValidMonitorNumber(256, 300));
    QVERIFY(ValidMonitorNumber(255, 300));
  }

  void DefaultPositions() {
    const LayoutRect work{0, 0, 1920, 1040};
    QCOMPARE(DefaultPosition(kPlaceCentered, work, 807, 491), std::make_pair(960 - 403, 520 - 245));
    QCOMPARE(DefaultPosition(kPlaceTopLeft, {10, 20, 100, 100}, 807, 491), std::make_pair(10, 20));
  }

  void Limits() {
    QCOMPARE(ClampToLimits(300, 400, 0), 400);
    QCOMPARE(ClampToLimits(900, 400, 800), 800);
    QCOMPARE(ClampToLimits(500, 400, 800), 500);
    QCOMPARE(ClampToLimits(5, 0, 0), 5);
  }

  void WhatIsStored() {
    const auto monitors = TwoMonitors();
    struct Case {
      LayoutRect window;
      bool maximized;
      int width, height, left, top;
    };
    const Case cases[] = {
        {{100, 50, 807, 491}, false, 807, 491, 100, 50},
        // On the second monitor: relative to its corner.
        {{2020, 100, 800, 600}, false, 800, 600, 100, 100},
        // Maximized: 0/0 and four edges less.
        {{0, 0, 1920, 1040}, true, 1920 - 8, 1040 - 8, 0, 0},
        // Off every monitor: absolute.
        {{5000, 5000, 100, 100}, false, 100, 100, 5000, 5000},
    };
    for (const Case& c : cases) {
      const StoredLayout s = LayoutToStore(c.window, c.maximized, monitors);
      QCOMPARE(s.width, c.width);
      QCOMPARE(s.height, c.height);
      QCOMPARE(s.left, c.left);
      QCOMPARE(s.top, c.top);
    }
  }

  void FittingOnTheTargetMonitor() {
    const auto monitors = TwoMonitors();
    struct Case {
      LayoutRect window;
      int target;
      bool centered;
      LayoutRect expected;
    };
    const Case cases[] = {
        // Stored relative to the second monitor: moves there.
        {{100, 100, 800, 600}, 1, false, {2020, 100, 800, 600}},
        // Already there: stays.
        {{100, 100, 800, 600}, 0, false, {100, 100, 800, 600}},
        // Pushed inside the work area, right and bottom first.
        {{1500, 800, 800, 600}, 0, false, {1120, 440, 800, 600}},
        {{-50, -20, 800, 600}, 0, false, {0, 0, 800, 600}},
        // Larger than the work area: the top-left corner wins.
        {{0, 0, 2500, 1200}, 0, false, {0, 0, 2500, 1200}},
        // Designed to open centred: centred on the target's work area.
        {{5, 5, 800, 600}, 1, true, {1920 + 240, 212, 800, 600}},
    };
    for (const Case& c : cases) {
      const LayoutRect r = FitRect(c.window, monitors, c.target, c.centered);
      QCOMPARE(r.left, c.expected.left);
      QCOMPARE(r.top, c.expected.top);
      QCOMPARE(r.width, c.expected.width);
    }
    // The second monitor gone: the stored number is invalid and the window
    // is pushed into the primary work area.
    const std::vector<Monitor> one = {monitors[0]};
    QVERIFY(!ValidMonitorNumber(1, 1));
    const LayoutRect r = FitRect({2020, 100, 800, 600}, one, 0, false);
    QCOMPARE(r.left, 1120);
    QCOMPARE(r.top, 100);
  }

  void SplitterText() {
    const std::string text =
        JoinSplitterSizes({{"SplitterX1", 208}, {"Splitter Y", 40}}, "cx_sk002");
    QCOMPARE(text, std::string("cx_sk002.SplitterX1=208,\"cx_sk002.Splitter Y=40\""));
    const auto back = SplitSplitterSizes(text, "cx_sk002");
    QCOMPARE(back.size(), std::size_t{2});
    QCOMPARE(back[0].first, std::string("SplitterX1"));
    QCOMPARE(back[0].second, 208);
    QCOMPARE(back[1].first, std::string("Splitter Y"));
    QCOMPARE(back[1].second, 40);
    // Other windows' entries and broken ones are skipped.
    QCOMPARE(SplitSplitterSizes("TDeliveryEdit.S=1,cx_sk002.S=x,cx_sk002.T=7", "cx_sk002").size(),
             std::size_t{1});
  }
};

QTEST_MAIN(LayoutRulesTest)
#include "layout_rules_test.moc"
