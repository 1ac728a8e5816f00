// Where the Help pages are looked for and the online page's address.

#include <gtest/gtest.h>

#include "core/help/HelpTopics.h"
#include "core/help/ProductWebAddress.h"
#include "core/text/utf/Utf.h"

namespace qv {
namespace {

using CandidatePaths = std::vector<std::u16string>;

// The list is compared as a whole, so the order of the search counts as much as the paths. For
// "/opt/varnek/bin" it is the folder itself, then its parent "/opt/varnek", then "share/varnek"
// below that parent. The slashes at the end must go before the parent is taken, or "/usr/bin/"
// would have "/usr/bin" as its parent.
TEST(HelpFileCandidatesTest, BesideTheExecutableThenBesideItsFolderThenInstalled) {
  struct Case {
    std::u16string_view folder;
    CandidatePaths expected;
  };
  const Case cases[] = {
      {u"/opt/varnek/bin",
       {u"/opt/varnek/bin/help/search.html", u"/opt/varnek/help/search.html",
        u"/opt/varnek/share/varnek/help/search.html"}},
      // Trailing separators change nothing.
      {u"/usr/bin/",
       {u"/usr/bin/help/search.html", u"/usr/help/search.html", u"/usr/share/varnek/help/search.html"}},
      {u"/usr/bin//",
       {u"/usr/bin/help/search.html", u"/usr/help/search.html", u"/usr/share/varnek/help/search.html"}},
      // A folder right below the root has the root as its parent.
      {u"/varnek", {u"/varnek/help/search.html", u"/help/search.html", u"/share/varnek/help/search.html"}},
      // A folder without a separator has no parent to try.
      {u"bin", {u"bin/help/search.html"}},
  };
  for (const Case& entry : cases) {
    EXPECT_EQ(helpFileCandidates(entry.folder, u"search"), entry.expected) << utf16ToUtf8(entry.folder);
  }
}

// Names must match exactly, with no folding of case and no trimming. A topic becomes part of a
// file name, as the candidates above show, so "../settings" must not pass as one. Adding or
// removing a page means changing the count here.
TEST(HelpTopicsTest, OnlyTheTwentySevenPagesAreKnownExactly) {
  EXPECT_EQ(kHelpTopics.size(), 27u);
  EXPECT_TRUE(isKnownHelpTopic(u"index"));
  EXPECT_TRUE(isKnownHelpTopic(u"troubleshooting"));
  EXPECT_FALSE(isKnownHelpTopic(u"Search"));
  EXPECT_FALSE(isKnownHelpTopic(u"search "));
  EXPECT_FALSE(isKnownHelpTopic(u"../settings"));
  EXPECT_FALSE(isKnownHelpTopic(u""));
}

TEST(OnlineHelpAddressTest, OneSeparatorBetweenBaseAndPage) {
  EXPECT_EQ(onlineHelpAddress(u"https://help.example/varnek", u"mcp"),
            u"https://help.example/varnek/mcp.html");
  EXPECT_EQ(onlineHelpAddress(u"https://help.example/varnek/", u"mcp"),
            u"https://help.example/varnek/mcp.html");
  // Without a base there is no address at all, rather than a bare "/mcp.html".
  EXPECT_EQ(onlineHelpAddress(u"", u"mcp"), u"");
}

TEST(ProductWebAddressTest, HelpBaseForOneAndHomeForAnyOther) {
  setProductWebAddresses(u"https://help.example/", u"https://home.example/");
  EXPECT_EQ(productWebAddress(kOnlineHelpAddress), u"https://help.example/");
  EXPECT_EQ(productWebAddress(kHomeAddress), u"https://home.example/");
  EXPECT_EQ(productWebAddress(7), u"https://home.example/");
  // The addresses are process-wide and outlast this test, so they are emptied at the end; the last
  // check shows that empty values are accepted.
  setProductWebAddresses(u"", u"");
  EXPECT_EQ(productWebAddress(kOnlineHelpAddress), u"");
}

}  // namespace
}  // namespace qv
