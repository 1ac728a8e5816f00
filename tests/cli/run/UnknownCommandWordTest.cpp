#include "cli/run/UnknownCommandWord.h"

#include <gtest/gtest.h>

#include <variant>

#include "cli/parse/CommandLineParser.h"
#include "core/text/utf/Utf.h"

namespace qv {
namespace {

// The refusal the start prints for a command line the parser refuses.
std::u16string startRefusal(const std::vector<std::u16string>& words) {
  auto parsed = parseCommandLine(words);
  const auto* error = std::get_if<cli::CliError>(&parsed);
  if (error == nullptr) return u"(parsed)";
  return cli::unknownCommandWord(words, *error).value_or(*error).message;
}

// A word that opens as a file only for want of a command is refused as the command it is not, by the
// kind of the parser's refusal; the texts are those the open's own check gives.
TEST(UnknownCommandWord, AMissingBareWordBeforeAnUnknownOptionIsAnUnknownCommand) {
  EXPECT_EQ(
      startRefusal({u"settngs", u"--bogus"}),
      u"unknown command 'settngs' - did you mean 'settings'? (to open a file with this name: varnek open "
      u"settngs)");
  EXPECT_EQ(startRefusal({u"qqqzzzx", u"-bogus"}),
            u"unknown command 'qqqzzzx' (\"varnek help\" lists the commands; to open a file with this name: "
            u"varnek open qqqzzzx)");
  // A path keeps the parser's own refusal.
  EXPECT_EQ(startRefusal({u"./settngs", u"--bogus"}), u"unknown option '--bogus' for 'open'");

  // Only an unknown option is answered so, whatever the message says.
  const cli::CliError other{u"unknown option 'x' of another step", u"open"};
  EXPECT_FALSE(cli::unknownCommandWord({u"settngs", u"--bogus"}, other));
  const cli::CliError unknown{u"refused", u"open", cli::InvalidArguments, cli::CliErrorKind::UnknownOption};
  EXPECT_TRUE(cli::unknownCommandWord({u"settngs", u"--bogus"}, unknown));
}

}  // namespace
}  // namespace qv
