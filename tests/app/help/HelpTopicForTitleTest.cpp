// The help page a dialog's title asks for.

#include <gtest/gtest.h>

#include <string>

#include "app/help/HelpTopicForTitle.h"
#include "core/text/utf/Utf.h"

namespace qv::app {
namespace {

TEST(HelpTopicForTitleTest, TheLongestMatchingStartPicksTheTopic) {
  struct Case {
    std::u16string title;
    std::u16string_view topic;
  };
  const Case cases[] = {
      {u"Manage Alerts", u"alerts-and-monitoring"},
      {u"Alert - disk full", u"alerts-and-monitoring"},
      // "AI Access Rules" is longer than "AI Access", which also starts the title.
      {u"AI Access Rules", u"mcp"},
      {u"AI Access Report", u"ai-access"},
      {u"AI Data Protection", u"ai-data-protection"},
      {u"Save Whole File as Evidence", u"saving-evidence"},
      {u"Generate Forensic Launch Command", u"forensic-mode"},
      {u"Regular Expression Tester", u"search"},
      {u"Go To Time", u"viewing-logs"},
      {u"Choose a Process", u"metrics"},
      {u"Edit - Custom Format Studio", u"custom-formats"},
      // Starts compare exactly, from the first character.
      {u"manage alerts", u"index"},
      {u" Settings", u"index"},
      {u"About Varnek", u"index"},
      {u"", u"index"},
      // Only the first 127 characters of a title are read.
      {std::u16string(127, u'x') + u"Custom Format Studio", u"index"},
      {std::u16string(107, u'x') + u"Custom Format Studio", u"custom-formats"},
  };
  for (const Case& entry : cases)
    EXPECT_EQ(helpTopicForWindowTitle(entry.title), entry.topic) << utf16ToUtf8(entry.title);
}

}  // namespace
}  // namespace qv::app
