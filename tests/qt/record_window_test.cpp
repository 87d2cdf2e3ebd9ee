// The 売上記録 window on real widgets (offscreen), beside the real register: opening it, the tape,
// the figures, the change due, the carry-over, other days, copies, failures and the keyboard.
#include "record/qt/record_window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/program.h"
#include "qt/desk.h"
#include "record/clock.h"
#include "record/day_file.h"
#include "record/figures.h"
#include "record/line.h"
#include "record/qt/close_window.h"
#include "record/tape.h"
#include "record/writer.h"
#include "runtime/qt/front_end.h"
#include "runtime/qt/qt_services.h"
#include "support/record_lines.h"
#include "support/session.h"
#include "zeko_version.h"

namespace zeko::record::qt {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace desk = zeko::qt::desk;
namespace fs = std::filesystem;

constexpr std::string_view kToday = "2026-12-22";

LocalTime Morning(int minute) {
  return LocalTime{2026, 12, 22, 10, minute, 0, 540};
}

using test::lines::Made;
using test::lines::SaleOf;

std::string FileOf(const std::vector<Line>& lines) {
  return test::lines::DayFile(lines);
}

// The program as main() wires it, with the record's window, in a temporary folder.
class RecordDesk {
 public:
  explicit RecordDesk(const std::vector<Line>& today = {},
                      std::string_view prefFile = test::kDefaultFile, bool start = true) {
    fs::create_directories(records());
    if (!today.empty()) write(kToday, today);
    std::ofstream(folder.path() / "ZekoPref.txt", std::ios::binary) << prefFile;
    writer = std::make_shared<Writer>(
        records(), [this] { return Morning(minute); }, "self0001");
    rt::Services services = desk::ServicesFor(folder.path(), boxes, keys);
    services.saleLog = writer;
    program = std::make_unique<Program>(std::move(services));
    frontEnd = std::make_unique<zeko::qt::QtFrontEnd>(program->runtime);
    frontEnd->ended = [] {};
    keys->attach(*frontEnd);
    RecordWindowContext context;
    context.reg = &program->registerLink();
    context.writer = writer.get();
    context.folder = records();
    context.today = [] { return std::string(kToday); };
    context.registerWindow = [this] { return frontEnd->window(program->frmZekoFunc); };
    context.openFolder = [this](const QUrl& url) {
      opened.push_back(url);
      return true;
    };
    opener = std::make_unique<RecordWindowOpener>(std::move(context));
    ConnectRecordWindow(*opener, *frontEnd, program->frmZekoFunc, writer.get());
    if (start) program->start();
  }
  ~RecordDesk() {
    opener.reset();
    frontEnd.reset();
  }

  fs::path records() const { return folder.path() / "records"; }
  void write(std::string_view date, const std::vector<Line>& lines) {
    std::ofstream(records() / DayFileName(date), std::ios::binary) << FileOf(lines);
  }
  std::vector<Line> fileLines() const { return ReadDay(records() / DayFileName(kToday)).lines(); }

  QWidget& regWindow() { return *frontEnd->window(program->frmZekoFunc); }
  QWidget& regFocus() {
    QWidget& top = regWindow();
    return top.focusWidget() ? *top.focusWidget() : top;
  }
  // F2 on the register screen.
  RecordWindow& openWithF2() {
    desk::Key(regFocus(), Qt::Key_F2, Qt::NoModifier);
    return shown();
  }
  RecordWindow& shown() {
    RecordWindow* w = opener->window();
    if (!w || !w->isVisible()) throw std::runtime_error("the record window is not shown");
    return *w;
  }
  // A sale keyed on the register as the operator does it, with a tax key pressed if given.
  void sell(const QString& amount, const rt::Button* taxKey = nullptr) {
    desk::KeyClicks(regFocus(), amount);
    if (taxKey) desk::Click(*frontEnd->widget(*taxKey));
    desk::Click(*frontEnd->widget(program->frmZekoFunc.btnUpdate));
  }
  QString registerTotal() {
    return qobject_cast<QLineEdit*>(frontEnd->widget(program->frmZekoFunc.txt合計金額))->text();
  }

