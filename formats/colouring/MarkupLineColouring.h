#pragma once
// Colouring of XML and HTML source, one line at a time: tags, attribute names, quoted values, comments
// and declarations. Comments, CDATA sections, tags and the raw text of HTML scripts run over several
// lines, so the state where one line stops is carried to the next.

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/json/JsonTokenizer.h"

namespace qv {

enum class MarkupMode : std::uint8_t { Xml = 0, Html = 1 };

enum class MarkupContext : std::uint8_t {
  Text = 0,
  Tag,          // after an element name, among attributes
  Value,        // inside a quoted attribute value
  Comment,      // <!-- ... -->
  CData,        // <![CDATA[ ... ]]>
  Declaration,  // <!DOCTYPE ...>, <? ... ?>
  RawText,      // the content of an HTML script or style element
};

struct MarkupState {
  MarkupContext context = MarkupContext::Text;
  char16_t quote = 0;           // the quote that closes a value
  std::uint8_t rawElement = 0;  // 1 script, 2 style: the element whose raw text follows its start tag
};

// Span kinds: element names 1, attribute values 2, attribute names 4, tag punctuation 5, declarations and
// CDATA 6, comments 12.
void highlightMarkupLine(std::u16string_view line, MarkupMode mode, MarkupState& state,
                         std::vector<JsonSpan>& spans);

}  // namespace qv
