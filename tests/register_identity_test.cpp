// The register's identity and the server's settings: both files' formats, and what the program
// takes from its folder (a register on its own without them).
#include "settings/register_identity.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "runtime/platform/platform.h"
#include "support/by_name.h"
#include "support/temp_folder.h"

namespace zeko::test {
namespace {

using test::PrintTo;  // NOLINT(misc-unused-using-decls)
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// `file` is the raw text handed to the parser. `identity` is empty where the text does not give a
// usable shop and register, and `problems` lists the expected messages in full and in order.
struct IdentityCase {
  std::string name, file;
  std::optional<RegisterIdentity> identity;
  std::vector<std::string> problems;
};

class IdentityFile : public ::testing::TestWithParam<IdentityCase> {};

// Both results are compared, because an identity can be missing without a problem: a file with no
// register line gives neither.
TEST_P(IdentityFile, Reads) {
  const IdentityParse parse = ParseIdentity(GetParam().file);
  EXPECT_EQ(parse.identity, GetParam().identity);
  EXPECT_EQ(parse.problems, GetParam().problems);
}

// The rows sit on the limits: 9999 is the highest register taken and 0 is just below the lowest;
// the shop code of 17 letters is one over the 16 allowed. Messages start with the line's number in
// the file, counted from 1. Both line endings are read, and a byte order mark before the first key
// does not spoil it.
INSTANTIATE_TEST_SUITE_P(
    Register, IdentityFile,
    ::testing::ValuesIn(std::vector<IdentityCase>{
        {"Written", "# c\r\nshop=S001\r\nregister=1\r\n", RegisterIdentity{"S001", 1}, {}},
        {"LfAndByteOrderMark",
         "\xEF\xBB\xBFshop=tokyo_2\nregister=9999\n",
         RegisterIdentity{"tokyo_2", 9999},
         {}},
        {"NoRegister", "shop=S001\r\n", std::nullopt, {}},
        {"RegisterZero",
         "shop=S001\r\nregister=0\r\n",
         std::nullopt,
         {"2 行目: レジ番号は 1 から 9999 です: 0"}},
        {"ShopWithSpace",
         "shop=S 1\r\nregister=2\r\n",
         std::nullopt,
         {"1 行目: 店コードは英数字と _ - の 16 文字までです: S 1"}},
        {"ShopTooLong",
         "shop=ABCDEFGHIJKLMNOPQ\r\nregister=2\r\n",
         std::nullopt,
         {"1 行目: 店コードは英数字と _ - の 16 文字までです: ABCDEFGHIJKLMNOPQ"}},
        {"UnknownKeySkipped",
         "shop=S1\r\nlater=x\r\nregister=3\r\n",
         RegisterIdentity{"S1", 3},
         {}},
    }),
    ByName{});

// The text written starts with a comment line, which the parser must skip for the identity to come
// back equal.
TEST(IdentityFile, WritesWhatItReads) {
  const RegisterIdentity id{"S001", 12};
  EXPECT_EQ(FormatIdentity(id),
            "# zeko: このレジの店コードとレジ番号\r\nshop=S001\r\nregister=12\r\n");
  EXPECT_EQ(ParseIdentity(FormatIdentity(id)).identity, id);
  EXPECT_EQ(IdentityText(id), "S001-12");
}

// The password holds a "=" itself, so a line is split at its first "=" and the rest belongs to the
// value.
TEST(ServerFile, ReadsEveryKeyAndNeverQuotesThePassword) {
  const ServerParse parse = ParseServer(
      "host=/run/pg\r\nport=6543\r\ndatabase=hq\r\nuser=reg1\r\npassword=s3cret=x\r\n"
      "tls=verify-full\r\nca=/etc/ca.pem\r\ntimeout=9\r\n");
  ASSERT_TRUE(parse.settings);
  EXPECT_EQ(*parse.settings, (ServerSettings{"/run/pg", 6543, "hq", "reg1", "s3cret=x",
                                             TlsMode::VerifyFull, "/etc/ca.pem", 9}));
  EXPECT_THAT(parse.problems, IsEmpty());
  // Comparing the parsed settings, not the text, keeps this check free of the order and comments
  // FormatServer writes.
  EXPECT_EQ(ParseServer(FormatServer(*parse.settings)).settings, parse.settings);

  // A mistyped TLS mode is taken as the strict one, never as none.
  const ServerParse typo =
      ParseServer("host=h\r\nuser=u\r\npassword=pw-in-file\r\ntls=requre\r\nport=x\r\n");
  // Bad values do not discard the settings: each one is reported and replaced, the port by 5432
  // and the mode by Require.
  ASSERT_TRUE(typo.settings);
  EXPECT_EQ(typo.settings->tls, TlsMode::Require);
  EXPECT_EQ(typo.settings->port, 5432);
  EXPECT_THAT(typo.problems,
              ElementsAre("4 行目: tls は prefer, require, verify-ca, verify-full です: requre"
                          "（require として扱います）",
                          "5 行目: ポート番号 x は使えません"));
  // The messages do quote the refused mode and port, so the password is looked for in each of
  // them.
  for (const std::string& p : typo.problems) EXPECT_EQ(p.find("pw-in-file"), std::string::npos);

  EXPECT_FALSE(ParseServer("host=h\r\n").settings);  // no user
  // With no tls line at all the mode is Prefer; the strict fallback above is for a value that is
  // present but unknown.
  EXPECT_EQ(ParseServer("host=h\r\nuser=u\r\n").settings->tls, TlsMode::Prefer);
}

TEST(ShippingSetup, NoFilesIsARegisterOnItsOwn) {
  TempFolder folder;
  const ShippingSetup setup = LoadShippingSetup(folder.path());
  EXPECT_FALSE(setup.identity);
  EXPECT_FALSE(setup.server);
  EXPECT_THAT(setup.problems, IsEmpty());
  EXPECT_THAT(Names(folder.path()), IsEmpty());  // and nothing is written
}

TEST(ShippingSetup, SavedFilesLoadBack) {
  TempFolder folder;
  const RegisterIdentity id{"S9", 2};
  ServerSettings server;
  server.host = "hq.example";
  server.user = "reg_s9_2";
  server.password = "pw";
  // Both save functions return 0 on success, so a failed write stops the test here and not at a
  // confusing comparison later.
  ASSERT_EQ(SaveIdentity(folder.path(), id), 0);
  ASSERT_EQ(SaveServer(folder.path(), server), 0);
  EXPECT_FALSE(platform::OthersMayRead(folder.path() / kServerFileName));
  const ShippingSetup setup = LoadShippingSetup(folder.path());
  EXPECT_EQ(setup.identity, id);
  // The whole struct is compared, so the fields left at their defaults must survive the trip as
  // well.
  EXPECT_EQ(setup.server, server);
  EXPECT_THAT(setup.problems, IsEmpty());
}

// The server file alone is complete enough to load, so the one problem listed is about the missing
// identity. An empty password adds no message of its own.
TEST(ShippingSetup, AServerWithoutAnIdentitySendsNothingAndSaysWhy) {
  TempFolder folder;
  ServerSettings server;
  server.host = "h";
  server.user = "u";
  ASSERT_EQ(SaveServer(folder.path(), server), 0);
  const ShippingSetup setup = LoadShippingSetup(folder.path());
  EXPECT_FALSE(setup.identity);
  EXPECT_THAT(setup.problems,
              ElementsAre("ZekoServer.txt があっても ZekoRegister.txt がないため送りません"));
}

}  // namespace
}  // namespace zeko::test
