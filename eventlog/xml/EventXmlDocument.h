#pragma once
// A small non-validating reader of event XML that never copies its input: names, attribute values and
// text pieces are positions into the caller's text, which the caller keeps alive.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/Checked.h"

namespace qv {

inline constexpr std::size_t kMaxEventXmlUnits = 1'048'576;
inline constexpr std::size_t kMaxEventXmlDepth = 64;

struct EventXmlAttribute {
  std::u16string_view name;
  std::u16string_view localName;
  std::uint32_t valueStart = 0;  // without the quotes
  std::uint32_t valueEnd = 0;
};

struct EventXmlTextPiece {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  bool isCData = false;
  bool isBlank = false;
};

struct EventXmlElement {
  std::u16string_view name;       // as written, with its prefix
  std::u16string_view localName;  // after the first ':'
  std::uint32_t start = 0;        // of its '<'
  std::uint32_t contentStart = 0;
  std::uint32_t end = 0;  // after its end tag; contentStart for an empty-element tag
  bool selfClosing = false;
  std::vector<EventXmlAttribute> attributes;
  std::vector<std::uint32_t> children;
  std::vector<EventXmlTextPiece> textPieces;
  std::int32_t parent = -1;
};

struct EventXmlDocument {
  std::u16string_view text;
  std::vector<EventXmlElement> elements;                        // document order, the root first
  std::vector<std::pair<std::uint32_t, std::uint32_t>> prolog;  // comments and PIs before the root
  // The elements of earlier parses, emptied: a document parsed again and again (each event of a log)
  // takes their room instead of allocating each element's lists anew.
  std::vector<EventXmlElement> spare;
};

struct EventXmlText {
  std::u16string text;
  std::uint32_t start = 0;
  std::uint32_t end = 0;
};

// Clears `document` and parses `text` into it; refused, with what is wrong, when it is not well-formed.
Checked<void> parseEventXml(std::u16string_view text, EventXmlDocument& document);

// The element's text: its pieces joined (CDATA as written, the rest decoded), blank pieces skipped
// when it has children.
EventXmlText xmlElementText(const EventXmlDocument& document, const EventXmlElement& element);
// Decodes the character and entity references of text[start, end).
std::u16string decodeXmlText(const EventXmlDocument& document, std::uint32_t start, std::uint32_t end);
std::u16string decodeXmlText(std::u16string_view text);
const EventXmlAttribute* findXmlAttribute(const EventXmlElement& element, std::u16string_view name);

// An indented copy for display; the text unchanged when it does not parse.
std::u16string indentEventXml(std::u16string_view text);

}  // namespace qv
