/*
 * Checks the event XML parser: what it refuses and why, its limits on depth and size, the
 * positions it keeps, the decoding of references, and indentation. The parser fills a document
 * with a flat list of elements in the order their start tags appear, linked by parent and child
 * indexes. Positions are offsets into the parsed text, so the tests can compare them with the
 * source string. A document may be parsed into again, and must then hold nothing of its earlier
 * content.
 */
#include "eventlog/xml/EventXmlDocument.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text/utf/Utf.h"
#include "support/base/CheckedProblem.h"

namespace qv {
namespace {

// Gives a chain of elements, each the only child of the one before, so the number asked for is
// also the depth: 2 gives <a><a></a></a>.
std::u16string nested(std::size_t depth) {
  std::u16string text;
  for (std::size_t i = 0; i < depth; ++i) text += u"<a>";
  for (std::size_t i = 0; i < depth; ++i) text += u"</a>";
  return text;
}

struct BadXml {
  std::u16string text;
  std::u16string error;
};

TEST(EventXmlDocumentTest, RefusesMalformedTextWithItsReason) {
  // Each text breaks one rule, because the reason is compared word for word and a second fault
  // could be reported in its place.
  const BadXml cases[] = {
      {u"", u"no element"},
      {u"<a><b></a>", u"mismatched end tag </a>"},
      {u"<a></a x>", u"a malformed end tag"},
      {u"<a/><b/>", u"more than one root element"},
      {u"<a x></a>", u"a malformed attribute"},
      {u"<a x=1></a>", u"an unquoted attribute value"},
      {u"<a x='1></a>", u"an unterminated attribute value"},
      {u"<a x='1'", u"an unterminated start tag"},
      {u"<a>", u"<a> is not closed"},
      {u"<a/>text", u"text outside the root element"},
      {u"<![CDATA[x]]><a/>", u"misplaced CDATA"},
      {u"<!-- x <a/>", u"an unterminated comment"},
      {u"< a/>", u"an element without a name"},
      {nested(65), u"elements nested deeper than 64 levels"},
  };
  for (const BadXml& c : cases) {
    EventXmlDocument doc;
    const Checked<void> parsed = parseEventXml(c.text, doc);
    EXPECT_FALSE(parsed) << toUtf8(c.text);
    EXPECT_EQ(test::problemOf(parsed), c.error) << toUtf8(c.text);
  }
  EventXmlDocument doc;
  // The deepest nesting allowed. Together with the refused 65 above, it pins the limit from both
  // sides.
  const Checked<void> deepest = parseEventXml(nested(64), doc);
  EXPECT_TRUE(deepest) << toUtf8(test::problemOf(deepest));
}

TEST(EventXmlDocumentTest, SizeLimitIsExactlyOneMebiUnit) {
  std::u16string text = u"<a>";
  // The 7 units left free are the tags, 3 for <a> and 4 for </a>, so the whole text is exactly at
  // the limit.
  text.append(kMaxEventXmlUnits - 7, u'x');
  text += u"</a>";
  ASSERT_EQ(text.size(), kMaxEventXmlUnits);
  EventXmlDocument doc;
  EXPECT_TRUE(parseEventXml(text, doc));
  // Offset 3 is just behind <a>, so the text stays well formed and its length is the only reason
  // to refuse it.
  text.insert(3, u"y");
  EXPECT_EQ(test::problemOf(parseEventXml(text, doc)), u"the XML is longer than 1 MiB");
}

// A document parsed again keeps nothing of the one before: each element's lists, flags and parent are its
// own, as a fresh document's are, after a larger document and after a refused one.
TEST(EventXmlDocumentTest, ADocumentParsedAgainIsAsAFreshOne) {
  const std::u16string before = u"<r a='1' b='2'><x c='3'>t<y/><z/>u</x><w/><v>s</v><q d='4'/></r>";
  const std::u16string after = u"<s e='5'><t/>text<u>more</u></s>";
  // Compares structure and offsets. The list sizes come first, since the loops index both sides
  // with the same counter.
  const auto same = [](const EventXmlDocument& a, const EventXmlDocument& b) {
    if (a.elements.size() != b.elements.size()) return false;
    for (std::size_t i = 0; i < a.elements.size(); ++i) {
      const EventXmlElement& x = a.elements[i];
      const EventXmlElement& y = b.elements[i];
      if (x.name != y.name || x.start != y.start || x.contentStart != y.contentStart || x.end != y.end ||
          x.selfClosing != y.selfClosing || x.parent != y.parent || x.children != y.children ||
          x.attributes.size() != y.attributes.size() || x.textPieces.size() != y.textPieces.size())
        return false;
      for (std::size_t j = 0; j < x.attributes.size(); ++j) {
        if (x.attributes[j].name != y.attributes[j].name ||
            x.attributes[j].valueStart != y.attributes[j].valueStart)
          return false;
      }
      for (std::size_t j = 0; j < x.textPieces.size(); ++j) {
        if (x.textPieces[j].start != y.textPieces[j].start ||
            x.textPieces[j].isBlank != y.textPieces[j].isBlank)
          return false;
      }
    }
    return true;
  };
  EventXmlDocument fresh;
  ASSERT_TRUE(parseEventXml(after, fresh));
  // The first text leaves 7 elements where the next needs 3, so lists must shrink as well as be
  // emptied. The second is refused at </r> while <x> is still open, after its attribute, text and
  // child were read.
  for (const std::u16string& first : {before, std::u16string(u"<r><x a='1'>t<y/></r>")}) {
    EventXmlDocument again;
    (void)parseEventXml(first, again);
    ASSERT_TRUE(parseEventXml(after, again)) << toUtf8(first);
    EXPECT_TRUE(same(again, fresh)) << toUtf8(first);
  }
}

TEST(EventXmlDocumentTest, KeepsPositionsOfNamesAttributesAndTexts) {
  const std::u16string text =
      u"<?xml version='1.0'?><!-- c --><e:Event xmlns:e='ns'><System><Provider Name = \"P&amp;Q\"/>"
      u"<Data><![CDATA[<raw>]]> &lt;x&gt; </Data></System></e:Event><!-- after -->";
  EventXmlDocument doc;
  const Checked<void> parsed = parseEventXml(text, doc);
  ASSERT_TRUE(parsed) << toUtf8(test::problemOf(parsed));
  ASSERT_EQ(doc.elements.size(), 4u);
  EXPECT_EQ(doc.prolog.size(), 2u);  // the comment after the root is not part of it
  EXPECT_EQ(doc.elements[0].name, u"e:Event");
  EXPECT_EQ(doc.elements[0].localName, u"Event");
  // The trailing comment is 14 units long, so the end is the offset just behind the root's end
  // tag.
  EXPECT_EQ(doc.elements[0].end, text.size() - 14);
  const EventXmlElement& provider = doc.elements[2];
  EXPECT_TRUE(provider.selfClosing);
  // Elements are numbered in document order: the root is 0, System 1, Provider 2 and Data 3.
  EXPECT_EQ(provider.parent, 1);
  const EventXmlAttribute* name = findXmlAttribute(provider, u"Name");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(decodeXmlText(doc, name->valueStart, name->valueEnd), u"P&Q");
  const EventXmlText data = xmlElementText(doc, doc.elements[3]);
  // CDATA is taken as it stands and references outside it are decoded, then both are joined. The
  // start points at the content, behind the CDATA opening, so that a position in the text leads
  // back to the source.
  EXPECT_EQ(data.text, u"<raw> <x> ");
  EXPECT_EQ(text.substr(data.start, 5), u"<raw>");
}

TEST(EventXmlDocumentTest, DecodesReferencesAndKeepsTheOnesItCannot) {
  EXPECT_EQ(decodeXmlText(u"&#x1F600;&#65;&quot;&apos;"), u"\U0001F600A\"'");
  // Left as written: a number beyond the last code point U+10FFFF, a name XML does not predefine,
  // a reference without digits, a lone ampersand, and one without its semicolon.
  EXPECT_EQ(decodeXmlText(u"&#x110000; &nbsp; &#; a & b &amp"), u"&#x110000; &nbsp; &#; a & b &amp");
  EXPECT_EQ(decodeXmlText(u"&averyveryverylongname;"), u"&averyveryverylongname;");
}

TEST(EventXmlDocumentTest, IndentsElementsThatHoldOnlyChildren) {
  // Two blanks per level. Mixed holds text next to a child, so it stays on one line: added blanks
  // would become part of its text.
  EXPECT_EQ(indentEventXml(u"<?pi?><Event><System><Level>4</Level><P a='1'/></System>"
                           u"<Mixed>t<b/></Mixed></Event>"),
            u"<?pi?>\n<Event>\n  <System>\n    <Level>4</Level>\n    <P a='1'/>\n  </System>\n"
            u"  <Mixed>t<b/></Mixed>\n</Event>");
  // Text that does not parse comes back unchanged.
  EXPECT_EQ(indentEventXml(u"<a><b></a>"), u"<a><b></a>");
}

}  // namespace
}  // namespace qv
