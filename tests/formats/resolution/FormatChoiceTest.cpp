/*
 * Checks which format a file gets and how that choice is explained. Each request carries a path,
 * the head of the content and optional candidates: View As, folder configurations, custom profiles
 * and the previous file of a series. describeFormatChoice ranks them and returns the winner
 * together with the steps, the problems and the detector's own finding. Later tests turn that
 * result into the long explanation and the button text, so wording and decision are checked on the
 * same data.
 */
#include "formats/resolution/FormatChoice.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text/utf/Utf.h"
#include "formats/folderconfig/FolderConfigFile.h"
#include "formats/resolution/FormatResolutionText.h"

namespace qv {
namespace {

// The content detector recognises nothing in these lines. Requests that keep this default head are
// therefore decided by the other candidates, or by the fallback.
constexpr std::u16string_view kUnplaceable = u"zq\nxv\n";

// Builds a checked profile. Usable and enabled are separate states: a disabled profile still
// passes the check here, and the choice later refuses it because it is disabled.
std::shared_ptr<const CompiledFormat> makeProfile(std::u16string id, std::u16string name, FileMatch match,
                                                  bool enabled = true) {
  FormatDefinition d;
  d.id = std::move(id);
  d.name = std::move(name);
  d.enabled = enabled;
  d.fileMatch = std::move(match);
  auto compiled = checkFormatProfile(std::move(d));
  EXPECT_TRUE(compiled->isUsable());
  return compiled;
}

// Builds the entry of one folder's configuration without touching the disk. Rules keep their given
// order, which matters because a later matching rule wins over an earlier one. An empty
// defaultFormat means that the folder sets no default.
std::shared_ptr<const LocalConfigEntry> choiceEntry(
    std::u16string folder, std::u16string defaultFormat,
    std::vector<std::pair<std::u16string, std::u16string>> rules = {}, bool root = false) {
  LocalConfig config;
  config.defaultFormat = std::move(defaultFormat);
  config.root = root;
  for (auto& [match, format] : rules) config.rules.push_back({match, format, {}});
  // The path is derived before the next statement moves folder away; after the move the folder
  // text could no longer be relied on.
  std::u16string path = folderConfigPath(folder);
  return std::make_shared<const LocalConfigEntry>(
      LocalConfigEntry{std::move(folder), std::move(path), config, {}});
}

// Flattens each step to name, detail and state in one string, so a test can compare the whole list
// at once. Steps that only inform have an empty state text and show a dash instead.
std::vector<std::string> stepsOf(const DetectedFormat& r) {
  std::vector<std::string> steps;
  for (const auto& s : r.steps) {
    steps.push_back(
        toUtf8(s.name) + " | " + toUtf8(s.detail) + " | " +
        (s.state == CandidateState::Information ? "-" : toUtf8(formatCandidateStateText(s.state))));
  }
  return steps;
}

FormatChoiceRequest request(std::u16string path, std::u16string_view head = kUnplaceable) {
  FormatChoiceRequest r;
  r.path = std::move(path);
  r.head = head;
  return r;
}

TEST(FormatChoiceTest, NothingDecidesGivesPlainTextAsFallback) {
  const DetectedFormat r = describeFormatChoice(request(u"/logs/a.dat"));
  EXPECT_EQ(r.format.kind, kFormatText);
  EXPECT_EQ(r.source, FormatSource::Fallback);
  // Steps are listed from the highest priority to the lowest. The Fallback step appears here
  // because nothing above it decided; when a configuration decides, as in the next test, the list
  // ends with the detector.
  EXPECT_EQ(stepsOf(r), (std::vector<std::string>{
                            "View As (this session) | none (Auto) | -", "Profile association | none | -",
                            "Content detector | nothing matched | -", "Fallback | Plain Text | used"}));
}

TEST(FormatChoiceTest, NearerConfigurationWinsAndTheFartherIsOverridden) {
  auto req = request(u"/logs/qlik/2026/a.log");
  // Entries go in from the farthest folder to the nearest, while the steps below list the nearest
  // first. Reversing this order would let the farther folder win.
  req.folderConfigs = {choiceEntry(u"/logs", u"builtin:text"), choiceEntry(u"/logs/qlik", u"builtin:applog")};
  const DetectedFormat r = describeFormatChoice(req);
  EXPECT_EQ(r.format.kind, kFormatAppLog);
  EXPECT_EQ(r.source, FormatSource::Inherited);
  EXPECT_EQ(r.configPath, u"/logs/qlik/.varnek");
  // A folder default decided, not a rule, so there is no pattern to report.
  EXPECT_EQ(r.rulePattern, u"");
  EXPECT_EQ(stepsOf(r), (std::vector<std::string>{
                            "View As (this session) | none (Auto) | -",
                            "/logs/qlik/.varnek | default -> Application log + stack traces | used",
                            "/logs/.varnek | default -> Plain Text | overridden",
                            "Profile association | none | -",
                            "Content detector | nothing matched | -",
                        }));
}

TEST(FormatChoiceTest, SourceOfAConfiguredFormat) {
  struct Case {
    std::u16string rule;
    std::u16string path;
    FormatSource source;
  };
  // A rule that names the file outright gives FileRule, one with a wildcard FolderRule. The last
  // row shows that distance outranks both: the rule is the same as in the first row, but its
  // configuration lies in a folder above the file's own, so the source is Inherited.
  const Case cases[] = {
      {u"a.log", u"/logs/a.log", FormatSource::FileRule},
      {u"*.log", u"/logs/a.log", FormatSource::FolderRule},
      {u"", u"/logs/a.log", FormatSource::FolderDefault},
      {u"a.log", u"/logs/sub/a.log", FormatSource::Inherited},
  };
  for (const auto& c : cases) {
    auto req = request(c.path);
    // An empty rule stands for a configuration with just a default; otherwise the rule alone names
    // the format, so the two sources cannot be mixed up.
    req.folderConfigs = {c.rule.empty() ? choiceEntry(u"/logs", u"builtin:csv")
                                        : choiceEntry(u"/logs", u"", {{c.rule, u"builtin:csv"}})};
    const DetectedFormat r = describeFormatChoice(req);
    EXPECT_EQ(r.format.kind, kFormatCsv) << toUtf8(c.rule);
    EXPECT_EQ(r.source, c.source) << toUtf8(c.rule);
    EXPECT_EQ(r.rulePattern, c.rule);
  }
}

TEST(FormatChoiceTest, UnavailableRuleFallsToTheDefaultNeverToAnEarlierRule) {
  CustomProfileList profiles({makeProfile(u"web.off", u"Web", {}, false)});
  auto req = request(u"/logs/a.log");
  req.customFormats = &profiles;
  // Both rules match a.log and the later one counts, but its profile is disabled. The choice then
  // goes to the default of the same configuration, JSON Lines. The earlier TSV rule is not tried
  // and does not appear among the steps, and the CSV default of the root folder is merely
  // overridden.
  req.folderConfigs = {
      choiceEntry(u"/", u"builtin:csv"),
      choiceEntry(u"/logs", u"builtin:jsonl", {{u"a.log", u"builtin:tsv"}, {u"*.log", u"custom:web.off"}})};
  const DetectedFormat r = describeFormatChoice(req);
  EXPECT_EQ(r.format.kind, kFormatJsonl);
  EXPECT_EQ(r.source, FormatSource::FolderDefault);
  EXPECT_EQ(stepsOf(r), (std::vector<std::string>{
                            "View As (this session) | none (Auto) | -",
                            "/logs/.varnek | *.log -> Web - profile not available | unavailable",
                            "/logs/.varnek | default -> JSON Lines / NDJSON | used",
                            "/.varnek | default -> CSV (comma) | overridden",
                            "Profile association | none | -",
                            "Content detector | nothing matched | -",
                        }));
  ASSERT_EQ(r.problems.size(), 1u);
  // The failing rule matched this very file, so the problem is marked as affecting it.
  EXPECT_TRUE(r.problems[0].affectsFile);
  EXPECT_EQ(r.problems[0].message,
            u"Configured format unavailable: custom:web.off (not installed or disabled)");
}

TEST(FormatChoiceTest, DisabledProfileRuleFallsToTheProfileAssociation) {
  // The second profile claims files by the extension ops, written without a dot. The folder
  // configuration has no default, so once its rule turns out to be unavailable nothing in it can
  // decide, and the association comes next.
  CustomProfileList profiles({makeProfile(u"web.off", u"Web", {}, false),
                              makeProfile(u"ops.app", u"Ops app", FileMatch{{u"ops"}, {}, {}, 1})});
  auto req = request(u"/logs/a.ops");
  req.customFormats = &profiles;
  req.folderConfigs = {choiceEntry(u"/logs", u"", {{u"*.ops", u"custom:web.off"}})};
  const DetectedFormat r = describeFormatChoice(req);
  EXPECT_EQ(formatIdText(r.format), u"custom:ops.app");
  EXPECT_EQ(r.source, FormatSource::ProfileAssociation);
  // When a custom profile wins, the result carries the profile itself besides its id.
  ASSERT_NE(r.profile, nullptr);
  EXPECT_EQ(stepsOf(r)[1], "/logs/.varnek | *.ops -> Web - profile not available | unavailable");
  EXPECT_EQ(stepsOf(r)[2], "Profile association | Ops app (its file names / extensions) | used");
}

TEST(FormatChoiceTest, ViewAsWinsAndAnAgreeingRuleSaysSo) {
  auto req = request(u"/logs/a.log");
  // The session choice outranks the configuration. The rule for a.log names the same format and is
  // therefore listed as agreeing, without a state, while the differing default is overridden. The
  // root setting adds a step of its own that only informs.
  req.viewAs = FormatReference{kFormatCsv, {}};
  req.folderConfigs = {choiceEntry(u"/logs", u"builtin:tsv", {{u"a.log", u"builtin:csv"}}, true)};
  const DetectedFormat r = describeFormatChoice(req);
  EXPECT_EQ(r.source, FormatSource::Session);
  EXPECT_EQ(stepsOf(r), (std::vector<std::string>{
                            "View As (this session) | CSV (comma) | used",
                            "/logs/.varnek | a.log -> CSV (comma) - agrees | -",
                            "/logs/.varnek | default -> TSV (tab) | overridden",
                            "/logs/.varnek | root: folders above are not consulted | -",
                            "Profile association | none | -",
                            "Content detector | nothing matched | -",
                        }));
}

TEST(FormatChoiceTest, UnavailableViewAsIsReportedAndResolvedAsUsual) {
  auto req = request(u"/logs/a.log");
  // No profile list is given, so the id cannot be found and the step shows custom:gone. A disabled
  // profile is found and shown by its name instead, as Web is in the tests above.
  req.viewAs = FormatReference{kFormatCustom, u"gone"};
  const DetectedFormat r = describeFormatChoice(req);
  EXPECT_TRUE(r.viewAsUnavailable);
  EXPECT_EQ(r.source, FormatSource::Fallback);
  EXPECT_EQ(stepsOf(r)[0], "View As (this session) | custom:gone - profile not available | unavailable");
  ASSERT_EQ(r.problems.size(), 1u);
  EXPECT_EQ(r.problems[0].message,
            u"The View As profile \"gone\" is not available; the format is resolved as usual");
}

TEST(FormatChoiceTest, UnreadableConfigurationIsIgnoredWithItsProblems) {
  // The configuration itself is nullopt, as for a file that could not be used; what remains is its
  // path and the list of problems, here a warning followed by an error.
  auto broken = std::make_shared<const LocalConfigEntry>(
      LocalConfigEntry{u"/logs",
                       u"/logs/.varnek",
                       std::nullopt,
                       {{kLocalConfigWarning, u"unknown setting \"x\" (kept, not used)"},
                        {kLocalConfigError, u"\"root\" must be true or false"}}});
  auto req = request(u"/logs/a.log");
  req.folderConfigs = {broken};
  const DetectedFormat r = describeFormatChoice(req);
  // The step gives the error as the reason, although the warning stands before it in the list.
  EXPECT_EQ(stepsOf(r)[1], "/logs/.varnek | ignored - \"root\" must be true or false | ignored");
  ASSERT_EQ(r.problems.size(), 2u);
  EXPECT_EQ(r.problems[1].severity, kResolutionIgnored);
  EXPECT_EQ(r.problems[1].configPath, u"/logs/.varnek");
  // A configuration that was set aside has no rule that could be tied to this file, so its error
  // is reported without being marked as affecting it.
  EXPECT_FALSE(r.problems[1].affectsFile);
  EXPECT_EQ(r.source, FormatSource::Fallback);
}

TEST(FormatChoiceTest, ContentOnlyProfileCountsOnlyWhenTheDetectorFindsNothing) {
  // This profile has no name rules, so it cannot win as an association. Its pattern matches the
  // line zq of the default head, and one matching line is all it asks for.
  CustomProfileList profiles({makeProfile(u"beacon", u"Beacon", FileMatch{{}, {}, u"^zq$", 1})});
  auto req = request(u"/logs/a.dat");
  req.customFormats = &profiles;
  const DetectedFormat r = describeFormatChoice(req);
  EXPECT_EQ(formatIdText(r.format), u"custom:beacon");
  EXPECT_EQ(r.source, FormatSource::Detected);
  EXPECT_EQ(stepsOf(r)[2], "Content detector | nothing matched; content-only profile Beacon matches | used");

  std::u16string json;
  // Eight JSON records are enough for the detector to recognise the content.
  for (int i = 0; i < 8; ++i)
    json += u"{\"time\":\"2024-01-01T00:00:00Z\",\"level\":\"info\",\"msg\":\"zq\"}\n";
  auto placed = request(u"/logs/a.dat", json);
  placed.customFormats = &profiles;
  const DetectedFormat p = describeFormatChoice(placed);
  // Both requests end with the source Detected, so the kind is what tells the detector's own
  // finding from the profile's match.
  EXPECT_NE(p.format.kind, kFormatCustom);
  EXPECT_EQ(p.source, FormatSource::Detected);
}

TEST(FormatChoiceTest, NewFileOfASeriesTakesThePreviousFormat) {
  // The head is empty, as in a log file that has just been rotated in, so its content cannot say
  // anything yet. The format of the previous file then decides before the fallback is reached.
  auto req = request(u"/logs/a.log.1", u"");
  req.previousInSeries = FormatReference{kFormatAppLog, {}};
  const DetectedFormat r = describeFormatChoice(req);
  EXPECT_EQ(r.format.kind, kFormatAppLog);
  EXPECT_EQ(r.source, FormatSource::Series);
  EXPECT_EQ(stepsOf(r).back(),
            "Previous file of the series | Application log + stack traces (this file's content says nothing "
            "yet) | used");
}

TEST(FormatChoiceTest, ExplanationNamesTheDecidingRuleAndTheProblems) {
  std::u16string json;
  for (int i = 0; i < 8; ++i)
    json += u"{\"time\":\"2024-01-01T00:00:00Z\",\"level\":\"info\",\"msg\":\"m\"}\n";
  auto req = request(u"/logs/a.log", json);
  auto withWarning =
      std::make_shared<LocalConfigEntry>(*choiceEntry(u"/logs", u"", {{u"*.log", u"builtin:text"}}));
  withWarning->problems.push_back({kLocalConfigWarning, u"unknown setting \"x\" (kept, not used)"});
  req.folderConfigs = {withWarning};
  const DetectedFormat r = describeFormatChoice(req);
  ASSERT_EQ(r.source, FormatSource::FolderRule);
  // The rule says plain text, so the detector has to find something else here. Otherwise the
  // explanation would have no note and there would be no change to suggest.
  ASSERT_NE(r.detection.kind, kFormatText);
  // The detector's wording and format name are taken from the result instead of being spelled out,
  // so the expected texts below hold for whichever format it recognises.
  const std::u16string detector = describeDetection(r.detection);
  const std::u16string detected = std::u16string(builtinFormatInfo(r.detection.kind).name);
  EXPECT_TRUE(r.suggestsChange());
  EXPECT_TRUE(r.isHighConfidence());
  // The Note line appears because detection and rule disagree. The detector's step is marked
  // overridden for the same reason, and the warning comes last, after the steps, with the path of
  // its configuration. No profile list is needed, since built-in formats bring their own names.
  EXPECT_EQ(explainEffectiveFormat(r, u"/logs/a.log", nullptr),
            u"File:      /logs/a.log\n"
            u"Format:    Plain Text (builtin:text)\n"
            u"Source:    Folder rule\n"
            u"Config:    /logs/.varnek\n"
            u"Rule:      *.log\n"
            u"Detector:  " +
                detector +
                u"\n"
                u"Note:      by content alone Varnek would use " +
                detected +
                u" (Auto-detected)\n"
                u"\nResolution, highest priority first:\n"
                u"  View As (this session)\n      none (Auto)\n"
                u"  /logs/.varnek\n      *.log -> Plain Text  [used]\n"
                u"  Profile association\n      none\n"
                u"  Content detector\n      " +
                detector +
                u"  [overridden]\n"
                u"\nWarning: /logs/.varnek: unknown setting \"x\" (kept, not used)\n");
  // Without a session choice the label puts the effective format in parentheses after Auto, and
  // the tooltip names the deciding rule and what detection alone would choose.
  const FormatButtonText button = describeFormatResolution(r, nullptr);
  EXPECT_FALSE(button.isSession);
  EXPECT_EQ(button.label, u"Auto (Plain Text)");
  EXPECT_EQ(button.tooltip,
            u"Effective format: Plain Text\nResolution: Folder rule\n/logs/.varnek - *.log"
            u"\nDetection alone would choose: " +
                detected + u"\n\nClick to choose another format for this session.");
}

TEST(FormatChoiceTest, ButtonShortensLongNamesAndMarksTheSession) {
  // The name has 26 letters and 3 digits, 29 characters. The label keeps the first 27 and adds an
  // ellipsis, 28 in all, while the tooltip shows the name in full.
  CustomProfileList profiles({makeProfile(u"long.one", u"abcdefghijklmnopqrstuvwxyz012", {})});
  auto req = request(u"/logs/a.log");
  req.customFormats = &profiles;
  req.viewAs = FormatReference{kFormatCustom, u"long.one"};
  // The profile list is passed a second time, now to the function that writes the button text,
  // since the format reference holds only an id and not the display name.
  const FormatButtonText button = describeFormatResolution(describeFormatChoice(req), &profiles);
  EXPECT_TRUE(button.isSession);
  EXPECT_EQ(button.label, u"abcdefghijklmnopqrstuvwxyz0\u2026");
  EXPECT_EQ(button.tooltip,
            u"Effective format: abcdefghijklmnopqrstuvwxyz012\nResolution: View As (this session)"
            u"\n\nChosen for this session (View As). Auto returns to the configuration and detection.");
}

TEST(FormatChoiceTest, SourceAndStateTexts) {
  EXPECT_EQ(formatSourceKey(FormatSource::ProfileAssociation), u"profile-association");
  EXPECT_EQ(formatSourceCaption(FormatSource::FolderDefault), u"Folder configuration");
  // A number outside the named sources gives an empty key instead of the key of some other source.
  EXPECT_EQ(formatSourceKey(static_cast<FormatSource>(9)), u"");
  EXPECT_EQ(formatCandidateStateText(CandidateState::Ignored), u"ignored");
  EXPECT_EQ(formatCandidateStateText(CandidateState::Information), u"");
  EXPECT_EQ(confidenceText(2), u"medium confidence");
}

}  // namespace
}  // namespace qv
