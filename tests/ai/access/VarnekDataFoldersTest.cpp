// The data folders of other Varnek copies found by their files, and closed to AI clients whatever a
// rule covers: a file in one is neither discovered, searched nor opened.

#include "ai/access/VarnekDataFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <variant>

#include "AccessRuleFixture.h"
#include "ai/access/AiAccessDecision.h"
#include "ai/access/AiPathRequest.h"

namespace qv {
namespace {

using Kind = AiAccessRule::Kind;

TEST(VarnekDataFoldersTest, OtherCopiesDataFoldersAreClosedWhateverTheRulesAllow) {
  test::AccessTree tree;
  const auto make = [&](const std::string& folder, std::initializer_list<const char*> files) {
    std::filesystem::create_directories(tree.at(folder));
    for (const char* name : files) {
      const std::string path = tree.at(folder + "/" + name);
      if (std::string_view(name).find('.') == std::string_view::npos) {
        std::filesystem::create_directories(path);
        continue;
      }
      std::FILE* file = std::fopen(path.c_str(), "w");
      std::fputs("x\n", file);
      std::fclose(file);
    }
  };
  make("logs/profile/Varnek", {"mcp-http.token", "app.log"});                 // another profile's folder
  make("logs/old-xdg/Varnek", {"data-folder.txt", "settings.ini"});           // an old XDG_DATA_HOME
  make("logs/stick/data", {"settings.ini", "workspace.json", "recent.txt"});  // a portable copy
  make("logs/stick/data/logs", {"varnek.log"});
  make("logs/stick2/data", {"settings.ini", "Incidents"});
  make("logs/tool", {"settings.ini", "recent.txt", "tool.log"});  // another program's settings
  std::filesystem::create_directory_symlink(tree.at("logs/stick/data"), tree.at("logs/data-link"));
  const std::vector<AiAccessRule> rules = {tree.rule("logs", Kind::Folder)};
  const auto states = aiAccessRuleState(rules);
  const struct {
    const char* path;
    bool open;
  } cases[] = {
      {"logs/profile/Varnek/mcp-http.token", false},
      {"logs/profile/Varnek/app.log", false},
      {"logs/old-xdg/Varnek/settings.ini", false},
      {"logs/stick/data/workspace.json", false},
      {"logs/stick/data/logs/varnek.log", false},  // below the data folder too
      {"logs/stick2/data/settings.ini", false},
      {"logs/tool/tool.log", true},
      {"logs/tool/settings.ini", true},
      {"logs/app.log", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(liesInVarnekDataFolder(tree.wide(c.path)), !c.open);
    EXPECT_EQ(decideAiFileAccess(states, tree.wide(c.path), AiAllowRoots::ResolvedOnly).allowed, c.open);
    const auto asked = checkAiPathRequest(states, tree.wide(c.path));
    EXPECT_EQ(std::holds_alternative<AiPathGrant>(asked), c.open);
    if (!c.open) {
      EXPECT_EQ(std::get<AiPathRefusal>(asked).message, kOutsideAccessMessage);
    }
  }
  // The folder itself is not granted for discovery either.
  EXPECT_TRUE(
      std::holds_alternative<AiPathRefusal>(checkAiPathRequest(states, tree.wide("logs/stick/data"))));
  EXPECT_TRUE(std::holds_alternative<AiPathGrant>(checkAiPathRequest(states, tree.wide("logs/stick"))));
  // A link to one is one: its marks are looked up through it.
  EXPECT_TRUE(liesInVarnekDataFolder(tree.wide("logs/data-link")));
}

}  // namespace
}  // namespace qv
