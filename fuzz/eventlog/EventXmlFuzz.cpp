// Reads arbitrary text as event XML, and a query from the input's head as event XPath, and checks what
// must hold of every answer: positions stay inside the text, the indented copy of a document parses to
// the same elements, and fields, texts and a compiled query never fail on it.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/text/utf/Utf.h"
#include "eventlog/xml/EventXPathMatch.h"
#include "eventlog/xml/EventXmlDocument.h"
#include "eventlog/xml/EventXmlFields.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

void checkDocument(const qv::EventXmlDocument& doc) {
  const std::size_t size = doc.text.size();
  for (const qv::EventXmlElement& element : doc.elements) {
    require(element.start < element.contentStart && element.contentStart <= element.end &&
            element.end <= size);
    for (const auto& attribute : element.attributes)
      require(attribute.valueStart <= attribute.valueEnd && attribute.valueEnd <= size);
    for (const auto& piece : element.textPieces) require(piece.start <= piece.end && piece.end <= size);
    const qv::EventXmlText text = qv::xmlElementText(doc, element);
    require(text.start <= text.end && text.end <= size);
  }
}

void checkText(std::u16string_view query, std::u16string_view text) {
  qv::EventXmlDocument doc;
  const qv::Checked<void> parsing = qv::parseEventXml(text, doc);
  const bool parsed = parsing.hasValue();
  require(parsed || !parsing.problem().empty());
  qv::EventXmlFields fields;
  const bool isEvent = qv::eventSystemFields(text, fields);
  require(!isEvent || parsed);
  const std::u16string indented = qv::indentEventXml(text);
  if (!parsed) {
    require(indented == text);
  } else {
    checkDocument(doc);
    qv::EventXmlDocument again;
    require(qv::parseEventXml(indented, again).hasValue());
    require(again.elements.size() == doc.elements.size());
  }
  if (auto match = qv::EventXPathMatch::compile(query); match && parsed) (void)(*match)->matches(doc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first byte is the length of the query that follows; the rest is the XML, as UTF-16 units when
  // the second byte is odd, else as UTF-8.
  const std::size_t queryLength = std::min<std::size_t>(data[0], size - 2);
  const bool wide = (data[1] & 1) != 0;
  const std::string_view query(reinterpret_cast<const char*>(data + 2), queryLength);
  const std::uint8_t* rest = data + 2 + queryLength;
  const std::size_t restSize = size - 2 - queryLength;
  std::u16string text;
  if (wide) {
    text.resize(restSize / 2);
    std::memcpy(text.data(), rest, text.size() * 2);
  } else {
    text = qv::utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(rest), restSize));
  }
  checkText(qv::utf8ToUtf16(query), text);
  return 0;
}
