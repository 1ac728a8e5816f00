/*
 * Checks that argumentScopePaths gathers the paths and channels named by a tool's arguments, from
 * top-level members and from the sources of a definition, and yields an empty list, not an error,
 * for text it cannot use.
 */
#include "mcp/args/ArgumentPaths.h"

#include <gtest/gtest.h>

namespace qv::mcp {
namespace {

using Paths = std::vector<std::u16string>;

TEST(ArgumentPaths, TakesTheNamedMembersInOrderEachOnce) {
  // A repeated name keeps its first place: /b.log and /a.log recur in the second row but are
  // listed once.
  const struct {
    const char* arguments;
    Paths paths;
  } cases[] = {
      {R"({"path":"/logs/a.log","root":"/logs","folder":"/var/log","channel":"Security"})",
       {u"/logs/a.log", u"/logs", u"/var/log", u"Security"}},
      {R"({"paths":["/b.log","/a.log","/b.log"],"correlatedChannels":["System"],"path":"/a.log"})",
       {u"/b.log", u"/a.log", u"System"}},
      {R"({"definition":{"sources":[{"kind":"open"},{"kind":"folder","path":"/logs"},)"
       R"({"kind":"source","channel":"Application"}]},"searchId":4})",
       {u"/logs", u"Application"}},
      // Only texts count; other members, numbers and nested look-alikes do not.
      {R"({"path":7,"paths":[1,"",null],"query":{"path":"/x"},"name":"/y"})", {}},
      {"", {}},
      {"{not json", {}},
      {R"(["/a.log"])", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(argumentScopePaths(c.arguments), c.paths) << c.arguments;
}

}  // namespace
}  // namespace qv::mcp
