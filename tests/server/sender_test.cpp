// The sender against a real PostgreSQL server: a throwaway cluster for each test (PgCluster).
// The record is written by the real writer; the server's side is read back over SQL.
#include "shipping/sender.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>

#include "record/close_file.h"
#include "record/day_file.h"
#include "record/figures.h"
#include "record/writer.h"
#include "server/pg_cluster.h"
#include "shipping/migrations.h"
#include "shipping/rows.h"
#include "support/temp_folder.h"

namespace zeko {
namespace {

using platform::pg::Connection;
using shipping::Sender;
using shipping::SenderOptions;
using shipping::SenderStatus;
using test::PgCluster;
using test::Scalar;
using test::TempFolder;

// The offset is in minutes, 540 for nine hours. With this fixed clock the record's file is named
// after the day given, such as 2026-12-24.csv.
record::LocalTime Noon(int day = 24) {
  return record::LocalTime{2026, 12, day, 12, 0, 0, 9 * 60};
}

// A mix of what a counter takes: the standard rate, the reduced rate, no tax, now and then a
// paid-in line, and amounts that leave a tax not in whole yen.
void Sell(record::Writer& w, int i) {
  rt::SaleRecordEntry sale;
  sale.keyed = std::to_string(100 + i * 7);
  switch (i % 3) {
    case 0:
      sale.taxRate = "10";
      sale.taxKind = rt::TaxKind::Standard;
      break;
    case 1:
      sale.taxRate = "8";
      sale.taxKind = rt::TaxKind::Reduced;
      break;
    default:
      break;
  }
  // Taxed sales get i % 5 yen on top, not a computed tax: i = 4 is keyed 128 and comes to 132,
  // while the untaxed i = 5 stays at 135.
  sale.amount = std::to_string(100 + i * 7 + (i % 3 == 2 ? 0 : (i % 5)));
  sale.total = sale.amount;
  w.registered(sale);
  // True for i = 49, 99 and so on: a day of 300 sales has six paid-in lines, one of 20 has none.
  if (i % 50 == 49) w.paidIn("500", "両替");
}

// Each test gets a new server with the schema in place and two registers that have sent nothing.
// If SetUp skips or fails, the test's body does not run.
class Shipping : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    bool missing = false;
    cluster = PgCluster::Make(why, missing);
    if (missing) GTEST_SKIP() << why;
    ASSERT_TRUE(cluster) << why;
    auto c = cluster->connect();
    ASSERT_TRUE(c) << cluster->lastError();
    // Comes before addRegister, which writes to what the migrations make.
    const auto migrated = shipping::Migrate(*c);
    ASSERT_TRUE(migrated.ok()) << migrated.detail;
    // Both are register 1 of their shop, so only the shop tells their lines apart.
    ASSERT_TRUE(cluster->addRegister("reg_s001_1", "pw-s001-1", "S001", 1));
    ASSERT_TRUE(cluster->addRegister("reg_s002_1", "pw-s002-1", "S002", 1));
  }

  // The defaults are the first shop's register. Shop and role are separate so that a test can pair
  // one shop's code with another's role.
  SenderOptions Options(const TempFolder& folder, const std::string& shop = "S001",
                        const std::string& role = "reg_s001_1",
                        const std::string& password = "pw-s001-1") {
    SenderOptions o;
    o.identity = RegisterIdentity{shop, 1};
    o.server = cluster->as(role, password);
    o.records = folder.path() / "records";
    o.clock = [] { return Noon(); };
    o.migrate = false;  // a register's role may not; the fixture migrated as head office
    return o;
  }

  // Every line of the register on the server is there once, numbered 1 to n without a gap.
  void ExpectAllOnce(const std::string& shop, std::size_t lines) {
    // Read as the superuser, so that a register's limits hide no rows.
    auto c = cluster->connect();
    ASSERT_TRUE(c);
    const std::string where = " FROM zeko.lines WHERE shop = '" + shop + "'";
    // The three belong together: numbers 1, 2, 2 pass the count but have two distinct values, and
    // 1, 2, 4 pass both but have a maximum of 4.
    EXPECT_EQ(Scalar(*c, "SELECT count(*)" + where), std::to_string(lines));
    EXPECT_EQ(Scalar(*c, "SELECT count(DISTINCT number)" + where), std::to_string(lines));
    EXPECT_EQ(Scalar(*c, "SELECT max(number)" + where), std::to_string(lines));
  }

  std::unique_ptr<PgCluster> cluster;
};