  int minute = 30;
  test::TempFolder folder;
  std::shared_ptr<test::ScriptedBoxes> boxes = std::make_shared<test::ScriptedBoxes>();
  std::shared_ptr<zeko::qt::QtKeySender> keys = std::make_shared<zeko::qt::QtKeySender>();
  std::shared_ptr<Writer> writer;
  std::unique_ptr<Program> program;
  std::unique_ptr<zeko::qt::QtFrontEnd> frontEnd;
  std::unique_ptr<RecordWindowOpener> opener;
  std::vector<QUrl> opened;
};

std::vector<std::string> Column(RecordWindow& w, record::Column c) {
  std::vector<std::string> cells;
  QAbstractItemModel& m = w.model();
  for (int r = 0; r < m.rowCount(); ++r) {
    cells.push_back(m.index(r, static_cast<int>(c)).data().toString().toStdString());
  }
  return cells;
}

// A morning of an instance that was killed with 12,345 on its screen.
std::vector<Line> CrashedMorning(const std::string& total = "12345", bool ended = false) {
  std::vector<Line> lines = {Made(Kind::Start, 0, 1, "lost0001", "0"),
                             SaleOf(1, 2, "lost0001", "345", "345", "10"),
                             SaleOf(2, 3, "lost0001", total, total)};
  if (ended) lines.push_back(Made(Kind::End, 3, 4, "lost0001", total));
  return lines;
}

// --- opening and closing ---

TEST(RecordWindow, F2OnTheRegisterOpensItAndF2OrEscInItClosesIt) {
  RecordDesk d;
  EXPECT_EQ(d.opener->window(), nullptr);  // nothing is built before it is asked for
  RecordWindow& w = d.openWithF2();
  EXPECT_EQ(w.windowTitle(), "売上記録");
  EXPECT_TRUE(d.regWindow().isVisible());  // it stands beside the register
  desk::Key(w.tendered(), Qt::Key_F2, Qt::NoModifier);
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(&d.openWithF2(), &w);  // the same window again
  desk::Key(w.table(), Qt::Key_Escape, Qt::NoModifier);
  EXPECT_FALSE(w.isVisible());
  // F2 and Esc never reached the register's runtime: nothing changed there.
  EXPECT_EQ(d.registerTotal(), "0");
  EXPECT_THAT(d.boxes->log, IsEmpty());
}

QMenu* BackgroundMenu(QWidget& window) {
  return window.findChild<QMenu*>("zekoBackgroundMenu");
}

TEST(RecordWindow, TheRegistersBackgroundMenuOpensIt) {
  RecordDesk d;
  QWidget& top = d.regWindow();
  // Right-click on a button: no menu, the button is no background.
  QWidget& button = *d.frontEnd->widget(d.program->frmZekoFunc.btnUpdate);
  QContextMenuEvent onButton(QContextMenuEvent::Mouse, button.rect().center(),
                             button.mapToGlobal(button.rect().center()));
  QCoreApplication::sendEvent(&button, &onButton);
  EXPECT_EQ(BackgroundMenu(top), nullptr);

  // A frame is background, as is the window itself.
  QWidget& frame = *d.frontEnd->widget(d.program->frmZekoFunc.Frame2);
  QContextMenuEvent onFrame(QContextMenuEvent::Mouse, QPoint(5, 5),
                            frame.mapToGlobal(QPoint(5, 5)));
  QCoreApplication::sendEvent(&frame, &onFrame);
  QMenu* menu = BackgroundMenu(top);
  ASSERT_NE(menu, nullptr);
  const QList<QAction*> actions = menu->actions();
  ASSERT_EQ(actions.size(), 1);
  EXPECT_EQ(actions[0]->text(), "売上記録を開く\tF2");
  actions[0]->trigger();
  RecordWindow& w = d.shown();
  EXPECT_EQ(w.windowTitle(), "売上記録");
  menu->close();
}

// --- 点検・精算 from the window ---

// Each press of 点検・精算 shows the one close window on the period as it stands; it was once
// looked up by a type without Q_OBJECT, which took the window's first label for it and crashed.
TEST(RecordWindow, CloseTillOpensTheCloseWindowAtEveryPress) {
  RecordDesk d;
  for (const char* yen : {"20000", "8350", "11000", "9000"}) d.sell(yen);
  RecordWindow& w = d.openWithF2();
  EXPECT_EQ(w.closeWindow(), nullptr);
  EXPECT_EQ(w.closeTillButton().shortcut(), QKeySequence(QStringLiteral("Alt+K")));
  desk::Click(w.closeTillButton());
  CloseWindow* till = w.closeWindow();
  ASSERT_NE(till, nullptr);
  EXPECT_TRUE(till->isVisible());
  EXPECT_EQ(till->windowTitle(), "点検・精算");
  EXPECT_EQ(till->parentWidget(), &w);
  EXPECT_EQ(till->expected().text(), "48,350");
  till->close();

  d.sell("1000");
  desk::Click(w.closeTillButton());
  EXPECT_EQ(w.closeWindow(), till);  // the same window, read again
  EXPECT_TRUE(till->isVisible());
  EXPECT_EQ(till->expected().text(), "49,350");
  EXPECT_EQ(till->shownReport()[3], (ReportLine{"売上件数", "5 件"}));
  EXPECT_THAT(d.boxes->log, IsEmpty());
}

// --- the tape and the figures ---

TEST(RecordWindow, ShowsTodaysTapeAndFigures) {
  std::vector<Line> lines = CrashedMorning("1000", true);
  lines.push_back(SaleOf(4, 5, "lost0001", "108", "1108", "8"));
  RecordDesk d(lines);
  RecordWindow& w = d.openWithF2();
  EXPECT_EQ(w.shownDate(), kToday);
  EXPECT_THAT(Column(w, record::Column::Kind),
              ElementsAre("開始", "売上", "売上", "終了", "売上", "開始"));
  EXPECT_THAT(Column(w, record::Column::Total),
              ElementsAre("0", "345", "1,000", "1,000", "1,108", "0"));
  EXPECT_THAT(Column(w, record::Column::Instance),
              ElementsAre("lost0001", "lost0001", "lost0001", "lost0001", "lost0001", "self0001"));
  EXPECT_THAT(w.shownFigures(),
              ElementsAre(FigureLine{"売上件数", "3 件"}, FigureLine{"売上合計", "1,453"},
                          FigureLine{"税込 8% 対象", "108（うち消費税 8）"},
                          FigureLine{"税込 10% 対象", "345（うち消費税 31）"},
                          FigureLine{"税率指定なし", "1,000"}));
  // Rows are one line high each, whatever their text.
  EXPECT_EQ(w.table().verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
}

// Standard 10 in ZekoPref.txt, reduced 8: 1,000 at 軽減 and 1,000 at 税込 on the register make
// 2,180, and the window shows each rate with its tax, marks the reduced sale and copies both.
TEST(RecordWindow, ShowsAndCopiesEachRateOfAMixedSale) {
  RecordDesk d({}, "10;20;30;10;\r\n");
  RecordWindow& w = d.openWithF2();
  EXPECT_FALSE(w.reducedLegend().isVisible());
  const auto& reg = d.program->frmZekoFunc;
  d.sell("1000", &reg.btnReducedTax);
  d.sell("1000", &reg.btnTax);
  EXPECT_EQ(d.registerTotal(), "2180");
  EXPECT_THAT(Column(w, record::Column::What),
              ElementsAre("起動", "1,000  軽減8%※", "1,000  税込10%"));
  EXPECT_TRUE(w.reducedLegend().isVisible());
  EXPECT_EQ(w.reducedLegend().text(), "※は軽減税率対象");
  EXPECT_THAT(w.shownFigures(),
              ElementsAre(FigureLine{"売上件数", "2 件"}, FigureLine{"売上合計", "2,180"},
                          FigureLine{"軽減 8% 対象", "1,080（うち消費税 80）"},
                          FigureLine{"標準 10% 対象", "1,100（うち消費税 100）"},
                          FigureLine{"税率指定なし", "0"}));
  EXPECT_TRUE(w.taxHint().isHidden());

  desk::Click(w.copyFiguresButton());
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
            "集計\t2026-12-22\r\n売上件数\t2 件\r\n売上合計\t2,180\r\n"
            "軽減 8% 対象\t1,080（うち消費税 80）\r\n標準 10% 対象\t1,100（うち消費税 100）\r\n"
            "税率指定なし\t0\r\n");
  EXPECT_EQ(w.status().text(), "集計をコピーしました");

  desk::Click(w.copyBreakdownButton());
  EXPECT_EQ(
      QApplication::clipboard()->text().toStdString(),
      "合計 2,180円\r\n（8%対象 1,080円 内消費税 80円）\r\n（10%対象 1,100円 内消費税 100円）");
  EXPECT_EQ(w.status().text(), "合計金額を内訳付きでコピーしました");

  // After a クリア only what came since counts, shown from another day too.
  d.boxes->answers.push_back(rt::Answer::Yes);
  desk::Click(*d.frontEnd->widget(reg.btnCLear2));
  desk::Click(*d.frontEnd->widget(reg.txt販売金額));
  d.sell("500", &reg.btnReducedTax);
  EXPECT_EQ(d.registerTotal(), "540");
  d.write("2026-12-20", {SaleOf(1, 1, "y", "700", "700")});
  w.showDay("2026-12-20");
  desk::Click(w.copyBreakdownButton());
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
            "合計 540円\r\n（8%対象 540円 内消費税 40円）");
}

