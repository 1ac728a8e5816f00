#include "workspace/open/DocumentOpenParameters.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(DocumentOpenParametersTest, DefaultsAreTheSessionLimits) {
  const DocumentOpenParameters defaults;
  EXPECT_EQ(defaults.customDelimiter, u';');
  EXPECT_TRUE(defaults.customHeader);
  EXPECT_FALSE(defaults.formatKind);
  EXPECT_EQ(defaults.refresh, PollMode{});
  // The record and the session's own options agree on every limit the session takes.
  const DocumentOptions options = toDocumentOptions(defaults);
  // Comparing against a freshly built `DocumentOptions` instead of literal numbers makes a limit
  // changed on one side alone fail here.
  const DocumentOptions sessionDefaults;
  EXPECT_EQ(options.blockSize, sessionDefaults.blockSize);
  EXPECT_EQ(options.blockCount, sessionDefaults.blockCount);
  EXPECT_EQ(options.lineLimit, sessionDefaults.lineLimit);
  EXPECT_EQ(options.maxLineLength, sessionDefaults.maxLineLength);
  EXPECT_EQ(options.fullIndexLimit, sessionDefaults.fullIndexLimit);
  EXPECT_EQ(options.timeIndexLimit, sessionDefaults.timeIndexLimit);
  EXPECT_EQ(options.growthSamples, sessionDefaults.growthSamples);
  EXPECT_EQ(options.alertsFromStartLimit, sessionDefaults.alertsFromStartLimit);
  EXPECT_FALSE(options.requestedFormat);
  EXPECT_FALSE(options.archiveMember);
}

TEST(DocumentOpenParametersTest, RequestAndSettingsFillTheRecord) {
  // Values that differ from the record's defaults, such as `|` against `;` and false against true,
  // so a setting that was not copied shows up.
  Settings settings;
  settings.viewer.encoding = 3;
  settings.viewer.tabWidth = 8;
  settings.format.customDelimiter = u'|';
  settings.format.customHeader = false;
  settings.format.customPattern = u"%d %m";
  settings.rotation.policy = 1;
  settings.index.autoMaxBytes = 1024 * 1024;

  const DocumentOpenParameters plain = makeOpenParameters({}, settings, nullptr, nullptr);
  EXPECT_EQ(plain.encoding, 3) << "no encoding in the request: the workspace's default";
  EXPECT_FALSE(plain.formatKind);
  EXPECT_TRUE(plain.formatProfile.empty());
  EXPECT_EQ(plain.refresh.kind, RefreshKind::Auto);
  EXPECT_FALSE(plain.member);
  EXPECT_EQ(plain.customDelimiter, u'|');
  EXPECT_FALSE(plain.customHeader);
  EXPECT_EQ(plain.customPattern, u"%d %m");
  EXPECT_EQ(plain.tabWidth, 8u);
  EXPECT_EQ(plain.autoIndexMaxBytes, 1024u * 1024u);
  EXPECT_TRUE(toDocumentOptions(plain).followOriginal);

  OpenOptions request;
  // Zero is a real choice here, not an absent one: it has to beat the 3 in the settings, so
  // presence must be tested and not the value.
  request.encoding = 0;
  request.format = FormatReference{kFormatCustom, u"my-format"};
  request.refresh = PollMode{RefreshKind::Poll, 2000};
  request.member.emplace();
  request.member->archivePath = u"/logs.zip";
  request.member->entry = u"a/b.log";
  const DocumentOpenParameters chosen = makeOpenParameters(request, settings, nullptr, nullptr);
  EXPECT_EQ(chosen.encoding, 0) << "a request naming auto keeps auto";
  EXPECT_EQ(chosen.formatKind, std::optional<std::uint16_t>(kFormatCustom));
  EXPECT_EQ(chosen.formatProfile, u"my-format");
  EXPECT_EQ(chosen.refresh, (PollMode{RefreshKind::Poll, 2000}));
  const DocumentOptions options = toDocumentOptions(chosen);
  // The asserts stop the test before an empty optional is dereferenced on the line after.
  ASSERT_TRUE(options.requestedFormat);
  EXPECT_EQ(options.requestedFormat->customId, u"my-format");
  ASSERT_TRUE(options.archiveMember);
  EXPECT_EQ(options.archiveMember->entry, u"a/b.log");
}

}  // namespace
}  // namespace qv
