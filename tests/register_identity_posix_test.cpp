// The server's settings file holds a password: one that others may read is not used.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "settings/register_identity.h"
#include "support/temp_folder.h"

namespace zeko::test {
namespace {

using ::testing::ElementsAre;

TEST(ServerFileMode, ReadableByOthersIsRefusedAndNarrowedOnSave) {
  TempFolder folder;
  const std::filesystem::path file = folder.path() / kServerFileName;
  std::ofstream(file) << "host=h\nuser=u\npassword=secret-pw\n";
  // The mode is set by hand so that the result does not depend on the umask the stream created the
  // file under.
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  const ShippingSetup setup = LoadShippingSetup(folder.path());
  EXPECT_FALSE(setup.server);
  // Every key in the file is well formed, so the mode is the one problem reported.
  EXPECT_THAT(setup.problems,
              ElementsAre("ZekoServer.txt は所有者以外も読めるため使いません（chmod 600 "
                          "ZekoServer.txt）"));
  ServerSettings s;
  s.host = "h";
  s.user = "u";
  // The save goes over the file still at 0644, so the check below covers an existing file, not
  // just a new one.
  ASSERT_EQ(SaveServer(folder.path(), s), 0);
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace zeko::test