// When the record cannot say what makes up the total, the window says so and copies nothing.
TEST(RecordWindow, CopiesNoBreakdownTheRecordDoesNotBearOut) {
  RecordDesk d(CrashedMorning("12345"));
  RecordWindow& w = d.openWithF2();
  QApplication::clipboard()->setText(QStringLiteral("before"));
  desk::Click(w.copyBreakdownButton());
  EXPECT_EQ(w.status().text(), "クリアのあとの売上がありません。");
  desk::Click(w.carryOverButton());
  d.sell("1000");
  EXPECT_EQ(d.registerTotal(), "13345");
  desk::Click(w.copyBreakdownButton());
  EXPECT_EQ(w.status().text(),
            "合計金額に引き継いだ金額が含まれるため、内訳付きではコピーできません。");
  d.boxes->answers.push_back(rt::Answer::Yes);
  desk::Click(*d.frontEnd->widget(d.program->frmZekoFunc.btnCLear2));
  // A sale still in memory: the folder replaced by a file.
  fs::rename(d.records(), d.folder.path() / "moved");
  std::ofstream(d.records()) << "not a folder";
  desk::Click(*d.frontEnd->widget(d.program->frmZekoFunc.txt販売金額));
  d.sell("300");
  EXPECT_EQ(d.registerTotal(), "300");
  desk::Click(w.copyBreakdownButton());
  EXPECT_EQ(w.status().text(),
            "記録に書き込めていない行があるため、内訳付きではコピーできません。");
  EXPECT_EQ(QApplication::clipboard()->text(), "before");
}

TEST(RecordWindow, FollowsEachNewLineAtOnce) {
  RecordDesk d;
  RecordWindow& w = d.openWithF2();
  const int before = w.model().rowCount();
  rt::SaleRecordEntry sale;
  sale.keyed = "1000";
  sale.quantity = "2";
  sale.discountRate = "10";
  sale.preset = 1;
  sale.taxRate = "10";
  sale.amount = "1980";
  sale.total = "1980";
  d.writer->registered(sale);
  ASSERT_EQ(w.model().rowCount(), before + 1);
  EXPECT_EQ(Column(w, record::Column::What).back(), "1,000 × 2  −10%(固定1)  税込10%");
  EXPECT_THAT(w.shownFigures(),
              ElementsAre(FigureLine{"売上件数", "1 件"}, FigureLine{"売上合計", "1,980"},
                          FigureLine{"税込 10% 対象", "1,980（うち消費税 180）"},
                          FigureLine{"税率指定なし", "0"}));
}

TEST(RecordWindow, ASaleOnTheRegisterAppearsWhileItIsOpen) {
  RecordDesk d;
  RecordWindow& w = d.openWithF2();
  d.sell("1200");
  d.boxes->answers.push_back(rt::Answer::Yes);
  desk::Click(*d.frontEnd->widget(d.program->frmZekoFunc.btnCLear2));
  EXPECT_THAT(Column(w, record::Column::Kind), ElementsAre("開始", "売上", "クリア"));
  EXPECT_THAT(Column(w, record::Column::What),
              ElementsAre("起動", "1,200", "合計金額 1,200 をクリア"));
  EXPECT_EQ(w.shownFigures()[1], (FigureLine{"売上合計", "1,200"}));
}

TEST(RecordWindow, ShowsOtherDaysFromTheList) {
  RecordDesk d({SaleOf(1, 1, "x", "100", "100")});
  d.write("2026-12-20", {SaleOf(1, 1, "y", "700", "700"), SaleOf(2, 2, "y", "800", "1500")});
  d.write("2026-12-21", {});
  RecordWindow& w = d.openWithF2();
  QComboBox& days = w.days();
  std::vector<std::string> listed;
  listed.reserve(static_cast<std::size_t>(days.count()));
  for (int i = 0; i < days.count(); ++i) listed.push_back(days.itemText(i).toStdString());
  EXPECT_THAT(listed, ElementsAre("2026-12-22 (本日)", "2026-12-21", "2026-12-20"));
  days.setCurrentIndex(2);
  emit days.activated(2);
  EXPECT_EQ(w.shownDate(), "2026-12-20");
  EXPECT_THAT(Column(w, record::Column::Amount), ElementsAre("700", "800"));
  EXPECT_EQ(w.shownFigures()[1], (FigureLine{"売上合計", "1,500"}));
}

