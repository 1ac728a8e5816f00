/*
 * Turns one event's XML into typed System values, rendered texts and a flat list of data fields.
 * The text overload of eventSystemFields parses into a local document and hands it to the document
 * overload, which checks the root and runs a FieldReader over the root's children. The reader
 * stores decoded copies, so the result does not depend on the document staying alive, and its
 * offsets count units of the XML text. A number that is missing or malformed leaves its optional
 * empty without failing the read. Elements are matched by local name, so a namespace prefix makes
 * no difference.
 */
#include "eventlog/xml/EventXmlFields.h"

#include "core/base/Format.h"
#include "eventlog/history/SystemTimeText.h"
#include "eventlog/xml/EventXmlDocument.h"

namespace qv {
namespace {

// True as well for an element with no text pieces at all. Together with a test for children this
// separates an element that only groups others from one that carries text of its own.
bool isBlankPiece(const EventXmlElement& element) {
  for (const EventXmlTextPiece& piece : element.textPieces) {
    if (!piece.isBlank) return false;
  }
  return true;
}

// Refuses rather than truncates: 4294967295 is accepted, while 4294967296 gives nullopt instead of
// wrapping to 0.
std::optional<std::uint32_t> number32(std::u16string_view text) {
  const auto value = parseEventNumber(text);
  if (!value || *value > UINT32_MAX) return std::nullopt;
  return static_cast<std::uint32_t>(*value);
}

// Walks the parsed tree once and writes into the caller's fields. It holds references to both, so
// the document and the fields must outlive it.
class FieldReader {
 public:
  FieldReader(const EventXmlDocument& doc, EventXmlFields& fields) : doc_(doc), fields_(fields) {}

  // Needs at least one element in the document, which eventSystemFields checks first. The order of
  // the root's children does not matter, since each is dispatched by its name.
  void read() {
    const EventXmlElement& root = doc_.elements[0];
    for (std::uint32_t index : root.children) {
      const EventXmlElement& child = doc_.elements[index];
      if (child.localName == u"System") {
        system(child);
      } else if (child.localName == u"RenderingInfo") {
        renderingInfo(child);
      } else if (child.localName == u"EventData") {
        eventData(child);
      } else {
        fields_.dataKind = child.localName == u"UserData" ? EventDataKind::UserData : EventDataKind::Other;
        fields_.dataName = std::u16string(child.localName);
        // The empty prefix keeps the container's own name out of the paths; that name is in
        // dataName instead. Fields are appended, so a second container adds to the list while
        // dataKind and dataName follow the last one.
        flatten(child, u"", 0, fields_.dataFields);
      }
    }
  }

 private:
  // The result points into the element's attribute list, or is null when no attribute has that
  // local name.
  const EventXmlAttribute* attribute(const EventXmlElement& element, std::u16string_view localName) const {
    for (const EventXmlAttribute& a : element.attributes) {
      if (a.localName == localName) return &a;
    }
    return nullptr;
  }

  // The attribute's decoded value into `out`, its span recorded under `span`.
  bool attributeValue(const EventXmlElement& element, std::u16string_view localName, std::u16string& out,
                      std::u16string_view span) {
    const EventXmlAttribute* a = attribute(element, localName);
    // A missing attribute leaves `out` and the spans untouched, and the result lets the caller
    // tell it from an attribute with an empty value.
    if (a == nullptr) return false;
    out = decodeXmlText(doc_, a->valueStart, a->valueEnd);
    // EventFieldSpan keeps a view of the name, not a copy. Callers pass string literals, which
    // live as long as the program; a view of a temporary string would dangle.
    fields_.spans.push_back({span, a->valueStart, a->valueEnd});
    return true;
  }

  // The span is recorded before the caller interprets the text, so a value that turns out not to
  // be a number can still be located in the XML.
  std::u16string elementText(const EventXmlElement& element, std::u16string_view span) {
    EventXmlText text = xmlElementText(doc_, element);
    fields_.spans.push_back({span, text.start, text.end});
    return std::move(text.text);
  }