// Gives the lines of the whole day's file, read back from disk, not those of this call: a second
// call for the same folder and day returns the total of both. The day needs two digits to match
// the file's name.
std::size_t WriteDay(const TempFolder& folder, int sales, int day = 24,
                     const std::string& instance = "r00000001") {
  record::Writer w(
      folder.path() / "records", [day] { return Noon(day); }, instance);
  w.started();
  for (int i = 0; i < sales; ++i) Sell(w, i);
  w.ended();
  return record::ReadDayOf(folder.path() / "records", "2026-12-" + std::to_string(day)).size();
}

// The same day is added up twice, by the register's code from the file and by the server's views
// from the rows sent, and both must agree.
TEST_F(Shipping, ADayShippedShowsInTheViewsAsTheRegisterCountsIt) {
  TempFolder folder;
  const std::size_t lines = WriteDay(folder, 300);
  Sender sender(Options(folder));
  ASSERT_TRUE(sender.tryOnce()) << sender.status().detail;
  EXPECT_EQ(sender.status().state, SenderStatus::State::UpToDate);
  EXPECT_EQ(sender.status().waiting, 0u);
  EXPECT_EQ(sender.status().sent, lines);
  ExpectAllOnce("S001", lines);

  // The register's own figures, rate by rate, against the view's.
  const record::DayFigures own =
      record::Figures(record::ReadDayOf(folder.path() / "records", "2026-12-24"));
  auto c = cluster->connect();
  ASSERT_TRUE(c);
  // The casts drop the decimals so the text matches MoneyToText for whole yen. Rows are compared
  // with own.byRate by position, so the order matters.
  const auto r = c->exec(
      "SELECT tax_rate::int, tax_kind, sales, amount::bigint, tax::bigint FROM "
      "zeko.register_day_rates WHERE shop = 'S001' AND day = '2026-12-24' ORDER BY tax_rate");
  ASSERT_TRUE(r.ok()) << r.detail;
  ASSERT_EQ(r.rows.size(), own.byRate.size());
  for (std::size_t i = 0; i < own.byRate.size(); ++i) {
    const record::RateFigures& f = own.byRate[i];
    EXPECT_EQ(*r.rows[i][0], f.rate);
    EXPECT_EQ(*r.rows[i][1], f.kind);
    EXPECT_EQ(*r.rows[i][3], rt::MoneyToText(f.amounts.value));
    EXPECT_EQ(*r.rows[i][4], rt::MoneyToText(f.tax));
  }
  EXPECT_EQ(Scalar(*c, "SELECT sales FROM zeko.register_days WHERE shop = 'S001'"),
            std::to_string(own.sales));
  // Only S001 has sent anything here, so the first row is its day.
  EXPECT_EQ(Scalar(*c, "SELECT sales_amount::bigint FROM zeko.register_days"),
            rt::MoneyToText(own.salesSum.value));
  EXPECT_EQ(Scalar(*c, "SELECT without_tax::bigint FROM zeko.register_days"),
            rt::MoneyToText(own.withoutTax.value));

  // A second try sends nothing more.
  ASSERT_TRUE(sender.tryOnce());
  ExpectAllOnce("S001", lines);
}

// A child process runs the sender and is killed inside its fourth batch; a new sender in the
// parent then has to finish the work from what the server kept.
TEST_F(Shipping, ASenderKilledMidBatchLeavesNoDuplicateAndNoGapOnceStartedAgain) {
  TempFolder folder;
  const std::size_t lines = WriteDay(folder, 1000);
  // The pipe tells the parent when the fourth batch is open. A kill by timing alone could land
  // anywhere.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child holds a copy of the fixture. It ends by the kill or by _exit, neither of which runs
  // destructors, so it cannot stop the server the parent still uses.
  if (child == 0) {
    ::close(fds[0]);
    SenderOptions o = Options(folder);
    // Small batches, so that the day's more than 1000 lines take well over four of them.
    o.batchLines = 100;
    Sender sender(o);
    sender.inBatch = [&](std::size_t batch) {
      // Batches are counted from 0, so 3 is the fourth.
      if (batch != 3) return;
      const char staged = 1;  // three batches are in; the fourth is staged, not committed
      if (::write(fds[1], &staged, 1) != 1) ::_exit(1);
      // Keeps the transaction open until the kill arrives.
      for (;;) ::pause();
    };
    sender.tryOnce();
    ::_exit(3);
  }
  ::close(fds[1]);
  char staged = 0;
  // If the child ends without reaching the fourth batch, its end of the pipe closes and this reads
  // 0 bytes, which fails the test instead of hanging it.
  ASSERT_EQ(::read(fds[0], &staged, 1), 1);
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Shows that the signal ended the child, not an exit of its own.
  ASSERT_TRUE(WIFSIGNALED(status));
  ::close(fds[0]);
  {
    auto c = cluster->connect();
    ASSERT_TRUE(c);
    // Three committed batches of 100; the staged fourth went with its connection.
    EXPECT_EQ(Scalar(*c, "SELECT count(*) FROM zeko.lines"), "300");
  }
  SenderOptions o = Options(folder);
  o.batchLines = 100;
  Sender again(o);
  ASSERT_TRUE(again.tryOnce()) << again.status().detail;
  // sent counts this sender's own lines, so it shows that the first 300 were not sent again.
  EXPECT_EQ(again.status().sent, lines - 300);
  ExpectAllOnce("S001", lines);
}

