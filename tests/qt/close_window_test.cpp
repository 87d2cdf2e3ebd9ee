// The 点検・精算 window on real widgets: the cash counted as the operator types, 過不足 in red,
// 点検 writing nothing, 精算 asked first and starting the next period, 入金/出金 through the
// record, and the report as a PDF read back with pdftotext.
#include "record/qt/close_window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace zeko::record::qt {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::map<std::string, std::string> Files(const fs::path& folder) {
  std::map<std::string, std::string> all;
  for (const auto& e : fs::directory_iterator(folder))
    all[e.path().filename().string()] = Bytes(e.path());
  return all;
}

struct Till {
  test::TempFolder folder;
  Writer writer{folder.path(), [] { return LocalTime{2026, 12, 22, 18, 0, 0, 540}; }, "r0000abcd"};
  std::vector<std::string> questions, told;
  bool answer = true;
  std::unique_ptr<CloseWindow> window;

  Till() {
    writer.started();
    std::int64_t total = 0;
    for (const auto& [yen, rate] :
         {std::pair{20000, "10"}, {8350, "8"}, {11000, "10"}, {9000, "8"}}) {
      total += yen;
      writer.registered(rt::SaleRecordEntry{.keyed = std::to_string(yen),
                                            .taxRate = rate,
                                            .amount = std::to_string(yen),
                                            .total = std::to_string(total)});
    }
    CloseWindowContext c;
    c.writer = &writer;
    c.folder = folder.path();
    c.now = [] { return std::string("2026-12-22T20:00:00+09:00"); };
    c.ask = [this](const QString& q) {
      questions.push_back(q.toStdString());
      return answer;
    };
    c.tell = [this](const QString& t) { told.push_back(t.toStdString()); };
    window = std::make_unique<CloseWindow>(std::move(c));
  }
  // The acceptance day's entries: float 30,000, 出金 1,500, 12,000 cashless, 64,850 counted.
  void enterTheDay() {
    CloseWindow& w = *window;
    w.movementAmount().setText("1500");
    w.movementReason().setText("切手代");
    w.paidOutButton().click();
    w.openingFloat().setText("30,000");
    w.cashless(0).setText("9000");
    w.cashless(2).setText("3000");
    const char* pieces[] = {"6", "", "", "4", "1", "3", "", "5", "", ""};
    for (std::size_t i = 0; i < 10; ++i) w.pieces(i).setText(pieces[i]);
  }
  bool red(QLabel& label) const {
    return label.palette().color(QPalette::WindowText) == QColor(192, 0, 0);
  }
};

TEST(CloseWindow, CountsTheCashAsTheOperatorTypesAndShowsTheDifferenceInRed) {
  Till t;
  t.enterTheDay();
  CloseWindow& w = *t.window;
  EXPECT_EQ(w.expected().text(), "64,850");
  EXPECT_EQ(w.counted().text(), "64,850");
  EXPECT_EQ(w.difference().text(), "0");
  EXPECT_FALSE(t.red(w.difference()));
  w.pieces(3).setText("3");  // one 1,000 note fewer
  EXPECT_EQ(w.counted().text(), "63,850");
  EXPECT_EQ(w.difference().text(), "-1,000");
  EXPECT_TRUE(t.red(w.difference()));
}

TEST(CloseWindow, CheckingWritesNothing) {
  Till t;
  const auto before = Files(t.folder.path());
  CloseWindow& w = *t.window;
  w.openingFloat().setText("30000");
  w.pieces(0).setText("3");
  w.checkButton().click();
  w.copyButton().click();
  EXPECT_EQ(Files(t.folder.path()), before);
  EXPECT_EQ(t.questions.size(), 0u);
}

