/*
 * Expands file arguments with wildcards into lists of paths, on real temporary folders.
 * listScopeFileArgs rewrites a whole argument list in place and listScopeFiles expands one pattern
 * into a vector; both return an empty optional on success and a failure with message and kind
 * otherwise. The tests cover what a pattern may match, that a failure leaves the arguments alone,
 * and the limit on matches.
 */
#include "search/estimate/ScopeFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/text/utf/Utf.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

TEST(ScopeFilesTest, ArgumentsExpandIntoSortedFilePaths) {
  test::TempFolder folder;
  // A directory whose name fits *.log must not be listed, and neither must the hidden file below.
  std::filesystem::create_directories(folder.path("dir.log"));
  for (const char* name : {"b.log", "a.log", "c.txt", ".hidden.log"}) folder.write(name, "x");
  // A FIFO, and a link to it, match no pattern: reading one would wait for a writer.
  ASSERT_EQ(::mkfifo(folder.path("pipe.log").c_str(), 0600), 0);
  std::filesystem::create_symlink(folder.path("pipe.log"), folder.path("to-pipe.log"));
  const std::u16string d = folder.wide() + u"/";
  // Only the first argument expands. The archive entry pattern after :: is passed on as it is, and
  // missing.log, having no wildcard, is kept without a check that it exists.
  std::vector<std::u16string> arguments = {d + u"*.log", d + u"c.txt", d + u"x.zip::api/*.log",
                                           d + u"missing.log"};
  ASSERT_FALSE(listScopeFileArgs(arguments, true));
  EXPECT_EQ(arguments, (std::vector<std::u16string>{d + u"a.log", d + u"b.log", d + u"c.txt",
                                                    d + u"x.zip::api/*.log", d + u"missing.log"}));
}

TEST(ScopeFilesTest, ArgumentsThatCannotExpandSayWhy) {
  test::TempFolder folder;
  folder.write("a.log", "x");
  const std::u16string d = folder.wide() + u"/";
  struct Case {
    std::u16string argument;
    bool wildcards;
    std::u16string message;
    ErrorKind kind;
  };
  const Case cases[] = {
      {d + u"*.none", true, u"no files match " + d + u"*.none", ErrorKind::NotFound},
      {d + u"lo*/a.log", true, u"wildcards are only supported in the file name: " + d + u"lo*/a.log",
       ErrorKind::InvalidArgument},
      {d + u"*.log", false, u"wildcards are only supported in the file name: " + d + u"*.log",
       ErrorKind::InvalidArgument},
      {d + u"gone/*.log", true, u"cannot list " + d + u"gone: ", ErrorKind::NotFound},
  };
  for (const Case& c : cases) {
    // The first argument is good, so an unchanged list shows that nothing is replaced when a later
    // one fails.
    std::vector<std::u16string> arguments = {d + u"a.log", c.argument};
    const auto failure = listScopeFileArgs(arguments, c.wildcards);
    ASSERT_TRUE(failure) << toUtf8(c.argument);
    // Only the start is compared because the "cannot list" message goes on with a reason after the
    // colon.
    EXPECT_TRUE(failure->message.starts_with(c.message)) << toUtf8(failure->message);
    EXPECT_EQ(failure->kind, c.kind) << toUtf8(c.argument);
    EXPECT_EQ(arguments.size(), 2u);  // left as they were
  }
}

TEST(ScopeFilesTest, MoreThan4096MatchesAreRefused) {
  test::TempFolder folder;
  // Exactly 4,096 files still pass; the one added below makes 4,097 and is refused.
  for (int i = 0; i < 4'096; ++i) folder.write("f" + std::to_string(i) + ".log", "");
  std::vector<std::u16string> paths;
  ASSERT_FALSE(listScopeFiles(folder.wide() + u"/*.log", true, paths));
  EXPECT_EQ(paths.size(), 4'096u);
  folder.write("one-more.log", "");
  paths.clear();
  const auto failure = listScopeFiles(folder.wide() + u"/*.log", true, paths);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message, folder.wide() + u"/*.log matches too many files (limit 4096)");
  EXPECT_EQ(failure->kind, ErrorKind::InvalidArgument);
}

}  // namespace
}  // namespace qv
