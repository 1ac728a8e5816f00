// The templates new custom formats start from and the free id of a new profile.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/formatstudio/FormatTemplates.h"
#include "formats/profile/CompiledFormat.h"

namespace qv::app {
namespace {

TEST(FormatTemplates, EveryTemplateIsAValidProfileWithItsFields) {
  const struct {
    FormatTemplate which;
    FramingKind framing;
    std::vector<std::u16string> fields;
  } cases[] = {
      {FormatTemplate::LineBased, FramingKind::Line, {u"timestamp", u"level", u"message"}},
      {FormatTemplate::MultiLine, FramingKind::Multiline, {u"timestamp", u"level", u"message"}},
      {FormatTemplate::CloneApplicationLog,
       FramingKind::Multiline,
       {u"timestamp", u"level", u"component", u"message"}},
      {FormatTemplate::Delimited, FramingKind::Delimited, {u"timestamp", u"level", u"message"}},
  };
  for (const auto& one : cases) {
    const FormatDefinition definition = templateDefinition(one.which, u"billing", u"billing format");
    EXPECT_EQ(definition.priority, 50);
    EXPECT_TRUE(definition.author.empty());
    EXPECT_EQ(definition.framing.kind, one.framing);
    std::vector<std::u16string> ids;
    for (const FieldDefinition& field : definition.fields) ids.push_back(field.id);
    EXPECT_EQ(ids, one.fields);
    EXPECT_EQ(definition.fields[0].path, u"fields[0]");
    const std::shared_ptr<const CompiledFormat> compiled = checkFormatProfile(definition);
    EXPECT_TRUE(compiled->isUsable())
        << static_cast<int>(one.which) << ": "
        << (compiled->diagnostics.empty() ? std::string()
                                          : std::string(compiled->diagnostics[0].message.begin(),
                                                        compiled->diagnostics[0].message.end()));
  }
  const FormatDefinition lines = templateDefinition(FormatTemplate::LineBased, u"billing", u"billing format");
  EXPECT_EQ(lines.fields[0].groupName, u"timestamp");
  EXPECT_EQ(templateDefinition(FormatTemplate::Delimited, u"csvish", u"x").fields[2].groupNumber, 3);
  const FormatDefinition cloned = templateDefinition(FormatTemplate::CloneApplicationLog, u"app-log", u"x");
  ASSERT_EQ(cloned.recordTypes.size(), 2u);
  EXPECT_EQ(cloned.recordTypes[0].id, u"ERROR");
  EXPECT_TRUE(cloned.recordTypes[1].fallback);
}

TEST(FormatTemplates, AUniqueIdIsTheBaseWhenFreeElseANumberedFormCutToFit) {
  std::set<std::u16string> taken{u"a-format"};
  const FormatIdTaken test = [&](std::u16string_view id) { return taken.contains(std::u16string(id)); };
  EXPECT_EQ(uniqueFormatId(u"billing", test), u"billing");
  EXPECT_EQ(uniqueFormatId(u"a-format", test), u"a-format-2");
  taken.insert(u"a-format-2");
  EXPECT_EQ(uniqueFormatId(u"a-format", test), u"a-format-3");
  const std::u16string longBase = u"l" + std::u16string(63, u'x');
  taken.insert(longBase);
  EXPECT_EQ(uniqueFormatId(longBase, test), longBase.substr(0, 62) + u"-2");
}

}  // namespace
}  // namespace qv::app
