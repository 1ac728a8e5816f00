#pragma once
// Colouring of XML and HTML source, one line at a time: tags, attribute names and values, comments,
// entity references, CDATA and declarations. Comments, CDATA sections, declarations, quoted values, tags
// and the raw text of HTML scripts run over several lines, so the state where one line stops is carried
// to the next.

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/json/JsonTokenizer.h"

namespace qv {

enum class MarkupMode : std::uint8_t { Xml = 0, Html = 1 };

enum class MarkupContext : std::uint8_t {
  Text = 0,
  TagName = 1,
  Tag = 2,           // among the attributes
  DoubleQuoted = 3,  // inside a "..." value
  SingleQuoted = 4,  // inside a '...' value
  Comment = 5,       // <!-- ... -->
  CData = 6,         // <![CDATA[ ... ]]>
  Declaration = 7,   // <!DOCTYPE ...>, <? ... ?>
  RawText = 8,       // the content of an HTML script or style element
};

struct MarkupState {
  MarkupContext context = MarkupContext::Text;
  bool closing = false;      // the tag being read is an end tag
  std::uint8_t rawEnd = 0;   // 1 script, 2 style: the end tag that ends the raw text
  std::uint8_t rawTag = 0;   // 1 script, 2 style: the raw-text kind of the tag being read
  bool afterEquals = false;  // inside a tag, the last thing read was "="
  bool afterWord = false;    // inside a tag, the last thing read was an attribute name

  friend bool operator==(const MarkupState&, const MarkupState&) = default;
};

// Styles of the spans (the view's text styles): 5 "=", 6 a "<" that opens nothing (XML only) or one
// inside a tag, 8 tag delimiters, 9 tag names, 10 attribute names, 11 attribute values, 12 comments,
// 13 entity references, 14 CDATA, 15 declarations and processing instructions.
void colorizeMarkup(std::u16string_view line, MarkupMode mode, MarkupState& state,
                    std::vector<JsonSpan>& spans);

}  // namespace qv
