// The Help pages the build puts beside the executable: one per known topic, found where the window
// looks for them, linking only to pages and files that exist, and without scripts.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

#include "core/help/HelpTopics.h"
#include "core/text/utf/Utf.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

std::string helpPageText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The test executables live in <build>/tests, so the build's help folder is one level above theirs:
// the second place the window looks.
fs::path buildHelpFolder() {
  const fs::path executableFolder = fs::read_symlink("/proc/self/exe").parent_path();
  for (const std::u16string& candidate :
       helpFileCandidates(utf8ToUtf16(executableFolder.string()), u"index")) {
    const fs::path page(utf16ToUtf8(candidate));
    if (fs::exists(page)) return page.parent_path();
  }
  return {};
}

TEST(HelpPagesTest, TheBuildHoldsOnePagePerTopicWhoseLinksAllResolve) {
  const fs::path folder = buildHelpFolder();
  ASSERT_FALSE(folder.empty()) << "no help folder beside the build's executables";
  std::set<std::string> pages;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".html") pages.insert(entry.path().stem().string());
  }
  std::set<std::string> topics;
  for (const std::u16string_view topic : kHelpTopics) topics.insert(utf16ToUtf8(topic));
  EXPECT_EQ(pages, topics);

  const std::regex link(R"re((?:href|src)\s*=\s*"([^"]*)")re");
  for (const std::string& page : pages) {
    const std::string text = helpPageText(folder / (page + ".html"));
    EXPECT_NE(text.find("<title>"), std::string::npos) << page;
    EXPECT_EQ(text.find("<script"), std::string::npos) << page;
    std::size_t links = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), link); it != std::sregex_iterator(); ++it) {
      ++links;
      const std::string target = (*it)[1].str();
      EXPECT_EQ(target.find(':'), std::string::npos) << page << " links outside the help: " << target;
      EXPECT_TRUE(fs::is_regular_file(folder / target.substr(0, target.find('#'))))
          << page << " -> " << target;
    }
    EXPECT_GE(links, 2u) << page << " has no way back to the index";
  }
}

}  // namespace
}  // namespace qv