TEST(RecordWindow, CopiesSelectedRowsOrAllAsTabSeparatedText) {
  RecordDesk d({SaleOf(1, 1, "x", "100", "100"), SaleOf(2, 2, "x", "2500", "2600")});
  RecordWindow& w = d.openWithF2();
  w.table().selectRow(1);
  desk::Click(w.copySelectedButton());
  EXPECT_EQ(QApplication::clipboard()->text(),
            "時刻\t番号\t種別\t内容\t金額\t合計金額\t起動\r\n"
            "10:02:00\t2\t売上\t2,500\t2,500\t2,600\tx\r\n");
  desk::Click(w.copyAllButton());
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), TabSeparated(w.model().lines()));
}

TEST(RecordWindow, OpensTheRecordsFolder) {
  RecordDesk d;
  RecordWindow& w = d.openWithF2();
  desk::Click(w.openFolderButton());
  EXPECT_THAT(d.opened,
              ElementsAre(QUrl::fromLocalFile(QString::fromStdString(d.records().string()))));
}

// --- change due ---

struct ChangeCase {
  std::string name;
  QString typed;
  int quick;  // -1: typed only
  std::string shown;
};

TEST(RecordWindow, ChangeDueFollowsTheRegistersTotal) {
  RecordDesk d;
  d.sell("1200");
  ASSERT_EQ(d.registerTotal(), "1200");
  RecordWindow& w = d.openWithF2();
  EXPECT_EQ(w.registerTotal().text(), "1,200");
  for (const ChangeCase& c :
       {ChangeCase{"short", "1000", -1, "不足 200 円"},
        ChangeCase{"exact", "1200", -1, "お釣りなし（ちょうど）"},
        // Beside its caption お釣り the amount stands alone.
        ChangeCase{"over_by_quick_button", "", 1, "3,800 円"},
        ChangeCase{"over_typed", "10000", -1, "8,800 円"},
        ChangeCase{"not_a_number", "12x", -1, "お預かり金額は円単位の数字で入力してください"}}) {
    w.tendered().clear();
    if (c.quick >= 0) {
      desk::Click(w.quick(c.quick));
    } else {
      desk::KeyClicks(w.tendered(), c.typed);
    }
    EXPECT_EQ(w.change().text().toStdString(), c.shown) << c.name;
  }
  // The next sale on the register moves the change at once; the window wrote nothing there.
  w.tendered().setText("5000");
  d.sell("300");
  EXPECT_EQ(w.registerTotal().text(), "1,500");
  EXPECT_EQ(w.change().text(), "3,500 円");
  EXPECT_EQ(d.registerTotal(), "1500");
}

// --- carry-over ---

TEST(RecordWindow, CarriesALostTotalIntoAZeroRegisterOnce) {
  RecordDesk d(CrashedMorning("12345"));
  RecordWindow& w = d.openWithF2();
  ASSERT_TRUE(w.carryOverButton().isVisible());
  EXPECT_EQ(w.carryOverText().text(), "前回は正常に終了していません。最後の合計金額: 12,345");
  EXPECT_EQ(d.registerTotal(), "0");  // nothing happens without the press
  desk::Click(w.carryOverButton());
  EXPECT_EQ(d.program->frmZekoFunc.txt合計金額.text(), "12345");
  EXPECT_EQ(d.registerTotal(), "12345");
  const Line last = d.fileLines().back();
  EXPECT_EQ(last.kind, Kind::CarryOver);
  EXPECT_EQ(last.fromInstance, "lost0001");
  EXPECT_EQ(last.total, "12345");
  EXPECT_EQ(last.instance, "self0001");
  EXPECT_FALSE(w.carryOverButton().isVisible());
  EXPECT_EQ(Column(w, record::Column::Kind).back(), "引継");
  // The register goes on from the carried total.
  d.sell("655");
  EXPECT_EQ(d.registerTotal(), "13000");
  EXPECT_THAT(d.boxes->log, IsEmpty());
}

TEST(RecordWindow, RefusesTheCarryOverWhileTheRegisterHoldsATotal) {
  RecordDesk d(CrashedMorning("12345"));
  d.sell("1500");
  RecordWindow& w = d.openWithF2();
  const std::size_t linesBefore = d.fileLines().size();
  desk::Click(w.carryOverButton());
  EXPECT_EQ(w.carryOverReason().text(),
            "合計金額が 0 ではないため、引き継げません（いまの合計金額: 1,500）。");
  EXPECT_EQ(d.registerTotal(), "1500");
  EXPECT_EQ(d.fileLines().size(), linesBefore);
  EXPECT_TRUE(w.carryOverButton().isVisible());  // still offered for when the total is 0

  // クリア answered Yes: now it goes in.
  d.boxes->answers.push_back(rt::Answer::Yes);
  desk::Click(*d.frontEnd->widget(d.program->frmZekoFunc.btnCLear2));
  ASSERT_EQ(d.registerTotal(), "0");
  desk::Click(w.carryOverButton());
  EXPECT_EQ(d.registerTotal(), "12345");
  EXPECT_EQ(w.carryOverReason().text(), "");
}

TEST(RecordWindow, RefusesTheCarryOverWhileTheRegisterIsNotShown) {
  RecordDesk d(CrashedMorning("12345"));
  RecordWindow& w = d.openWithF2();
  desk::Click(*d.frontEnd->widget(d.program->frmZekoFunc.btnWari_Settei));
  ASSERT_FALSE(d.program->frmZekoFunc.loaded());
  desk::Click(w.carryOverButton());
  EXPECT_EQ(w.carryOverReason().text(),
            "レジ画面（ゼコ機能）が表示されていないため、引き継げません。");
  // Looking did not load the register behind the settings screen's back.
  EXPECT_FALSE(d.program->frmZekoFunc.loaded());
  EXPECT_EQ(d.fileLines().back().kind, Kind::Start);
}

struct NoOfferCase {
  std::string name;
  std::vector<Line> lines;
};

