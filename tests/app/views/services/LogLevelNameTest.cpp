#include "app/views/services/LogLevelName.h"

#include <gtest/gtest.h>

#include "core/log/LogSink.h"
#include "core/text/utf/Utf.h"

namespace qv {
namespace {

TEST(LogLevelNameTest, EveryLevelHasItsNameAndUnknownLevelsReadInfo) {
  struct Case {
    std::uint8_t level;
    std::u16string_view name;
  };
  constexpr Case kLevelNameCases[] = {
      {0, u"Trace"}, {1, u"Debug"}, {2, u"Info"},   {3, u"Warning"},
      {4, u"Error"}, {5, u"Info"},  {200, u"Info"}, {255, u"Info"},
  };
  for (const Case& c : kLevelNameCases) EXPECT_EQ(logLevelName(c.level), c.name) << int{c.level};
  // The file's five-letter key of the same level stays what the log file writes.
  EXPECT_EQ(logLevelName(LogLevel::Warn), "WARN ");
}

}  // namespace
}  // namespace qv