// The server stops before the first try, so nothing is there yet and the whole record waits.
TEST_F(Shipping, ServerAwayAllMorningTheLinesWaitAndArriveOnceWhenItIsBack) {
  TempFolder folder;
  ASSERT_TRUE(cluster->stop());
  std::size_t lines = WriteDay(folder, 120);
  Sender sender(Options(folder));
  EXPECT_FALSE(sender.tryOnce());
  EXPECT_EQ(sender.status().state, SenderStatus::State::Offline);
  // This count has to come from the disk, as there is no server to ask.
  EXPECT_EQ(sender.status().waiting, lines);
  EXPECT_EQ(shipping::SenderNote(sender.status()), " — 送信待ち " + std::to_string(lines) + " 行");
  // More sales while it is away; the count follows them.
  lines = WriteDay(folder, 80, 24, "r00000002");
  EXPECT_FALSE(sender.tryOnce());
  // lines is now the total of both runs, so the same sender has to count again, not keep its first
  // figure.
  EXPECT_EQ(sender.status().waiting, lines);

  // The data folder is kept over the stop, so the schema and the roles are still there.
  ASSERT_TRUE(cluster->start());
  ASSERT_TRUE(sender.tryOnce()) << sender.status().detail;
  EXPECT_EQ(sender.status().waiting, 0u);
  EXPECT_EQ(shipping::SenderNote(sender.status()), "");
  ExpectAllOnce("S001", lines);
}

// Here the sender lives on and the server goes down under it, with two batches committed and the
// third open.
TEST_F(Shipping, AServerRestartedInsideATransactionLosesNothingAndDoublesNothing) {
  TempFolder folder;
  const std::size_t lines = WriteDay(folder, 500);
  SenderOptions o = Options(folder);
  o.batchLines = 100;
  Sender sender(o);
  bool restarted = false;
  sender.inBatch = [&](std::size_t batch) {
    // Without the flag, the second try could restart the server again on reaching its own batch 2.
    if (batch == 2 && !restarted) {
      restarted = true;
      // A failed ASSERT leaves only this lambda, not the test; the checks after tryOnce still run.
      ASSERT_TRUE(cluster->stop("immediate"));
      ASSERT_TRUE(cluster->start());
    }
  };
  EXPECT_FALSE(sender.tryOnce());
  EXPECT_TRUE(restarted);
  // Which failure is reported is left open; it must only not claim to be done.
  EXPECT_NE(sender.status().state, SenderStatus::State::UpToDate);
  // Batches 0 and 1 were committed, 200 lines; the open one counts as waiting again.
  EXPECT_EQ(sender.status().waiting, lines - 200);
  ASSERT_TRUE(sender.tryOnce()) << sender.status().detail;
  ExpectAllOnce("S001", lines);
}

