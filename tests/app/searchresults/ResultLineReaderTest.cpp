#include "app/searchresults/ResultLineReader.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text/numbers/NumberText.h"
#include "core/text/utf/Utf.h"
#include "support/sources/MemorySource.h"

namespace qv::app {
namespace {

constexpr std::uint64_t kPiece = 16'384;

// The export takes a line the scanner cuts in pieces whole, and a line longer than a search matches at
// once is its first part with a note that says so, never a part passed off as the line.
TEST(ResultLineReader, ALongLineIsExportedWholeAndALongerOneSaysItWasCut) {
  const std::string longLine = "start " + std::string(40'000, 'a') + " end";
  const std::string hugeLine(1'572'864, 'h');
  const std::string content = "short\n" + longLine + "\n" + hugeLine + "\nlast\n";
  test::MemorySource source(content);
  BlockCache cache(&source, 262'144, 4);
  LineScanner scanner(cache, kPiece);
  const std::uint64_t dataEnd =
      scanner.reset(TextEncoding{EncodingKind::Utf8, 0, false}, static_cast<std::uint64_t>(content.size()));

  EXPECT_EQ(lineTextAt(scanner, dataEnd, 0), u"short");
  EXPECT_EQ(lineTextAt(scanner, dataEnd, 6), utf8ToUtf16(longLine));
  const std::optional<std::u16string> huge = lineTextAt(scanner, dataEnd, 6 + longLine.size() + 1);
  ASSERT_TRUE(huge);
  // The scanner's first piece of it, then the note with that piece's length.
  const std::size_t part = huge->find(u' ');
  ASSERT_NE(part, std::u16string::npos);
  EXPECT_GT(part, 0u);
  EXPECT_LE(part, kPiece);
  EXPECT_EQ(huge->substr(0, part), std::u16string(part, u'h'));
  EXPECT_EQ(toUtf8(huge->substr(part)),
            " [line cut: only its first " + toUtf8(formatThousands(part)) + " bytes are exported]");
  EXPECT_EQ(lineTextAt(scanner, dataEnd, content.size() - 5), u"last");
  EXPECT_FALSE(lineTextAt(scanner, dataEnd, content.size()));  // past the data
}

}  // namespace
}  // namespace qv::app