TEST(RecordWindow, OffersNoCarryOverWithoutALostTotal) {
  for (const NoOfferCase& c :
       {NoOfferCase{"ended_normally", CrashedMorning("12345", true)},
        NoOfferCase{"lost_at_zero", CrashedMorning("0")}, NoOfferCase{"empty_day", {}},
        NoOfferCase{"already_carried", [] {
                      std::vector<Line> lines = CrashedMorning("500");
                      Line carry = Made(Kind::CarryOver, 4, 4, "mid00001", "500");
                      carry.fromInstance = "lost0001";
                      lines.push_back(carry);
                      lines.push_back(Made(Kind::End, 5, 5, "mid00001", "500"));
                      return lines;
                    }()}}) {
    RecordDesk d(c.lines);
    RecordWindow& w = d.openWithF2();
    EXPECT_FALSE(w.carryOverButton().isVisible()) << c.name;
  }
}

// A run that is still going holds its run lock: its total is no crash's, even with no 終了.
TEST(RecordWindow, NeverOffersTheTotalOfARunThatIsStillGoing) {
  RecordDesk d({}, test::kDefaultFile, false);
  Writer live(
      d.records(), [] { return Morning(10); }, "live0001");
  live.started();
  live.registered(rt::SaleRecordEntry{"700", "1", "", 0, "", rt::TaxKind::None, "700", "700"});
  d.program->start();
  RecordWindow& w = d.openWithF2();
  EXPECT_FALSE(w.carryOverButton().isVisible());
}

// A run killed just after midnight left its last total on the day before.
TEST(RecordWindow, OffersTheTotalACrashLeftOnTheDayBefore) {
  RecordDesk d({}, test::kDefaultFile, false);
  d.write("2026-12-21",
          {Made(Kind::Start, 0, 1, "lost0001", "0"), SaleOf(1, 2, "lost0001", "5000", "5000")});
  d.program->start();
  RecordWindow& w = d.openWithF2();
  EXPECT_TRUE(w.carryOverButton().isVisible());
  EXPECT_EQ(w.carryOverText().text().toStdString(), CarryOverText({"lost0001", "5000"}));
}

// Texts from a day's file reach the labels: none is read as markup.
TEST(RecordWindow, EveryLabelShowsPlainText) {
  RecordDesk d(CrashedMorning());
  RecordWindow& w = d.openWithF2();
  const QList<QLabel*> labels = w.findChildren<QLabel*>();
  ASSERT_FALSE(labels.empty());
  for (const QLabel* label : labels) {
    EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
  }
}

// --- failures and hints ---

TEST(RecordWindow, ShowsUnwrittenLinesInRedUntilTheyAreWritten) {
  RecordDesk d;
  RecordWindow& w = d.openWithF2();
  EXPECT_FALSE(w.failure().isVisible());
  // The records folder replaced by a file: nothing can be written.
  fs::rename(d.records(), d.folder.path() / "moved");
  std::ofstream(d.records()) << "not a folder";
  auto sale = [&](std::string amount) {
    rt::SaleRecordEntry entry;
    entry.keyed = entry.amount = entry.total = std::move(amount);
    d.writer->registered(entry);
  };
  sale("100");
  sale("200");
  ASSERT_TRUE(w.failure().isVisible());
  EXPECT_THAT(w.failure().text().toStdString(),
              ::testing::StartsWith("記録に書き込めていない行が 2 行あります: "));
  fs::remove(d.records());
  fs::rename(d.folder.path() / "moved", d.records());
  sale("300");
  EXPECT_FALSE(w.failure().isVisible());
  EXPECT_THAT(Column(w, record::Column::Amount), ::testing::Contains("300"));
}

// Without a box and without a control changed, the register's own window says lines wait: its
// title, from the writer's one failure report, back to the caption once all are written.
TEST(RecordWindow, TheRegistersTitleCountsTheLinesThatWait) {
  RecordDesk d;
  const QString caption = d.regWindow().windowTitle();
  EXPECT_EQ(caption.toStdString(), d.program->frmZekoFunc.caption());
  fs::rename(d.records(), d.folder.path() / "moved");
  std::ofstream(d.records()) << "not a folder";
  d.sell("100");
  d.sell("20");
  EXPECT_EQ(d.regWindow().windowTitle().toStdString(), caption.toStdString() + " — 記録待ち 2 行");
  EXPECT_EQ(d.registerTotal(), "120");
  EXPECT_THAT(d.boxes->log, ::testing::IsEmpty());
  fs::remove(d.records());
  fs::rename(d.folder.path() / "moved", d.records());
  d.sell("3");
  EXPECT_EQ(d.regWindow().windowTitle(), caption);
}

TEST(RecordWindow, HintsWhenEitherTaxRateInTheSettingsIsNotInForce) {
  const std::string now = "（標準税率 10%・軽減税率 8%）。";
  for (const auto& [pref, reduced, hint] :
       std::vector<std::tuple<std::string, std::string, std::string>>{
           {"10;20;30;5;\r\n", "", "設定の消費税率 5% は、いまの消費税率ではありません" + now},
           {"10;20;30;10;\r\n", "", ""},  // no ZekoReduced.txt: 8
           {"10;20;30;10;\r\n", "8;\r\n", ""},
           {"10;20;30;8;\r\n", "", "設定の消費税率 8% は、いまの消費税率ではありません" + now},
           {"10;20;30;10;\r\n", "10;\r\n",
            "設定の軽減税率 10% は、いまの軽減税率ではありません" + now}}) {
    RecordDesk d({}, pref, false);
    if (!reduced.empty()) {
      std::ofstream(d.folder.path() / "ZekoReduced.txt", std::ios::binary) << reduced;
    }
    d.program->start();
    RecordWindow& w = d.openWithF2();
    EXPECT_EQ(w.taxHint().text().toStdString(), hint) << pref << reduced;
    EXPECT_EQ(w.taxHint().isVisible(), !hint.empty()) << pref << reduced;
  }
}

// --- keyboard and screen readers ---