TEST(CloseWindow, SettlingAsksThenWritesAndTheNextPeriodStartsFromZero) {
  Till t;
  t.enterTheDay();
  CloseWindow& w = *t.window;
  t.answer = false;
  w.settleButton().click();
  ASSERT_EQ(t.questions.size(), 1u);
  EXPECT_THAT(t.questions[0], HasSubstr("精算 No. 1"));
  EXPECT_FALSE(fs::exists(t.folder.path() / "closes.csv"));

  t.answer = true;
  EXPECT_TRUE(w.settle());
  const std::string row = Bytes(t.folder.path() / "closes.csv");
  EXPECT_THAT(row, HasSubstr("\r\n1,2026-12-22T20:00:00+09:00,r0000abcd,"));
  EXPECT_THAT(row, HasSubstr(",64850,64850,0,6,0,0,4,1,3,0,5,0,0,30000,0,1,0,0,0,0,0,0,0,0,"));
  EXPECT_THAT(w.message().text().toStdString(), HasSubstr("No. 1 を記録しました"));

  // Right after: no sales, the float carried, nothing counted yet.
  EXPECT_TRUE(w.settle());
  const std::vector<ReportLine> second = w.shownReport();
  EXPECT_EQ(second[0], (ReportLine{"精算", "No. 2"}));
  EXPECT_EQ(second[4], (ReportLine{"売上金額", "0"}));
  EXPECT_EQ(w.openingFloat().text(), "30,000");
  EXPECT_EQ(w.expected().text(), "30,000");
}

TEST(CloseWindow, AFailedCloseIsReportedNotDoneAndCanBeTriedAgain) {
  Till t;
  t.enterTheDay();
  CloseWindow& w = *t.window;
  // A folder where the closes file should be.
  fs::create_directory(t.folder.path() / "closes.csv");
  EXPECT_FALSE(w.settle());
  EXPECT_THAT(w.message().text().toStdString(), HasSubstr("精算はまだ済んでいません"));
  EXPECT_TRUE(t.red(w.message()));
  fs::remove(t.folder.path() / "closes.csv");
  EXPECT_TRUE(w.settle());
  EXPECT_THAT(Bytes(t.folder.path() / "closes.csv"), HasSubstr(",64850,64850,0,"));
}

// The operator recounts after a close that could not be written: the retry stores the recount
// the window shows, not the first count.
TEST(CloseWindow, ARetriedCloseStoresTheRecount) {
  Till t;
  t.enterTheDay();
  CloseWindow& w = *t.window;
  w.pieces(3).setText("3");  // counted one 1,000 note short
  fs::create_directory(t.folder.path() / "closes.csv");
  EXPECT_FALSE(w.settle());
  fs::remove(t.folder.path() / "closes.csv");
  w.pieces(3).setText("4");  // found it
  EXPECT_EQ(w.difference().text(), "0");
  EXPECT_TRUE(w.settle());
  const std::string file = Bytes(t.folder.path() / "closes.csv");
  EXPECT_THAT(file, HasSubstr(",64850,64850,0,6,0,0,4,1,3,0,5,0,0,30000,0,1,"));
  EXPECT_THAT(t.questions.back(), HasSubstr("過不足 0"));
}

TEST(CloseWindow, PaidOutGoesToTheRecordAsALine) {
  Till t;
  t.enterTheDay();
  const std::string day = Bytes(t.folder.path() / "2026-12-22.csv");
  EXPECT_THAT(day, HasSubstr(",r0000abcd,出金,,,,,,,48350,切手代,,1500\r\n"));
}

// What a screen reader hears for a widget.
std::string Heard(QWidget& widget) {
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&widget);
  return a ? a->text(QAccessible::Name).toStdString() : std::string();
}

TEST(CloseWindow, AScreenReaderHearsEachFigureWithItsCaption) {
  Till t;
  t.enterTheDay();
  CloseWindow& w = *t.window;
  w.pieces(3).setText("3");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(&w)->role(), QAccessible::Window);
  EXPECT_EQ(Heard(w.expected()), "理論在高 64,850");
  EXPECT_EQ(Heard(w.counted()), "現金有高 63,850");
  EXPECT_EQ(Heard(w.difference()), "過不足 -1,000");
  w.copyButton().click();
  EXPECT_EQ(Heard(w.message()), "集計をコピーしました");
  w.movementAmount().setText("0");
  w.paidInButton().click();
  EXPECT_EQ(Heard(w.message()), "金額と理由を入れてください");
  // The report beside them: each value with its caption.
  std::vector<std::string> report;
  for (QLabel* label : w.findChildren<QLabel*>()) {
    if (label->isVisibleTo(&w)) report.push_back(Heard(*label));
  }
  for (const char* line : {"売上金額 48,350", "理論在高 64,850", "過不足 -1,000", "切手代 1,500",
                           "1,000円の小計 3,000"}) {
    EXPECT_THAT(report, ::testing::Contains(line));
  }
}

