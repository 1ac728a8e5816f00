/*
 * Finds the help topic for a window from the start of its title. One title is recognised by a text
 * anywhere in it; the others go through a table in which the longest matching start wins, and a
 * title that matches nothing gets the index page.
 */
#include "app/help/HelpTopicForTitle.h"

namespace qv::app {
namespace {

// Both views point at string literals, so a topic returned from the table stays valid for the
// whole run.
struct TitleTopic {
  std::u16string_view start;
  std::u16string_view topic;
};

// The order of the entries does not matter, since length decides. Matching is case-sensitive and
// does not stop at word ends: "Alert" also covers a title that begins with "Alerts".
constexpr TitleTopic kTitleTopics[] = {
    {u"Alert", u"alerts-and-monitoring"},
    {u"Manage Alerts", u"alerts-and-monitoring"},
    {u"Save as Evidence", u"saving-evidence"},
    {u"Save Whole File as Evidence", u"saving-evidence"},
    {u"Delete Evidence", u"saving-evidence"},
    {u"Favorite Formats", u"custom-formats"},
    {u"Set Format", u"local-configuration"},
    {u"Local Format Rule", u"local-configuration"},
    {u"Local Configuration", u"local-configuration"},
    {u"Filter Events", u"windows-event-log"},
    {u"AI Access Rules", u"mcp"},
    {u"AI Access", u"ai-access"},
    {u"AI Data Protection", u"ai-data-protection"},
    {u"AI Investigation Activity", u"ai-investigation-activity"},
    {u"Activation", u"conditional-monitoring"},
    {u"Recurring Window", u"conditional-monitoring"},
    {u"One-off Window", u"conditional-monitoring"},
    {u"Activate When It Fires", u"conditional-monitoring"},
    {u"Conditional Monitor", u"conditional-monitoring"},
    {u"File SHA-256", u"file-fingerprints"},
    {u"Varnek Forensic Mode", u"forensic-mode"},
    {u"Generate Forensic Launch Command", u"forensic-mode"},
    {u"Forensic Session Report", u"forensic-mode"},
    {u"Save Below the Output Root", u"forensic-mode"},
    {u"Export Below the Output Root", u"forensic-mode"},
    {u"Regular Expression Tester", u"search"},
    {u"Save Search", u"search"},
    {u"New Linked Window", u"windows"},
    {u"Metrics", u"metrics"},
    {u"Choose", u"metrics"},
    {u"Go To", u"viewing-logs"},
    {u"Settings", u"settings"},
};

// Titles longer than this are read only this far, as the window system hands them over.
constexpr std::size_t kTitleReadChars = 127;

}  // namespace

std::u16string_view helpTopicForWindowTitle(std::u16string_view title) {
  // A shorter or empty title passes unchanged, as substr from 0 cannot go out of range.
  title = title.substr(0, kTitleReadChars);
  if (title.find(u"Custom Format Studio") != std::u16string_view::npos) return u"custom-formats";
  std::u16string_view best = u"index";
  std::size_t bestLength = 0;
  for (const TitleTopic& entry : kTitleTopics) {
    // For "AI Access Rules" the 15-character entry matches and gives "mcp"; "AI Access", with 9,
    // can no longer replace it.
    if (entry.start.size() > bestLength && title.starts_with(entry.start)) {
      best = entry.topic;
      bestLength = entry.start.size();
    }
  }
  return best;
}

}  // namespace qv::app