TEST(RecordWindow, TabGoesThroughTheControlsInWorkingOrder) {
  RecordDesk d(CrashedMorning("12345"));
  RecordWindow& w = d.openWithF2();
  std::vector<std::string> order;
  QWidget* at = &w.days();
  for (int i = 0; i < 25; ++i) {
    order.push_back(at->accessibleName().toStdString());
    do {
      at = at->nextInFocusChain();
    } while (!(at->focusPolicy() & Qt::TabFocus) || !at->isVisibleTo(&w));
  }
  EXPECT_THAT(
      order,
      ElementsAre("日付 2026-12-22 (本日)", "売上記録の一覧", "選択した売上を取消",
                  "選択した売上を返品", "返品する領収書の番号", "領収書の売上を呼び出す",
                  "集計をコピー", "お預かり", "1,000円をお預かり", "5,000円をお預かり",
                  "10,000円をお預かり", "合計金額を内訳付きでコピー", "現金", "クレジット",
                  "交通系IC/電子マネー", "QR", "商品券", "その他", "領収書を印刷", "引き継ぐ",
                  "選択行をコピー", "すべてコピー", "記録フォルダを開く", "店舗情報", "閉じる"));
}

// One Alt key, one control: a key two buttons share presses neither the way the operator meant
// (the tenders' 商品券(V) once took 取消's).
TEST(RecordWindow, NoTwoControlsShareAnAccessKey) {
  RecordDesk d(CrashedMorning("12345"));
  RecordWindow& w = d.openWithF2();
  std::map<QChar, std::vector<std::string>> byKey;
  auto note = [&](const QString& text) {
    const qsizetype amp = text.indexOf(QLatin1Char('&'));
    if (amp >= 0 && amp + 1 < text.size())
      byKey[text.at(amp + 1).toUpper()].push_back(text.toStdString());
  };
  for (QPushButton* b : w.findChildren<QPushButton*>()) note(b->text());
  for (QLabel* l : w.findChildren<QLabel*>()) {
    if (l->buddy()) note(l->text());
  }
  for (const auto& [key, texts] : byKey) {
    EXPECT_EQ(texts.size(), 1u) << "Alt+" << QString(key).toStdString() << ": "
                                << ::testing::PrintToString(texts);
  }
}

TEST(RecordWindow, EveryControlHasASpokenName) {
  RecordDesk d(CrashedMorning("12345"));
  RecordWindow& w = d.openWithF2();
  std::vector<std::string> unnamed;
  for (QWidget* child : w.findChildren<QWidget*>()) {
    if (!child->isVisibleTo(&w)) continue;
    const bool control = (child->focusPolicy() & Qt::TabFocus) || qobject_cast<QLabel*>(child);
    if (!control) continue;
    const QLabel* label = qobject_cast<QLabel*>(child);
    // A caption label speaks its own text; the values speak their names.
    if (label && !label->text().isEmpty() && child->accessibleName().isEmpty()) continue;
    if (child->accessibleName().isEmpty()) {
      unnamed.push_back(child->metaObject()->className() + std::string(" ") +
                        child->objectName().toStdString());
    }
  }
  EXPECT_THAT(unnamed, IsEmpty());
  QAccessibleInterface* top = QAccessible::queryAccessibleInterface(&w);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->text(QAccessible::Name), "売上記録");
  // A window to assistive technology, not a filler inside the application.
  EXPECT_EQ(top->role(), QAccessible::Window);
}

QString Spoken(QWidget& widget, QAccessible::Text what = QAccessible::Name) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&widget);
  return face ? face->text(what) : QStringLiteral("(no interface)");
}

// What a screen reader hears for each label the window shows, caption and value.
std::vector<std::string> HeardLabels(RecordWindow& w) {
  std::vector<std::string> heard;
  for (QLabel* label : w.findChildren<QLabel*>()) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(label);
    // A field's own label (お預かり(&A)) is the field's, read with it.
    if (label->isVisibleTo(&w) && !label->text().isEmpty() && label->buddy() == nullptr &&
        !face->state().invisible) {
      heard.push_back(Spoken(*label).toStdString());
    }
  }
  return heard;
}

TEST(RecordWindow, AScreenReaderHearsEveryValueWithItsCaption) {
  RecordDesk d(CrashedMorning("12345"));
  d.sell("1150");
  RecordWindow& w = d.openWithF2();
  desk::KeyClicks(w.tendered(), "2000");
  EXPECT_THAT(
      HeardLabels(w),
      ::testing::UnorderedElementsAre(
          "設定の消費税率 5% は、いまの消費税率ではありません（標準税率 10%・軽減税率 8%）。",
          "前回は正常に終了していません。最後の合計金額: 12,345", "売上件数 3 件",
          "売上合計 13,840", "税込 10% 対象 345（うち消費税 31）", "税率指定なし 13,495",
          "合計金額 1,150", "お釣り 850 円", "バージョン zeko " + std::string(kVersion)));
  // Each figure is said once: its caption, on the screen beside it, is not read again, and the
  // value is labelled by no caption and repeats nothing in its description.
  int captions = 0;
  for (QLabel* label : w.findChildren<QLabel*>()) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(label);
    if (!label->isVisibleTo(&w) || label->text().isEmpty() || label->buddy()) continue;
    if (face->state().invisible) {
      ++captions;
      EXPECT_EQ(face->text(QAccessible::Name), label->text());
      continue;
    }
    // The group box it stands in may name it; no caption does.
    for (const auto& [by, relation] : face->relations(QAccessible::Label)) {
      EXPECT_EQ(qobject_cast<QLabel*>(by->object()), nullptr) << label->text().toStdString();
    }
    EXPECT_EQ(Spoken(*label, QAccessible::Description), "") << label->text().toStdString();
  }
  EXPECT_EQ(captions, 6);  // four figures, 合計金額 and お釣り
  // The values follow the register as it changes, and so does what is heard.
  d.sell("50");
  EXPECT_EQ(Spoken(w.registerTotal()), "合計金額 1,200");
  EXPECT_EQ(Spoken(w.change()), "お釣り 800 円");
  w.tendered().setText("1000");
  EXPECT_EQ(Spoken(w.change()), "お釣り 不足 200 円");
  EXPECT_EQ(w.shownFigures()[1], (FigureLine{"売上合計", "13,890"}));
  EXPECT_THAT(HeardLabels(w), ::testing::Contains("売上合計 13,890"));
  // The copy's notice, and the refusal of the carry-over while the register holds a total.
  desk::Click(w.copyAllButton());
  EXPECT_EQ(Spoken(w.status()), "コピーしました");
  desk::Click(w.carryOverButton());
  EXPECT_EQ(Spoken(w.carryOverReason()),
            "合計金額が 0 ではないため、引き継げません（いまの合計金額: 1,200）。");
}