// Both the sender and plain SQL are tried, so the limit is shown to be the server's and not just
// the sender's good manners.
TEST_F(Shipping, TwoShopsShareOneServerAndEachRegisterAddsOnlyItsOwnRows) {
  TempFolder a, b;
  const std::size_t linesA = WriteDay(a, 40);
  const std::size_t linesB = WriteDay(b, 60);
  Sender senderA(Options(a));
  Sender senderB(Options(b, "S002", "reg_s002_1", "pw-s002-1"));
  ASSERT_TRUE(senderA.tryOnce()) << senderA.status().detail;
  ASSERT_TRUE(senderB.tryOnce()) << senderB.status().detail;
  ExpectAllOnce("S001", linesA);
  ExpectAllOnce("S002", linesB);
  auto c = cluster->connect();
  ASSERT_TRUE(c);
  // One row for each shop on that day.
  EXPECT_EQ(Scalar(*c, "SELECT count(*) FROM zeko.shop_days WHERE day = '2026-12-24'"), "2");

  // A register set up with another shop's code is refused by the server, and sends nothing.
  TempFolder c2;
  WriteDay(c2, 5);
  // The role and password are right for S001; only the shop in the identity is another's.
  Sender posing(Options(c2, "S002", "reg_s001_1", "pw-s001-1"));
  EXPECT_FALSE(posing.tryOnce());
  EXPECT_EQ(posing.status().state, SenderStatus::State::Refused);
  ExpectAllOnce("S002", linesB);
  // The same over plain SQL as that register's role.
  platform::pg::Result failed;
  auto asA = Connection::open(cluster->as("reg_s001_1", "pw-s001-1"), failed);
  ASSERT_TRUE(asA) << failed.detail;
  const platform::pg::Result insert = asA->exec(
      "INSERT INTO zeko.lines (shop, register_no, day, file, number, recorded_time, instance, "
      "kind, line_hash) VALUES ('S002', 1, '2026-12-24', '2026-12-24.csv', 999, 'x', 'r', "
      "'売上', 0)");
  // The code must be Denied: a failure for some other reason, such as a bad value, would prove
  // nothing about permissions.
  EXPECT_EQ(insert.code, platform::pg::Code::Denied) << insert.detail;
  // Nor does it read another shop's lines.
  EXPECT_EQ(Scalar(*asA, "SELECT count(*) FROM zeko.lines WHERE shop = 'S002'"), "0");
}

// Two clocks are in play: the one that dated the record, fixed in WriteDay, and the one the sender
// reports, which the server compares with its own.
TEST_F(Shipping, AClockADayAheadKeysNothingByTimeAndTheViewNamesTheRegister) {
  TempFolder right, wrong;
  const std::size_t linesRight = WriteDay(right, 20, 24);
  const std::size_t linesWrong = WriteDay(wrong, 20, 25);  // its clock says the 25th
  Sender a(Options(right));
  SenderOptions o = Options(wrong, "S002", "reg_s002_1", "pw-s002-1");
  o.clock = [] {
    // The real moment, a day on: the server's clock tells it apart.
    record::LocalTime t = record::SystemNow();
    t.day += 1;
    // A day past 28 becomes the 1st of the next month, so the date exists in whatever month the
    // test runs: 30 April gives 1 May. The gap may exceed a day, as only a disagreement is looked
    // for.
    if (t.day > 28) t.day = 1, t.month = t.month % 12 + 1;
    return t;
  };
  Sender b(o);
  SenderOptions ok = Options(right);
  // The fixed Noon clock would itself disagree with the server's, so the register that is right
  // needs the real time.
  ok.clock = record::SystemNow;
  Sender aNow(ok);
  ASSERT_TRUE(aNow.tryOnce());
  ASSERT_TRUE(b.tryOnce()) << b.status().detail;
  ExpectAllOnce("S001", linesRight);
  ExpectAllOnce("S002", linesWrong);
  auto c = cluster->connect();
  ASSERT_TRUE(c);
  // Both rows are folded into one text, so a missing or extra register fails as well as a wrong
  // flag.
  EXPECT_EQ(Scalar(*c,
                   "SELECT string_agg(shop || '-' || register_no || ':' || clock_disagrees, "
                   "',' ORDER BY shop) FROM zeko.register_status"),
            "S001-1:false,S002-1:true");
  // Its lines stand under the day its file is, whatever the time; each register's last line
  // is there for head office.
  EXPECT_EQ(Scalar(*c,
                   "SELECT last_day || ' ' || last_number FROM zeko.register_status "
                   "WHERE shop = 'S002'"),
            "2026-12-25 " + std::to_string(linesWrong));
}

