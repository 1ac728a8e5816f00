#include "formats/naming/DistinctPathNames.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"

namespace qv {
namespace {

TEST(DistinctPathNamesTest, AddsTheFewestParentsThatTellNamesApart) {
  struct Case {
    std::vector<std::u16string> paths;
    std::vector<std::u16string> names;
  };
  const Case cases[] = {
      {{u"/a/app.log", u"/b/app.log"}, {u"app.log — a", u"app.log — b"}},
      {{u"/x/logs/app.log", u"/y/logs/app.log"}, {u"app.log — x/logs", u"app.log — y/logs"}},
      // Depth 3 is the limit, even when it leaves two equal.
      {{u"/m/p/q/r/s/app.log", u"/n/p/q/r/s/app.log"}, {u"app.log — q/r/s", u"app.log — q/r/s"}},
      // A suffix that runs out at the root shows it.
      {{u"app.log", u"/app.log"}, {u"app.log", u"app.log — /"}},
      {{u"/a/app.log", u"/x/a/app.log"}, {u"app.log — /a", u"app.log — x/a"}},
      // Names compare exactly: these are two different files with two different names.
      {{u"/x/App.log", u"/y/app.log"}, {u"App.log", u"app.log"}},
      {{u"/a/one.log", u"/b/app.log", u"/c/app.log"}, {u"one.log", u"app.log — b", u"app.log — c"}},
      {{u"/var/log/a.log"}, {u"a.log"}},
      {{}, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(distinctPathNames(c.paths), c.names) << toUtf8(c.paths.empty() ? u"" : c.paths[0]);
}

TEST(DistinctPathNamesTest, SplitsAtSlashesOnly) {
  EXPECT_EQ(splitPathComponents(u"//a///b/"), (std::vector<std::u16string>{u"a", u"b"}));
  EXPECT_EQ(splitPathComponents(u"a\\b"), (std::vector<std::u16string>{u"a\\b"}));
  EXPECT_TRUE(splitPathComponents(u"/").empty());
}

}  // namespace
}  // namespace qv