TEST(RecordWindow, TheDayPickerSaysWhichDayItShows) {
  RecordDesk d;
  d.write("2026-12-20", {SaleOf(1, 1, "y", "700", "700")});
  RecordWindow& w = d.openWithF2();
  EXPECT_EQ(Spoken(w.days(), QAccessible::Description), "日付 2026-12-22 (本日)");
  EXPECT_THAT(Spoken(w.days()).toStdString(), ::testing::HasSubstr("2026-12-22 (本日)"));
  w.days().setCurrentIndex(1);
  emit w.days().activated(1);
  EXPECT_EQ(w.shownDate(), "2026-12-20");
  EXPECT_EQ(Spoken(w.days(), QAccessible::Description), "日付 2026-12-20");
  EXPECT_THAT(Spoken(w.days()).toStdString(), ::testing::HasSubstr("2026-12-20"));
}

TEST(RecordWindow, TheWriteErrorIsHeard) {
  RecordDesk d;
  RecordWindow& w = d.openWithF2();
  fs::rename(d.records(), d.folder.path() / "moved");
  std::ofstream(d.records()) << "not a folder";
  rt::SaleRecordEntry entry;
  entry.keyed = entry.amount = entry.total = "100";
  d.writer->registered(entry);
  ASSERT_TRUE(w.failure().isVisible());
  EXPECT_EQ(Spoken(w.failure()), w.failure().text());
  EXPECT_THAT(Spoken(w.failure()).toStdString(),
              ::testing::StartsWith("記録に書き込めていない行が 1 行あります: "));
}

// --- desktop habits ---