// An edit after sending must be noticed and reported, but must neither replace the server's line
// nor count as a failed try.
TEST_F(Shipping, ALineEditedOnDiskAfterItWasSentIsReportedAndTheServersStays) {
  TempFolder folder;
  const std::size_t lines = WriteDay(folder, 30);
  {
    // This sender is gone before the edit, so the later one cannot rely on its memory.
    Sender sender(Options(folder));
    ASSERT_TRUE(sender.tryOnce());
  }
  // The 5th line's amount changed by hand, in place.
  const std::filesystem::path file = folder.path() / "records" / "2026-12-24.csv";
  std::stringstream in;
  in << std::ifstream(file, std::ios::binary).rdbuf();
  std::string bytes = in.str();
  const record::DayRead day = record::ReadDay(file);
  // Indexes start at 0, so 4 is the fifth line. The copy is kept for the search below and for the
  // hash at the end.
  const std::string original(day.text(4));
  std::string edited = original;
  const std::size_t comma = edited.find(",売上,");
  ASSERT_NE(comma, std::string::npos);
  // Starts after the kind, so a 1 in an earlier field is not hit. The first sales all run from 100
  // up, so a field that begins with 1 is there.
  const std::size_t amount = edited.find(",1", comma + 1);
  ASSERT_NE(amount, std::string::npos);
  // One digit for another keeps the line's length, so the lines after it stay where they were.
  edited[amount + 1] = '9';
  bytes.replace(bytes.find(original), original.size(), edited);
  // The stream is a temporary and closes with this statement, so the edit is on disk before the
  // next sender reads.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;

  Sender after(Options(folder));  // the next run of the register
  ASSERT_TRUE(after.tryOnce());
  const SenderStatus s = after.status();
  ASSERT_EQ(s.conflicts.size(), 1u);
  // The conflict names the line by the number in the record, not by its index in the file.
  EXPECT_EQ(s.conflicts[0], (shipping::Conflict{"2026-12-24.csv", day.line(4).number}));
  EXPECT_EQ(shipping::SenderNote(s), " — 送信後に変わった行 1 行");
  auto c = cluster->connect();
  ASSERT_TRUE(c);
  EXPECT_EQ(Scalar(*c, "SELECT disk_text FROM zeko.line_conflicts"), edited);
  EXPECT_EQ(Scalar(*c, "SELECT count(*) FROM zeko.line_conflicts"), "1");
  ExpectAllOnce("S001", lines);
  // The server's line is the one first sent.
  EXPECT_EQ(Scalar(*c, "SELECT line_hash FROM zeko.lines WHERE number = " +
                           std::to_string(day.line(4).number)),
            std::to_string(shipping::HashValue(shipping::LineHash(original))));
}

TEST_F(Shipping, AWrongPasswordIsRefusedAndNeverInTheDetail) {
  TempFolder folder;
  WriteDay(folder, 3);
  // An unusual text, so that finding it in the detail could not be chance.
  Sender sender(Options(folder, "S001", "reg_s001_1", "not-the-password-x1"));
  EXPECT_FALSE(sender.tryOnce());
  // Refused, not Offline: the server answered, so waiting for it would not help.
  EXPECT_EQ(sender.status().state, SenderStatus::State::Refused);
  EXPECT_EQ(sender.status().detail.find("not-the-password-x1"), std::string::npos);
  EXPECT_NE(shipping::SenderNote(sender.status()).find("拒否"), std::string::npos);
}

TEST_F(Shipping, ARegisterRoleMayNotMigrateAndSaysTheSchemaIsNotReady) {
  // A server head office has not set up: a register's role cannot make the schema.
  auto c = cluster->connect();
  ASSERT_TRUE(c);
  // Without its newest entry the schema looks one migration behind, though the tables are all
  // there.
  ASSERT_TRUE(c->exec("DELETE FROM zeko.schema_migrations WHERE version = "
                      "(SELECT max(version) FROM zeko.schema_migrations)")
                  .ok());
  TempFolder folder;
  WriteDay(folder, 3);
  SenderOptions o = Options(folder);
  // Switched on, unlike in the other tests, so that the sender tries to migrate with a role that
  // may not.
  o.migrate = true;
  Sender sender(o);
  EXPECT_FALSE(sender.tryOnce());
  EXPECT_EQ(sender.status().state, SenderStatus::State::NoSchema);
}

TEST_F(Shipping, ClosesAreShippedOnceEach) {
  TempFolder folder;
  WriteDay(folder, 10);
  const std::filesystem::path closes = folder.path() / "records" / "closes.csv";
  // Two whole rows as the close writes them and one cut short: only whole rows are closes.
  record::Close first;
  first.number = 1;
  record::Close second;
  second.number = 2;
  std::string bytes = std::string(record::kByteOrderMark) + std::string(record::CloseHeaderRow()) +
                      record::FormatCloseRow(first) + record::FormatCloseRow(second);
  // The cut row repeats close 2, so taking it for a whole one would not pass as a new close.
  bytes += record::FormatCloseRow(second).substr(0, 20);
  std::ofstream(closes, std::ios::binary) << bytes;
  Sender sender(Options(folder));
  ASSERT_TRUE(sender.tryOnce()) << sender.status().detail;
  // The second try has the same file before it and must not add the closes again.
  ASSERT_TRUE(sender.tryOnce());
  auto c = cluster->connect();
  ASSERT_TRUE(c);
  // The numbers are listed, not counted, so a close sent twice would show as a repeated number.
  EXPECT_EQ(Scalar(*c, "SELECT string_agg(number::text, ',' ORDER BY number) FROM zeko.closes"),
            "1,2");
}

}  // namespace
}  // namespace zeko
