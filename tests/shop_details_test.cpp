// The shop's details: the registration number's check, the file's format both ways, and loads
// and saves of ZekoShop.txt on a real folder. Faults of the file's place are in the file-fault
// tables (file_faults_test.cpp, file_faults_win32_test.cpp).
#include "settings/shop_details.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "runtime/error.h"
#include "support/by_name.h"
#include "support/temp_folder.h"

namespace zeko::test {
namespace {

// A row prints as its name; GoogleTest finds this through the row's namespace.
using test::PrintTo;  // NOLINT(misc-unused-using-decls)

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The fields not set here, closing, port, device and baud, keep the defaults of ShopDetails.
// kSakuraFile spells those defaults out (port=9100, an empty device, baud=0), so a changed default
// shows up as a difference in that text.
ShopDetails Sakura() {
  ShopDetails d;
  d.name = "さくら商店";
  d.registration = "T1234567890123";
  d.lines = {"東京都千代田区1-2-3", "TEL 03-1234-5678"};
  d.output = ReceiptOutput::EscPosNetwork;
  d.host = "192.168.1.50";
  d.paper = Paper::Mm58;
  d.drawer = true;
  return d;
}

// Compared byte for byte with the formatter's result and with the saved file, so the order of the
// keys, the CRLF line ends and the heading comment all count. A key without a value, such as
// device, still gets its line.
constexpr std::string_view kSakuraFile =
    "# zeko: 店舗情報とレシートの出力先 (UTF-8)\r\n"
    "name=さくら商店\r\n"
    "registration=T1234567890123\r\n"
    "line=東京都千代田区1-2-3\r\n"
    "line=TEL 03-1234-5678\r\n"
    "closing=ありがとうございました\r\n"
    "output=escpos-network\r\n"
    "host=192.168.1.50\r\n"
    "port=9100\r\n"
    "device=\r\n"
    "baud=0\r\n"
    "paper=58\r\n"
    "drawer=on\r\n";

// `valid` is the verdict on the normalized text, not on the text as typed: "t1-2345-6789-0123 " is
// expected to pass because its hyphens and space are gone by then.
struct RegistrationCase {
  std::string name, typed, normalized;
  bool valid;
};

class ShopRegistration : public ::testing::TestWithParam<RegistrationCase> {};

TEST_P(ShopRegistration, TAndThirteenDigits) {
  const RegistrationCase& c = GetParam();
  EXPECT_EQ(NormalizeRegistration(c.typed), c.normalized);
  EXPECT_EQ(IsRegistrationNumber(NormalizeRegistration(c.typed)), c.valid);
}

// Normalizing narrows full-width characters, raises the t and drops hyphens and both kinds of
// space, but it never mends a number: twelve digits stay twelve and a missing T is not added. The
// bad rows therefore expect their own text back, together with a failed check.
INSTANTIATE_TEST_SUITE_P(Shop, ShopRegistration,
                         ::testing::ValuesIn(std::vector<RegistrationCase>{
                             {"Plain", "T1234567890123", "T1234567890123", true},
                             {"FullWidth", "Ｔ１２３４５６７８９０１２３", "T1234567890123", true},
                             {"LowerCaseWithHyphensAndSpaces", "t1-2345-6789-0123 ",
                              "T1234567890123", true},
                             {"IdeographicSpace", "T1234567890123　", "T1234567890123", true},
                             {"TwelveDigits", "T123456789012", "T123456789012", false},
                             {"FourteenDigits", "T12345678901234", "T12345678901234", false},
                             {"NoT", "1234567890123", "1234567890123", false},
                             {"OtherLetter", "X1234567890123", "X1234567890123", false},
                             {"LetterAmongDigits", "T12345678901Z3", "T12345678901Z3", false},
                             {"KanjiDigitsStayKanji", "T一二三", "T一二三", false},
                         }),
                         ByName{});

TEST(ShopFile, WrittenAndReadBackAsTheSameDetails) {
  EXPECT_EQ(FormatShopDetails(Sakura()), kSakuraFile);
  const ShopParse back = ParseShopDetails(kSakuraFile);
  EXPECT_EQ(back.details, Sakura());
  EXPECT_THAT(back.problems, IsEmpty());
  // A value is one line whatever it held; = inside a value is the value's.
  ShopDetails odd = Sakura();
  // CR and LF each turn into one space, which is why two spaces are expected between B and C. A
  // line break written as it is would end the value early and leave C as a line of its own.
  odd.name = "A=B\r\nC";
  odd.lines.clear();
  const ShopParse oddBack = ParseShopDetails(FormatShopDetails(odd));
  EXPECT_EQ(oddBack.details.name, "A=B  C");
  EXPECT_THAT(oddBack.details.lines, IsEmpty());
}

TEST(ShopFile, ReadsWhatAnEditorMakesOfItAndNamesWhatItCannotTake) {
  // The text starts with a UTF-8 byte order mark, uses bare LF and has no line end after its last
  // line. Problems are numbered by the line in the file, blank and comment lines included, so the
  // registration in the fifth line is reported as 5.
  const ShopParse p = ParseShopDetails(
      "\xEF\xBB\xBFname=Cafe\n"
      "\n"
      "# a comment\n"
      "colour=blue\n"
      "registration=T12\n"
      "port=70000\n"
      "baud=1234\n"
      "paper=76\n"
      "output=fax\n"
      "drawer=yes\n"
      "just text\n"
      "output=escpos-device\n"
      "device=/dev/ttyUSB0\n"
      "baud=19200");
  // Port, paper and drawer stay at their defaults because their only lines are refused. Output and
  // baud are refused once (fax, 1234) and then taken from the good lines further down, so a
  // refused line does not block a later one with the same key.
  ShopDetails expected;
  expected.name = "Cafe";
  expected.registration = "T12";  // kept as read: the dialog shows it to be put right
  expected.output = ReceiptOutput::EscPosDevice;
  expected.device = "/dev/ttyUSB0";
  expected.baud = 19200;
  EXPECT_EQ(p.details, expected);
  EXPECT_THAT(
      p.problems,
      ElementsAre("5 行目: " + std::string(kBadRegistration),
                  "6 行目: ポート番号 70000 は使えません", "7 行目: 通信速度 1234 は使えません",
                  "8 行目: 用紙幅 76 は使えません（80 か 58）", "9 行目: 出力先 fax は使えません",
                  "10 行目: drawer は on か off です", "11 行目: 「名前=値」の形ではありません"));
}

TEST(ShopFile, TheDialogsChecksForEachOutput) {
  // The untouched defaults have no registration number, so an empty one has to pass; only one that
  // is filled in and malformed is reported.
  ShopDetails d;
  EXPECT_THAT(CheckShopDetails(d), IsEmpty()) << "a PDF needs nothing but the defaults";
  d.registration = "T123";
  d.output = ReceiptOutput::EscPosNetwork;
  d.port = 0;
  // The host is still empty here, so the check has three things to report, and it must list them
  // all instead of stopping at the first.
  EXPECT_THAT(CheckShopDetails(d),
              ElementsAre(std::string(kBadRegistration), "プリンターのアドレスを入力してください。",
                          "ポート番号は 1 から 65535 で入力してください。"));
  // Starting again from the defaults clears the bad registration and the port of 0, which leaves
  // only the device's own problems in the next list.
  d = {};
  d.output = ReceiptOutput::EscPosDevice;
  d.baud = 300;
  EXPECT_THAT(CheckShopDetails(d),
              ElementsAre("プリンターの装置を入力してください。", "通信速度 300 は使えません。"));
}

TEST(ShopFile, AddressOfTheChosenPrinter) {
  const platform::PrinterAddress net = AddressOf(Sakura());
  EXPECT_EQ(net.kind, platform::PrinterAddress::Kind::Network);
  EXPECT_EQ(platform::DescribeAddress(net), "192.168.1.50:9100");
  // The copy keeps Sakura's host, so the description below also shows that the chosen output
  // decides which fields make up the address.
  ShopDetails d = Sakura();
  d.output = ReceiptOutput::EscPosDevice;
  d.device = "/dev/ttyUSB0";
  d.baud = 38400;
  EXPECT_EQ(platform::DescribeAddress(AddressOf(d)), "/dev/ttyUSB0 (38400 bps)");
}

TEST(ShopFile, SavedAndLoadedBesideTheProgram) {
  TempFolder folder;
  const std::filesystem::path file = folder.path() / std::string(kShopFileName);
  // A missing file is reported through `error`, and the details that come with it are the plain
  // defaults, so a caller has usable values either way.
  const ShopLoad missing = LoadShopDetails(file);
  EXPECT_EQ(missing.error, rt::kFileNotFound);
  EXPECT_EQ(missing.details, ShopDetails{});
  EXPECT_FALSE(std::filesystem::exists(file)) << "a load never makes the file";

  EXPECT_EQ(SaveShopDetails(file, Sakura()), 0);
  // Opened as binary so that the CRLF line ends reach the comparison unchanged on Windows too.
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kSakuraFile);
  const ShopLoad loaded = LoadShopDetails(file);
  EXPECT_EQ(loaded.error, 0);
  EXPECT_EQ(loaded.details, Sakura());
  // The folder may hold only the file and its .lock companion; a temporary file left over by the
  // save would fail this.
  EXPECT_THAT(Names(folder.path()),
              ElementsAre(std::string(kShopFileName), std::string(kShopFileName) + ".lock"));
  EXPECT_EQ(ShopFileMessage(rt::kPathFileAccess, true),
            "店舗情報のファイル ZekoShop.txt を保存できませんでした（エラー番号： 75）。");
}

}  // namespace
}  // namespace zeko::test
