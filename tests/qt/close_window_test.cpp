// The 点検・精算 window on real widgets: the cash counted as the operator types, 過不足 in red,
// 点検 writing nothing, 精算 asked first and starting the next period, 入金/出金 through the
// record, and the report as a PDF read back with pdftotext.
#include "record/qt/close_window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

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

TEST(CloseWindow, PaidOutGoesToTheRecordAsALine) {
  Till t;
  t.enterTheDay();
  const std::string day = Bytes(t.folder.path() / "2026-12-22.csv");
  EXPECT_THAT(day, HasSubstr(",r0000abcd,出金,,,,,,,48350,切手代,,1500\r\n"));
}

// The PDF's text, read back by poppler's pdftotext, holds the figures, on both papers.
TEST(CloseReportPdf, HoldsTheFigures) {
  Till t;
  t.enterTheDay();
  t.window->pieces(3).setText("3");
  for (const ReportPaper paper : {ReportPaper::A4, ReportPaper::Roll80}) {
    const fs::path pdf = t.folder.path() / "report.pdf";
    ASSERT_TRUE(WriteReportPdf(t.window->current(), QString::fromStdString(pdf.string()), paper));
    const std::string command = "pdftotext -layout '" + pdf.string() + "' -";
    FILE* out = ::popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;)
      text.append(buffer, n);
    ASSERT_EQ(::pclose(out), 0) << "pdftotext failed";
    for (const char* expected : {"点検", "売上金額", "48,350", "予定現金", "64,850", "現金有高",
                                 "63,850", "過不足", "-1,000", "切手代"}) {
      EXPECT_THAT(text, HasSubstr(expected)) << static_cast<int>(paper);
    }
  }
}

}  // namespace
}  // namespace zeko::record::qt
