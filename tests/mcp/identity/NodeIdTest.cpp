#include "mcp/identity/NodeId.h"

#include <gtest/gtest.h>

#include <thread>

#include "mcp/identity/NodeRecord.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

constexpr std::string_view kId = "0123456789abcdef0123456789abcdef";

TEST(NodeIdTest, CleansTheFileText) {
  EXPECT_EQ(cleanNodeId(" 0123456789ABCDEF\t0123456789abcdef\r\n\r\n"), u"0123456789abcdef0123456789abcdef");
  EXPECT_FALSE(cleanNodeId(kId.substr(1)));
  EXPECT_FALSE(cleanNodeId(std::string(kId) + "0"));
  EXPECT_FALSE(cleanNodeId(std::string(kId.substr(1)) + "g"));
  // Only the first 4,096 bytes count: what follows them is never read.
  EXPECT_TRUE(cleanNodeId(std::string(kId) + std::string(4096 - kId.size(), ' ') + "junk"));
}

TEST(NodeIdTest, ReadsCreatesReplacesOrKeepsForThisRunOnly) {
  test::TempFolder folder;
  const std::u16string path = folder.wide("node.id");

  const NodeIdLoad safe = loadNodeId(path, false);
  EXPECT_FALSE(safe.inDataFolder);
  EXPECT_EQ(safe.message,
            u"Safe mode: the node id is not saved - AI clients see a node id for this run only.");
  EXPECT_EQ(folder.read("node.id"), "");

  const NodeIdLoad created = loadNodeId(path, true);
  EXPECT_TRUE(created.inDataFolder && created.madeNow);
  EXPECT_TRUE(created.message.empty());
  EXPECT_EQ(folder.read("node.id"), std::string(created.id.begin(), created.id.end()) + "\r\n");

  const NodeIdLoad again = loadNodeId(path, true);
  EXPECT_EQ(again.id, created.id);
  EXPECT_FALSE(again.madeNow);

  folder.write("node.id", "not an id");
  const NodeIdLoad replaced = loadNodeId(path, true);
  EXPECT_TRUE(replaced.inDataFolder);
  EXPECT_NE(replaced.id, created.id);
  EXPECT_TRUE(replaced.message.starts_with(u"The node id file was damaged ("));
  EXPECT_EQ(loadNodeId(path, false).id, replaced.id);
}

TEST(NodeIdTest, ProcessesStartingTogetherEndWithOneId) {
  test::TempFolder folder;
  const std::u16string path = folder.wide("node.id");
  NodeIdLoad results[4];
  std::vector<std::thread> starts;
  for (NodeIdLoad& result : results)
    starts.emplace_back([&result, &path] { result = loadNodeId(path, true); });
  for (std::thread& start : starts) start.join();
  for (const NodeIdLoad& result : results) {
    EXPECT_EQ(result.id, results[0].id);
    EXPECT_TRUE(result.inDataFolder);
  }
}

TEST(NodeIdTest, ClientIdentityTellsTransportsApart) {
  TraceOrigin origin;
  origin.relayPid = 4711;
  EXPECT_EQ(mcp::clientIdentity(origin), u"stdio:pid:4711");
  origin.transport = TraceOrigin::Http;
  EXPECT_EQ(mcp::clientIdentity(origin), u"http:stateless");
  origin.session = u"s-0123456789ab";
  EXPECT_EQ(mcp::clientIdentity(origin), u"http:session:s-0123456789ab");
}

}  // namespace
}  // namespace qv