  void system(const EventXmlElement& system) {
    for (std::uint32_t index : system.children) {
      const EventXmlElement& e = doc_.elements[index];
      const std::u16string_view name = e.localName;
      std::u16string scratch;
      if (name == u"Provider") {
        attributeValue(e, u"Name", fields_.providerName, u"Provider");
        attributeValue(e, u"Guid", fields_.providerGuid, u"ProviderGuid");
        attributeValue(e, u"EventSourceName", fields_.eventSourceName, u"EventSourceName");
      } else if (name == u"EventID") {
        // Event ids are 16-bit: a larger number is a malformed id, kept as text at its place only.
        fields_.eventId = number32(elementText(e, u"EventID"));
        if (fields_.eventId && *fields_.eventId > UINT16_MAX) fields_.eventId.reset();
        // Qualifiers is read even when the id was refused, as the two are independent. The scratch
        // string is needed because only the number is kept.
        if (attributeValue(e, u"Qualifiers", scratch, u"Qualifiers")) fields_.qualifiers = number32(scratch);
      } else if (name == u"Version") {
        fields_.version = number32(elementText(e, u"Version"));
      } else if (name == u"Level") {
        fields_.level = number32(elementText(e, u"Level"));
      } else if (name == u"Task") {
        fields_.task = number32(elementText(e, u"Task"));
      } else if (name == u"Opcode") {
        fields_.opcode = number32(elementText(e, u"Opcode"));
      } else if (name == u"Keywords") {
        fields_.keywords = elementText(e, u"Keywords");
      } else if (name == u"Channel") {
        fields_.channel = elementText(e, u"Channel");
      } else if (name == u"Computer") {
        fields_.computer = elementText(e, u"Computer");
      } else if (name == u"EventRecordID") {
        // The text is kept beside the number, so a record id that does not parse can still be
        // shown as written.
        fields_.recordIdText = elementText(e, u"EventRecordID");
        fields_.recordId = parseEventNumber(fields_.recordIdText);
      } else if (name == u"TimeCreated") {
        if (attributeValue(e, u"SystemTime", fields_.timeCreatedText, u"TimeCreated"))
          fields_.timeCreated = parseSystemTime(fields_.timeCreatedText);
      } else if (name == u"Correlation") {
        attributeValue(e, u"ActivityID", fields_.activityId, u"ActivityID");
        attributeValue(e, u"RelatedActivityID", fields_.relatedActivityId, u"RelatedActivityID");
      } else if (name == u"Execution") {
        execution(e);
      } else if (name == u"Security") {
        attributeValue(e, u"UserID", fields_.userId, u"UserID");
      } else {
        otherSystem(e);
      }
    }
  }

  // Loops over the attributes instead of asking for two by name, so that the remaining ones are
  // kept too: an attribute X becomes the field "Execution.@X".
  void execution(const EventXmlElement& e) {
    for (const EventXmlAttribute& a : e.attributes) {
      std::u16string value = decodeXmlText(doc_, a.valueStart, a.valueEnd);
      if (a.localName == u"ProcessID") {
        fields_.processId = number32(value);
        fields_.spans.push_back({u"ProcessID", a.valueStart, a.valueEnd});
      } else if (a.localName == u"ThreadID") {
        fields_.threadId = number32(value);
        fields_.spans.push_back({u"ThreadID", a.valueStart, a.valueEnd});
      } else {
        fields_.otherSystemFields.push_back({u"Execution.@" + std::u16string(a.localName), std::move(value),
                                             a.valueStart, a.valueEnd, 0, false});
      }
    }
  }

  // Keeps System elements that have no typed field, so nothing in them has to be known beforehand.
  // Attributes come first as "Element.@attribute", then the element's own text under its plain
  // name.
  void otherSystem(const EventXmlElement& e) {
    for (const EventXmlAttribute& a : e.attributes) {
      fields_.otherSystemFields.push_back({std::u16string(e.localName) + u".@" + std::u16string(a.localName),
                                           decodeXmlText(doc_, a.valueStart, a.valueEnd), a.valueStart,
                                           a.valueEnd, 0, false});
    }
    // An element with attributes and only blank text gets no extra empty field: <A b="1"/> gives
    // just "A.@b". One without attributes is listed even when empty, so <A/> still leaves a trace
    // of its presence.
    if (e.attributes.empty() || !isBlankPiece(e)) {
      EventXmlText text = xmlElementText(doc_, e);
      fields_.otherSystemFields.push_back(
          {std::u16string(e.localName), std::move(text.text), text.start, text.end, 0, false});
    }
  }

  // These texts are stored without spans, and children with other names are ignored.
  void renderingInfo(const EventXmlElement& info) {
    for (std::uint32_t index : info.children) {
      const EventXmlElement& e = doc_.elements[index];
      if (e.localName == u"Message") fields_.renderedMessage = xmlElementText(doc_, e).text;
      if (e.localName == u"Level") fields_.renderedLevel = xmlElementText(doc_, e).text;
      if (e.localName == u"Task") fields_.renderedTask = xmlElementText(doc_, e).text;
      if (e.localName == u"Opcode") fields_.renderedOpcode = xmlElementText(doc_, e).text;
    }
  }

  void eventData(const EventXmlElement& data) {
    fields_.dataKind = EventDataKind::EventData;
    fields_.dataName = u"EventData";
    std::size_t place = 0;
    for (std::uint32_t index : data.children) {
      const EventXmlElement& e = doc_.elements[index];
      if (e.localName == u"Data") {
        // Counts named Data elements too, so the number is the place among all Data elements: a
        // Data named "a" followed by an unnamed one gives "a" and "Data[2]". An empty Name is
        // treated like a missing one.
        ++place;
        std::u16string name;
        if (const EventXmlAttribute* a = attribute(e, u"Name"))
          name = decodeXmlText(doc_, a->valueStart, a->valueEnd);
        if (name.empty()) name = format(u"Data[{}]", place);
        EventXmlText text = xmlElementText(doc_, e);
        fields_.dataFields.push_back({std::move(name), std::move(text.text), text.start, text.end, 0, false});
      } else if (e.children.empty() || !isBlankPiece(e)) {
        EventXmlText text = xmlElementText(doc_, e);
        fields_.dataFields.push_back(
            {std::u16string(e.localName), std::move(text.text), text.start, text.end, 0, false});
      } else {
        // The heading goes in before its contents and at depth 0, so the nested fields, starting
        // at depth 1, follow it directly in the list.
        fields_.dataFields.push_back(
            {std::u16string(e.localName), {}, e.contentStart, e.contentStart, 0, true});
        flatten(e, std::u16string(e.localName), 1, fields_.dataFields);
      }
    }
  }

