/*
 * Follows the token file through its life in a temporary folder: it is made once, readable by its
 * owner alone, and read back later. readOrMakeHttpToken keeps a file that passes the checks and
 * otherwise writes a new token, while readTokenFile only reads and fails on wrong permissions,
 * damaged content or a link.
 */
#include "mcp/http/HttpTokenFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/files/TempFolder.h"

namespace qv::mcp {
namespace {

using test::TempFolder;

// The mask drops the file type and keeps the permission bits. If stat fails, the zeroed struct
// gives 0.
mode_t modeOf(const std::string& path) {
  struct stat facts {};
  EXPECT_EQ(::stat(path.c_str(), &facts), 0);
  return facts.st_mode & 0777;
}

TEST(HttpTokenFileTest, MadeTokensAreUrlSafeAndDiffer) {
  const Result<std::string> first = makeHttpToken();
  const Result<std::string> second = makeHttpToken();
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(isWellFormedHttpToken(*first)) << *first;
  EXPECT_EQ(first->find('='), std::string::npos);
  EXPECT_NE(*first, *second);
}

TEST(HttpTokenFileTest, IsWrittenForTheUserAloneAndReadBackAfterARestart) {
  TempFolder folder;
  const std::u16string path = httpTokenPath(folder.wide());
  const Result<std::string> made = readOrMakeHttpToken(path);
  ASSERT_TRUE(made);
  EXPECT_EQ(modeOf(folder.path("mcp-http.token")), 0600u);
  // The file holds the eight-character mark and then the token, with no line end.
  EXPECT_EQ(folder.read("mcp-http.token"), "VNKMCPT1" + *made);
  const Result<std::string> again = readOrMakeHttpToken(path);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *made);
}

TEST(HttpTokenFileTest, AFileOthersCouldReadIsNotTrustedAndIsReplacedPrivately) {
  TempFolder folder;
  const std::u16string path = httpTokenPath(folder.wide());
  const Result<std::string> made = makeAndWriteHttpToken(path);
  ASSERT_TRUE(made);
  // Any right for group or others is enough to refuse the file: 0620 allows no foreign reading,
  // only writing.
  for (mode_t loose : {0640, 0604, 0620}) {
    ASSERT_EQ(::chmod(folder.path("mcp-http.token").c_str(), loose), 0);
    EXPECT_FALSE(readTokenFile(path)) << std::oct << loose;
  }
  const Result<std::string> replaced = readOrMakeHttpToken(path);
  ASSERT_TRUE(replaced);
  // The old token may have been read by others, so it must not be taken over into the new file.
  EXPECT_NE(*replaced, *made);
  EXPECT_EQ(modeOf(folder.path("mcp-http.token")), 0600u);
}

TEST(HttpTokenFileTest, DamagedOrForeignFilesGiveNoToken) {
  TempFolder folder;
  const std::string good = *makeHttpToken();
  // The rows ending in "+" and "/" have the full length, so only the alphabet can be the reason
  // for refusing them.
  const std::string cases[] = {
      "XNKMCPT1" + good,                      // first byte changed
      "VNKMCPT1" + good.substr(0, 46),        // 46 characters
      "VNKMCPT1" + good.substr(0, 46) + "+",  // standard Base64 characters are not the token's
      "VNKMCPT1" + good.substr(0, 46) + "/",
      "VNKMCPT1" + good + std::string(65'536, 'x'),  // above 64 KiB
      "",
  };
  const std::u16string path = folder.wide("token");
  for (const std::string& content : cases) {
    // The mode is set to 0600 after each write, so the refusal comes from the content and not from
    // the permissions.
    folder.write("token", content);
    ::chmod(folder.path("token").c_str(), 0600);
    EXPECT_FALSE(readTokenFile(path)) << content.substr(0, 60);
  }
  // A link is not followed, even to a good file of the user's.
  folder.write("real", "VNKMCPT1" + good);
  ::chmod(folder.path("real").c_str(), 0600);
  // The target is shown to be readable by its own name, so only the link can make the second read
  // fail.
  ASSERT_EQ(::symlink(folder.path("real").c_str(), folder.path("link").c_str()), 0);
  EXPECT_TRUE(readTokenFile(folder.wide("real")));
  EXPECT_FALSE(readTokenFile(folder.wide("link")));
}

}  // namespace
}  // namespace qv::mcp