TEST(RecordWindow, CtrlCCopiesTheSelectedRowsAndCtrlASelectsAll) {
  RecordDesk d({SaleOf(1, 1, "x", "100", "100"), SaleOf(2, 2, "x", "2500", "2600")});
  RecordWindow& w = d.openWithF2();
  w.table().setFocus();
  w.table().selectRow(1);
  QApplication::clipboard()->clear();
  desk::Key(w.table(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(),
            "時刻\t番号\t種別\t内容\t金額\t合計金額\t起動\r\n"
            "10:02:00\t2\t売上\t2,500\t2,500\t2,600\tx\r\n");
  desk::Key(w.table(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(w.table().selectionModel()->selectedRows().size(), w.model().rowCount());
  desk::Key(w.table(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), TabSeparated(w.model().lines()));
  EXPECT_TRUE(w.isVisible());  // neither key reached the window's own keys
}

TEST(RecordWindow, ShowsTheProgramsVersion) {
  RecordDesk d;
  RecordWindow& w = d.openWithF2();
  ASSERT_FALSE(kVersion.empty());
  EXPECT_EQ(w.version().text().toStdString(), "zeko " + std::string(kVersion));
  EXPECT_TRUE(w.version().isVisible());
}

// Another program on the same folder: its own writer, its own run id.
struct OtherInstance {
  explicit OtherInstance(const RecordDesk& d)
      : writer(
            d.records(), [] { return Morning(40); }, "othr0001") {}
  void sell(const std::string& amount) {
    rt::SaleRecordEntry sale;
    sale.keyed = sale.amount = amount;
    total += std::stoi(amount);
    sale.total = std::to_string(total);
    writer.registered(sale);
  }
  Writer writer;
  int total = 0;
};

TEST(RecordWindow, FollowsTheLinesOfAnotherInstance) {
  RecordDesk d;
  RecordWindow& w = d.openWithF2();
  // It looks twice a second while it is shown, and not while it is closed.
  EXPECT_TRUE(w.followTimer().isActive());
  EXPECT_LE(w.followTimer().interval(), 1000);
  OtherInstance other(d);
  other.writer.started();
  other.sell("700");
  // This program's own line: the window takes in what the file gained, the other's lines with
  // it, in the file's order.
  d.sell("300");
  other.sell("800");
  EXPECT_THAT(Column(w, record::Column::Instance),
              ElementsAre("self0001", "othr0001", "othr0001", "self0001"));
  w.followFile();
  EXPECT_THAT(Column(w, record::Column::Instance),
              ElementsAre("self0001", "othr0001", "othr0001", "self0001", "othr0001"));
  EXPECT_THAT(Column(w, record::Column::Amount), ElementsAre("", "", "700", "300", "800"));
  EXPECT_EQ(w.shownFigures()[1], (FigureLine{"売上合計", "1,800"}));
  w.followFile();  // nothing new: nothing twice
  EXPECT_EQ(w.model().rowCount(), 5);

  // A line cut short shows as damaged until it is whole; its sale counts only then.
  const fs::path file = d.records() / DayFileName(kToday);
  Line late = SaleOf(41, 6, "othr0001", "50", "1550");
  const std::string bytes = FormatLine(late);
  std::ofstream(file, std::ios::binary | std::ios::app) << bytes.substr(0, 20);
  w.followFile();
  EXPECT_EQ(w.model().rowCount(), 6);
  EXPECT_EQ(w.model().line(5).kind, Kind::Damaged);
  EXPECT_EQ(w.shownFigures()[1], (FigureLine{"売上合計", "1,800"}));
  std::ofstream(file, std::ios::binary | std::ios::app) << bytes.substr(20);
  w.followFile();
  EXPECT_EQ(w.model().rowCount(), 6);
  EXPECT_EQ(Column(w, record::Column::Amount).back(), "50");
  EXPECT_EQ(w.shownFigures()[1], (FigureLine{"売上合計", "1,850"}));

  desk::Click(w.closeButton());
  EXPECT_FALSE(w.followTimer().isActive());
}

// --- the window on small screens ---

// Run by ctest on offscreen screens of 1366x768 and 1280x720, and of 2560x1440 at scale 2, with
// window frames; skipped on a smaller screen.
TEST(RecordWindowFit, EveryControlIsOnTheScreenAndTheDescriptionsReadWhole) {
  // The fullest window: every notice shown, three rates in the figures.
  std::vector<Line> lines = CrashedMorning("12345");
  lines.push_back(SaleOf(3, 4, "lost0001", "108", "12453", "8"));
  lines.push_back(SaleOf(4, 5, "lost0001", "105", "12558", "5"));
  lines.push_back(SaleOf(5, 6, "lost0001", "100", "12666", "8", "軽減"));  // and the legend
  RecordDesk d(lines);
  const QRect screen = d.regWindow().screen()->availableGeometry();
  if (screen.width() < 1280 || screen.height() < 720) {
    GTEST_SKIP() << "a screen of " << screen.width() << "x" << screen.height();
  }
  RecordWindow& w = d.openWithF2();
  fs::rename(d.records(), d.folder.path() / "moved");
  std::ofstream(d.records()) << "not a folder";
  d.sell("3000");
  ASSERT_TRUE(w.failure().isVisible() && w.taxHint().isVisible() &&
              w.carryOverButton().isVisible() && w.reducedLegend().isVisible());
  QCoreApplication::processEvents();  // the layout takes the shown notices in

  const QRect frame = w.frameGeometry();
  EXPECT_TRUE(screen.contains(frame))
      << "the window at " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
      << frame.height() << " on " << screen.width() << "x" << screen.height();
  // Beside the register, not over its keys: at 1280 pixels the register keeps every column.
  const QRect reg = d.regWindow().frameGeometry();
  EXPECT_FALSE(frame.intersects(reg))
      << "the register at " << reg.x() << "," << reg.y() << " " << reg.width() << "x"
      << reg.height() << ", the window at " << frame.x() << "," << frame.y() << " " << frame.width()
      << "x" << frame.height();
  // Room left for a window manager's title bar and a panel bigger than the ones here.
  EXPECT_LE(w.minimumSizeHint().height() + 64, screen.height());
  std::vector<std::string> cut;
  for (QWidget* control : w.findChildren<QWidget*>()) {
    if (!(control->focusPolicy() & Qt::TabFocus) || !control->isVisibleTo(&w)) continue;
    const QRect at(control->mapTo(&w, QPoint(0, 0)), control->size());
    if (!w.rect().contains(at) || control->visibleRegion().boundingRect() != control->rect()) {
      cut.push_back(control->accessibleName().toStdString());
    }
  }
  EXPECT_THAT(cut, IsEmpty());

  // A full sale's description fits its column, and the column is in view.
  const QString described = QStringLiteral("1,000 × 3  −10%(固定1)  軽減8%※");
  QTableView& table = w.table();
  const int what = static_cast<int>(record::Column::What);
  EXPECT_GE(table.columnWidth(what), QFontMetrics(table.font()).horizontalAdvance(described) + 8);
  EXPECT_LE(table.columnViewportPosition(what) + table.columnWidth(what),
            table.viewport()->width());
  for (const record::Column c : {record::Column::Amount, record::Column::Total}) {
    const int column = static_cast<int>(c);
    EXPECT_LE(table.columnViewportPosition(column) + table.columnWidth(column),
              table.viewport()->width());
  }
}

// Run with RecordWindowFit on the same screens: the close window, opened by 点検・精算 with every
// figure and a message shown, stands whole on the screen with its frame.
TEST(CloseWindowFit, EveryControlIsOnTheScreen) {
  RecordDesk d;
  for (const char* yen : {"20000", "8350", "11000", "9000"}) d.sell(yen);
  RecordWindow& w = d.openWithF2();
  const QRect screen = w.screen()->availableGeometry();
  if (screen.width() < 1280 || screen.height() < 720) {
    GTEST_SKIP() << "a screen of " << screen.width() << "x" << screen.height();
  }
  desk::Click(w.closeTillButton());
  CloseWindow& till = *w.closeWindow();
  till.movementAmount().setText("1500");
  till.movementReason().setText("切手代");
  desk::Click(till.paidOutButton());
  till.openingFloat().setText("30000");
  for (std::size_t i = 0; i < kDenominations.size(); ++i) till.pieces(i).setText("1");
  QCoreApplication::processEvents();

  const QRect frame = till.frameGeometry();
  EXPECT_TRUE(screen.contains(frame))
      << "the window at " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
      << frame.height() << " on " << screen.width() << "x" << screen.height();
  EXPECT_LE(till.minimumSizeHint().height() + 64, screen.height());
  std::vector<std::string> cut, seen;
  for (QWidget* control : till.findChildren<QWidget*>()) {
    if (!(control->focusPolicy() & Qt::TabFocus) || !control->isVisibleTo(&till)) continue;
    const QRect at(control->mapTo(&till, QPoint(0, 0)), control->size());
    if (!till.rect().contains(at) || control->visibleRegion().boundingRect() != control->rect()) {
      cut.push_back(control->accessibleName().toStdString());
    }
    seen.push_back(control->accessibleName().toStdString());
  }
  EXPECT_THAT(cut, IsEmpty());
  for (const char* name : {"点検", "精算", "PDFに保存", "印刷", "閉じる", "用紙", "1円の枚数"}) {
    EXPECT_THAT(seen, ::testing::Contains(name));
  }
  for (QLabel* value : {&till.expected(), &till.counted(), &till.difference()}) {
    EXPECT_FALSE(value->visibleRegion().isEmpty()) << value->accessibleName().toStdString();
  }
}

}  // namespace
}  // namespace zeko::record::qt
