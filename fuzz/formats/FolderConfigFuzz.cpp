// Reads arbitrary bytes as a ".varnek" folder configuration file and checks what must hold of every
// answer: an error leaves no configuration, a configuration written back reads again to the same
// settings with no error, writing is stable, and its rule patterns match without fault.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "formats/folderconfig/FolderConfigFile.h"
#include "formats/folderconfig/RulePattern.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

bool sameSettings(const qv::LocalConfig& a, const qv::LocalConfig& b) {
  if (a.schemaVersion != b.schemaVersion || a.root != b.root || a.defaultFormat != b.defaultFormat ||
      a.rules.size() != b.rules.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.rules.size(); ++i) {
    if (a.rules[i].match != b.rules[i].match || a.rules[i].format != b.rules[i].format) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const qv::LocalConfigReadResult read = qv::readFolderConfigFile(bytes);
  bool hasError = false;
  for (const auto& problem : read.problems) {
    require(!problem.message.empty());
    hasError = hasError || problem.severity == qv::kLocalConfigError;
  }
  require(hasError != read.config.has_value());
  if (!read.config) return 0;

  const std::string written = qv::writeFolderConfigText(*read.config);
  require(!written.empty() && written.back() == '\n' && written.find('\r') == std::string::npos);
  const qv::LocalConfigReadResult again = qv::readFolderConfigFile(written);
  require(again.config.has_value());
  require(sameSettings(*read.config, *again.config));
  require(qv::writeFolderConfigText(*again.config) == written);

  constexpr std::u16string_view kPaths[] = {u"a.log", u"logs/2026/a.log", u"archive/x/y/z.txt"};
  for (const auto& rule : read.config->rules) {
    require(qv::checkRulePattern(rule.match).hasValue());
    for (std::u16string_view path : kPaths) (void)qv::rulePatternMatches(rule.match, path);
  }
  return 0;
}
