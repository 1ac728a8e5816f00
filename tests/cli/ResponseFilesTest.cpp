/*
 * Checks how an argument of the form @file is replaced by the lines of that file.
 * expandResponseFiles returns either the expanded arguments or an error with its exit code, so
 * each test first asserts which of the two it holds before reading it.
 */
#include "cli/parse/ResponseFiles.h"

#include <gtest/gtest.h>

#include "cli/support/CliTestSupport.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

TEST(ResponseFiles, ReadsUtf16LinesAsArguments) {
  test::TempFolder folder;
  // Comment lines and lines of blanks are dropped, and the ends of the others are trimmed. The
  // space inside "a b.log" stays, since a line is one argument, and @nested is kept as text
  // because files are not expanded within files.
  const std::u16string text = u"# comment\r\n   \t\r\n  --paused\t\r\na b.log  \r\n@nested\r\n";
  std::string bytes = "\xFF\xFE";
  for (const char16_t c : text) {
    // The low byte goes first, matching the FF FE mark at the start of the file.
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  bytes.push_back('x');  // an odd last byte is ignored
  const std::string file = folder.write("args.rsp", bytes);

  // A lone @ names no file and stays as it is. After -- nothing is expanded, so the second @file
  // comes through unchanged.
  const auto expanded = expandResponseFiles(test::wideArguments({"open", "@" + file, "@", "--", "@" + file}));
  ASSERT_TRUE(std::holds_alternative<std::vector<std::u16string>>(expanded));
  EXPECT_EQ(std::get<std::vector<std::u16string>>(expanded),
            test::wideArguments({"open", "--paused", "a b.log", "@nested", "@", "--", "@" + file}));
}

TEST(ResponseFiles, ReportsUnreadableFilesAndTheArgumentLimit) {
  test::TempFolder folder;
  const auto missing = expandResponseFiles(test::wideArguments({"@" + folder.path("none.rsp")}));
  ASSERT_TRUE(std::holds_alternative<cli::CliError>(missing));
  EXPECT_EQ(std::get<cli::CliError>(missing).exitCode, cli::FileNotFound);
  EXPECT_TRUE(
      utf16ToUtf8(std::get<cli::CliError>(missing).message).starts_with("cannot read response file '"));

  std::string many;
  for (int i = 0; i < 100000; ++i) many += "f\n";
  const std::string file = folder.write("many.rsp", "\xEF\xBB\xBF" + many);
  EXPECT_TRUE(std::holds_alternative<std::vector<std::u16string>>(
      expandResponseFiles(test::wideArguments({"@" + file}))));
  // The file alone gives exactly 100,000 arguments, which is allowed. The extra "x" makes 100,001,
  // so arguments typed directly count towards the limit too.
  const auto over = expandResponseFiles(test::wideArguments({"x", "@" + file}));
  ASSERT_TRUE(std::holds_alternative<cli::CliError>(over));
  EXPECT_EQ(utf16ToUtf8(std::get<cli::CliError>(over).message),
            "too many arguments in response files (limit 100000)");
}

}  // namespace
}  // namespace qv
