#include "core/log/LogSink.h"

#include <array>

namespace qv {

namespace {

struct CategoryNames {
  std::string_view key;
  std::u16string_view displayName;
};

constexpr std::array<CategoryNames, kLogCategoryCount> kCategoryNames{{
    {"application", u"Application"},
    {"monitoring", u"File Monitoring"},
    {"search", u"Search"},
    {"alerts", u"Alerts"},
    {"export", u"Export"},
    {"shell", u"Shell Integration"},
}};

constexpr std::array<std::string_view, 5> kLevelNames{"TRACE", "DEBUG", "INFO ", "WARN ", "ERROR"};
constexpr std::array<std::u16string_view, 5> kLevelDisplayNames{u"Trace", u"Debug", u"Info", u"Warning",
                                                                u"Error"};

const CategoryNames& namesOf(LogCategory category) {
  const auto index = static_cast<std::size_t>(category);
  return kCategoryNames[index < kCategoryNames.size() ? index : 0];
}

}  // namespace

std::string_view logCategoryName(LogCategory category) {
  return namesOf(category).key;
}

std::u16string_view logCategoryDisplayName(LogCategory category) {
  return namesOf(category).displayName;
}

std::string_view logLevelName(LogLevel level) {
  const auto index = static_cast<std::size_t>(level);
  return kLevelNames[index < kLevelNames.size() ? index : kLevelNames.size() - 1];
}

std::u16string_view logLevelDisplayName(LogLevel level) {
  const auto index = static_cast<std::size_t>(level);
  return kLevelDisplayNames[index < kLevelDisplayNames.size() ? index : kLevelDisplayNames.size() - 1];
}

}  // namespace qv
