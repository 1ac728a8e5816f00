// Which files a tab followed to may reach AI clients: the next files of a dated series the user opened,
// and nothing of Varnek's own data folder.

#include "mcp/tools/records/FollowedSource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "ai/access/AiPathRequest.h"
#include "core/forensic/ForensicSession.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "sources/file/FileIdentity.h"
#include "support/files/TempFolder.h"

namespace qv::mcp::detail {
namespace {

class FollowedSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(folder.path("logs"));
    std::filesystem::create_directories(folder.path("outside"));
    std::filesystem::create_directories(folder.path("data"));
    folder.write("outside/secret.log", "2024-03-11T09:00:01Z ERROR secret\n");
    startForensicSession(PersistenceMode::Normal, std::nullopt, folder.wide("data"), folder.wide("data"));
    // A rule over the whole test folder: what is refused is refused whatever the rules allow.
    AiAccessRule everything;
    everything.id = u"root-1";
    everything.path = folder.wide();
    environment.extendedAvailable = true;
    environment.accessRules.push_back(everything);
  }
  void TearDown() override { startForensicSession(PersistenceMode::Normal, std::nullopt, {}, {}); }

  std::unique_ptr<DocumentSession> open(const std::string& path) {
    auto session = createDocumentSession(++ids, utf8ToUtf16(path), {}, nullptr, {});
    EXPECT_TRUE(session) << path;
    return session ? std::move(*session) : nullptr;
  }

  test::TempFolder folder;
  InvestigationEnvironment environment;
  std::uint32_t ids = 0;
};

TEST_F(FollowedSourceTest, ASeriesMovesOnToPlainFilesOfItsFolderButNeverThroughALink) {
  const auto first = open(folder.write("logs/app-2024-03-11.log", "2024-03-11T08:00:00Z INFO first\n"));
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(refuseFollowedFile(environment, *first));
  // No rule is needed for the series' next files: the user chose the series.
  environment.accessRules.clear();
  const auto next = open(folder.write("logs/app-2024-03-12.log", "2024-03-12T08:00:00Z INFO next\n"));
  ASSERT_NE(next, nullptr);
  next->continueSeriesOf(first->openedFile());
  EXPECT_FALSE(refuseFollowedFile(environment, *next));

  std::filesystem::create_symlink(folder.path("outside/secret.log"), folder.path("logs/app-2024-03-13.log"));
  const auto linked = open(folder.path("logs/app-2024-03-13.log"));
  ASSERT_NE(linked, nullptr);
  EXPECT_FALSE(refuseFollowedFile(environment, *linked));  // opened by the user through the link: theirs
  linked->continueSeriesOf(first->openedFile());
  const std::optional<ToolError> refused = refuseFollowedFile(environment, *linked);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->category, "outside_investigation_access");
}

TEST_F(FollowedSourceTest, NothingOfTheDataFolderIsGivenWhateverTheRulesAllow) {
  const auto settings = open(folder.write("data/settings.ini", "mcp.allowWindow=1\n"));
  ASSERT_NE(settings, nullptr);
  const std::optional<ToolError> refused = refuseFollowedFile(environment, *settings);
  ASSERT_TRUE(refused);
  EXPECT_NE(refused->message.find(u"data folder"), std::u16string::npos);
}

// A name swapped to a second name of an outside file, by removing the old file or by rotating it away,
// gives nothing of that file on the next read; a file with two names is refused at open as well.
TEST_F(FollowedSourceTest, AHardLinkSwappedInIsRefusedOnOpenAndOnEveryReopen) {
  const std::string outside = folder.path("outside/secret.log");
  const std::string log = folder.path("logs/c.log");
  const struct {
    const char* what;
    void (*swap)(const std::string& log, const std::string& outside);
  } swaps[] = {
      {"removed, then linked",
       [](const std::string& at, const std::string& to) {
         std::filesystem::remove(at);
         std::filesystem::create_hard_link(to, at);
       }},
      {"rotated, then linked",
       [](const std::string& at, const std::string& to) {
         std::filesystem::rename(at, at + ".1");
         std::filesystem::create_hard_link(to, at);
       }},
  };
  for (const auto& swap : swaps) {
    SCOPED_TRACE(swap.what);
    folder.write("logs/c.log", "2024-03-11T08:00:00Z INFO own line\n");
    const auto session = open(log);
    ASSERT_NE(session, nullptr);
    EXPECT_FALSE(refuseFollowedFile(environment, *session));
    swap.swap(log, outside);
    session->refresh(fileIdentityOf(utf8ToUtf16(log)));
    const std::optional<ToolError> refused = refuseFollowedFile(environment, *session);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->category, "outside_investigation_access");
    EXPECT_NE(refused->message.find(u"more than one name (a hard link)"), std::u16string::npos);

    // Asked for by name, the swapped-in file is refused before it is opened, with the same sentence.
    const auto asked = checkAiPathRequest(aiAccessRuleState(environment.accessRules), utf8ToUtf16(log));
    const auto* refusal = std::get_if<AiPathRefusal>(&asked);
    ASSERT_NE(refusal, nullptr);
    EXPECT_EQ(refusal->message, kHardLinkMessage);
    std::filesystem::remove(log);
    std::filesystem::remove(log + ".1");
  }
  // With its only name left, the outside file is judged by the rules again (here: allowed).
  EXPECT_TRUE(std::holds_alternative<AiPathGrant>(
      checkAiPathRequest(aiAccessRuleState(environment.accessRules), utf8ToUtf16(outside))));
}

}  // namespace
}  // namespace qv::mcp::detail