TEST(CloseWindow, EveryButtonHasAnAccessKey) {
  Till t;
  CloseWindow& w = *t.window;
  for (QPushButton* button :
       {&w.paidInButton(), &w.paidOutButton(), &w.checkButton(), &w.settleButton(), &w.pdfButton(),
        &w.printButton(), &w.copyButton(), &w.closeButton()}) {
    EXPECT_FALSE(button->shortcut().isEmpty()) << button->text().toStdString();
  }
  EXPECT_EQ(w.closeButton().shortcut(), QKeySequence(QStringLiteral("Alt+W")));
}

std::string Output(const std::string& command) {
  FILE* out = ::popen(command.c_str(), "r");
  if (!out) return {};
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, n);
  if (::pclose(out) != 0) ADD_FAILURE() << command << " failed";
  return text;
}

// The height of each word on the page, in points, as pdftotext -bbox places it.
std::vector<double> WordHeights(const std::string& bbox) {
  std::vector<double> heights;
  static const std::regex word(R"re(yMin="([0-9.]+)" xMax="[0-9.]+" yMax="([0-9.]+)")re");
  for (auto it = std::sregex_iterator(bbox.begin(), bbox.end(), word); it != std::sregex_iterator();
       ++it) {
    heights.push_back(std::stod((*it)[2]) - std::stod((*it)[1]));
  }
  return heights;
}

// The PDF read back by poppler: its title, the shop, the figures, on both papers, with words of
// the height the font's size gives (11 points on A4, 8 on the roll), not a third of it.
TEST(CloseReportPdf, HoldsTheFiguresAtTheirSizeUnderItsTitleAndTheShop) {
  Till t;
  t.enterTheDay();
  t.window->pieces(3).setText("3");
  struct Row {
    ReportPaper paper;
    double points;
  };
  for (const Row row : {Row{ReportPaper::A4, 11}, Row{ReportPaper::Roll80, 8}}) {
    SCOPED_TRACE(row.points);
    const fs::path pdf = t.folder.path() / "report.pdf";
    ASSERT_TRUE(WriteReportPdf(t.window->current(), QString::fromStdString(pdf.string()), row.paper,
                               QStringLiteral("さくら商店")));
    const std::string text = Output("pdftotext -layout '" + pdf.string() + "' -");
    for (const char* expected :
         {"点検レポート", "さくら商店", "売上金額", "48,350", "理論在高", "64,850", "現金有高",
          "63,850", "過不足", "-1,000", "切手代", "2026年12月22日(火) 20:00"}) {
      EXPECT_THAT(text, HasSubstr(expected));
    }
    // One sheet, or one roll as long as the report.
    EXPECT_THAT(Output("pdfinfo '" + pdf.string() + "'"), ::testing::ContainsRegex("Pages: +1\n"));
    EXPECT_LT(text.find("点検レポート"), text.find("さくら商店"));
    EXPECT_LT(text.find("さくら商店"), text.find("売上金額"));
    std::vector<double> heights = WordHeights(Output("pdftotext -bbox '" + pdf.string() + "' -"));
    ASSERT_GT(heights.size(), 20u);
    std::sort(heights.begin(), heights.end());
    // Most words are the body's: poppler's box is the font's ascent and descent, about its size.
    const double median = heights[heights.size() / 2];
    EXPECT_GT(median, row.points * 0.9);
    EXPECT_LT(median, row.points * 1.4);
  }
  // A close that was written is a 精算's report.
  ASSERT_TRUE(t.window->settle());
  const fs::path pdf = t.folder.path() / "settled.pdf";
  ASSERT_TRUE(
      WriteReportPdf(t.window->current(), QString::fromStdString(pdf.string()), ReportPaper::A4));
  EXPECT_THAT(Output("pdftotext -layout '" + pdf.string() + "' -"), HasSubstr("精算レポート"));
}

}  // namespace
}  // namespace zeko::record::qt