  // Appends the descendants of `parent` in document order, with dotted paths as names; `parent`
  // itself gets no field. For <A x="1"><B>t</B></A> under the parent, at depth 0 and with an empty
  // prefix, the result is "A.@x" = "1", the group "A", then "A.B" = "t" at depth 1.
  void flatten(const EventXmlElement& parent, const std::u16string& prefix, std::uint16_t depth,
               std::vector<EventDataField>& out) {
    for (std::uint32_t index : parent.children) {
      const EventXmlElement& child = doc_.elements[index];
      const std::u16string path =
          prefix.empty() ? std::u16string(child.localName) : prefix + u"." + std::u16string(child.localName);
      for (const EventXmlAttribute& a : child.attributes) {
        // Namespace declarations are not data. The full name is tested because the local name of
        // "xmlns:p" is just "p", which would look like an ordinary attribute.
        if (a.name == u"xmlns" || a.name.starts_with(u"xmlns:")) continue;
        out.push_back({path + u".@" + std::u16string(a.localName),
                       decodeXmlText(doc_, a.valueStart, a.valueEnd), a.valueStart, a.valueEnd, depth,
                       false});
      }
      if (child.children.empty() || !isBlankPiece(child)) {
        EventXmlText text = xmlElementText(doc_, child);
        out.push_back({path, std::move(text.text), text.start, text.end, depth, false});
      } else {
        // A group has no value, so start and end are both set to the start of its content, giving
        // an empty range.
        out.push_back({path, {}, child.contentStart, child.contentStart, depth, true});
        flatten(child, path, static_cast<std::uint16_t>(depth + 1), out);
      }
    }
  }

  const EventXmlDocument& doc_;
  EventXmlFields& fields_;
};

}  // namespace

// Finds the first span recorded under the name, or null. The pointer goes into `spans` and is
// valid only while that vector is unchanged.
const EventFieldSpan* EventXmlFields::span(std::u16string_view name) const {
  for (const EventFieldSpan& s : spans) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

std::optional<std::uint64_t> parseEventNumber(std::u16string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && (text[pos] == u' ' || text[pos] == u'\t')) ++pos;
  std::size_t end = text.size();
  while (end > pos && (text[end - 1] == u' ' || text[end - 1] == u'\t')) --end;
  // UINT64_MAX has 20 digits, so a longer run is refused at once. Leading zeros count towards the
  // limit.
  if (end == pos || end - pos > 20) return std::nullopt;
  std::uint64_t value = 0;
  for (std::size_t i = pos; i < end; ++i) {
    if (text[i] < u'0' || text[i] > u'9') return std::nullopt;
    const std::uint64_t digit = text[i] - u'0';
    // Tests for overflow before multiplying. With 1844674407370955161 read so far, a final 5
    // passes and gives UINT64_MAX, while a final 6 lowers the limit to 1844674407370955160 and is
    // refused.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::u16string eventDataText(const EventXmlFields& fields) {
  std::u16string out;
  for (const EventDataField& field : fields.dataFields) {
    if (field.isGroup || field.value.empty()) continue;
    // The test is on the output, not the field's position, so skipped fields leave no stray
    // separator: a = "1", b empty, c = "2" gives "a: 1; c: 2".
    if (!out.empty()) out += u"; ";
    out += field.name + u": " + field.value;
  }
  return out;
}

bool eventSystemFields(std::u16string_view xml, EventXmlFields& fields) {
  fields = EventXmlFields{};
  // The document can be local because the fields keep copies and offsets, not views into it.
  EventXmlDocument doc;
  if (auto parsed = parseEventXml(xml, doc); !parsed) {
    fields.error = parsed.problem();
    return false;
  }
  return eventSystemFields(doc, fields);
}

bool eventSystemFields(const EventXmlDocument& doc, EventXmlFields& fields) {
  fields = EventXmlFields{};
  // Guards elements[0] below and in the reader, as a document that was never filled has no root.
  if (doc.elements.empty()) {
    fields.error = u"no element";
    return false;
  }
  if (doc.elements[0].localName != u"Event") {
    // The message shows the root's name as written, with its prefix, although the comparison uses
    // the local name.
    fields.error = u"not an event's XML (the root is <" + std::u16string(doc.elements[0].name) + u">)";
    return false;
  }
  FieldReader(doc, fields).read();
  // Set last, so `ok` is true only after the reader has run. It does not promise that any
  // particular field was present.
  fields.ok = true;
  return true;
}

}  // namespace qv
