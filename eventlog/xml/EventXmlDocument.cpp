/*
 * Parses event XML into a flat list of elements that refer to the source text by position, and
 * reads, decodes and indents from that list. Parser moves one position forward through the text
 * and keeps a stack of the open elements; each new element, text piece or end is recorded on the
 * innermost one. Entities stay undecoded until a caller asks for a text. The document holds a view
 * of the source, which must therefore outlive it.
 */
#include "eventlog/xml/EventXmlDocument.h"

#include <optional>

#include "core/text/find/CharClass.h"

namespace qv {
namespace {

// Anything that cannot end a name is accepted, so names are not checked against the full XML
// rules. The colon counts as part of a name.
bool isNameUnit(char16_t c) {
  return !isJsonSpace(c) && c != u'"' && c != u'\'' && c != u'/' && c != u'<' && c != u'=' && c != u'>';
}

bool isBlankText(std::u16string_view text) {
  for (char16_t c : text) {
    if (!isJsonSpace(c)) return false;
  }
  return true;
}

std::u16string_view localNameOf(std::u16string_view name) {
  const std::size_t colon = name.find(u':');
  return colon == std::u16string_view::npos ? name : name.substr(colon + 1);
}

// Fills the document in a single pass. Elements are appended when their start tag has been read,
// so a parent comes before its children and the root has index 0.
class Parser {
 public:
  Parser(std::u16string_view text, EventXmlDocument& document) : text_(text), doc_(document) {}

  Checked<void> run() {
    while (pos_ < text_.size()) {
      const bool ok = text_[pos_] == u'<' ? markup() : textRun();
      if (!ok) return Refusal{std::move(error_)};
    }
    // Names the innermost open element, the one whose end tag was expected next.
    if (!open_.empty())
      return Refusal{u"<" + std::u16string(doc_.elements[open_.back()].name) + u"> is not closed"};
    if (doc_.elements.empty()) return Refusal{u"no element"};
    return {};
  }

 private:
  bool fail(std::u16string message) {
    error_ = std::move(message);
    return false;
  }

  bool startsAt(std::u16string_view what) const { return text_.substr(pos_).starts_with(what); }

  std::u16string_view readName() {
    const std::size_t begin = pos_;
    while (pos_ < text_.size() && isNameUnit(text_[pos_])) ++pos_;
    return text_.substr(begin, pos_ - begin);
  }

  void skipBlanks() {
    while (pos_ < text_.size() && isJsonSpace(text_[pos_])) ++pos_;
  }

  void skipSpacesAndTabs() {
    while (pos_ < text_.size() && (text_[pos_] == u' ' || text_[pos_] == u'\t')) ++pos_;
  }

  bool markup() {
    if (startsAt(u"<?")) return skipped(u"?>", u"an unterminated processing instruction");
    // The comment and CDATA tests must precede the one for "<!", which all of these begin with; a
    // ">" inside them would otherwise end them.
    if (startsAt(u"<!--")) return skipped(u"-->", u"an unterminated comment");
    if (startsAt(u"<![CDATA[")) return cdata();
    if (startsAt(u"<!")) {
      const std::size_t close = text_.find(u'>', pos_);
      if (close == std::u16string_view::npos) return fail(u"an unterminated declaration");
      pos_ = close + 1;
      return true;
    }
    if (startsAt(u"</")) return endTag();
    return startTag();
  }

  bool skipped(std::u16string_view terminator, std::u16string_view message) {
    const std::size_t close = text_.find(terminator, pos_ + 2);
    if (close == std::u16string_view::npos) return fail(std::u16string(message));
    const std::size_t after = close + terminator.size();
    // Only what stands before the root is kept, since no element's range covers it and indenting
    // has to write it out again.
    if (open_.empty() && doc_.elements.empty())
      doc_.prolog.emplace_back(static_cast<std::uint32_t>(pos_), static_cast<std::uint32_t>(after));
    pos_ = after;
    return true;
  }

  bool cdata() {
    // Skips the nine units of "<![CDATA[", so the piece covers the content alone. It is not marked
    // blank even if it holds just spaces, as CDATA is taken as deliberate text.
    const std::size_t inner = pos_ + 9;
    const std::size_t close = text_.find(u"]]>", inner);
    if (close == std::u16string_view::npos || open_.empty()) return fail(u"misplaced CDATA");
    doc_.elements[open_.back()].textPieces.push_back(
        {static_cast<std::uint32_t>(inner), static_cast<std::uint32_t>(close), true, false});
    pos_ = close + 3;
    return true;
  }

  bool endTag() {
    pos_ += 2;
    const std::u16string_view name = readName();
    skipBlanks();
    const bool closed = pos_ < text_.size() && text_[pos_] == u'>';
    if (!closed && pos_ < text_.size()) return fail(u"a malformed end tag");
    // The name must equal that of the innermost open element, prefix included, so overlapping tags
    // are refused.
    if (!closed || open_.empty() || doc_.elements[open_.back()].name != name)
      return fail(u"mismatched end tag </" + std::u16string(name) + u">");
    ++pos_;
    // The range of an element includes its end tag.
    doc_.elements[open_.back()].end = static_cast<std::uint32_t>(pos_);
    open_.pop_back();
    return true;
  }

  // A new element, in the room of a spare one where there is one.
  EventXmlElement newElement() {
    if (doc_.spare.empty()) return {};
    EventXmlElement element = std::move(doc_.spare.back());
    doc_.spare.pop_back();
    // Clearing keeps the capacity of the lists, which saves allocations from one event to the
    // next. The fields not reset here are all set by startTag.
    element.attributes.clear();
    element.children.clear();
    element.textPieces.clear();
    element.selfClosing = false;
    element.parent = -1;
    return element;
  }

  bool startTag() {
    if (open_.empty() && !doc_.elements.empty()) return fail(u"more than one root element");
    EventXmlElement element = newElement();
    element.start = static_cast<std::uint32_t>(pos_);
    ++pos_;
    element.name = readName();
    if (element.name.empty()) return fail(u"an element without a name");
    element.localName = localNameOf(element.name);
    for (;;) {
      skipBlanks();
      if (pos_ >= text_.size()) return fail(u"an unterminated start tag");
      if (startsAt(u"/>")) {
        pos_ += 2;
        element.selfClosing = true;
        break;
      }
      if (text_[pos_] == u'>') {
        ++pos_;
        break;
      }
      if (!attribute(element)) return false;
    }
    element.contentStart = static_cast<std::uint32_t>(pos_);
    // Final for a self-closing element; for others endTag replaces it.
    element.end = element.contentStart;
    // Parents and children are linked by index, because pointers would dangle when the list grows.
    const auto index = static_cast<std::uint32_t>(doc_.elements.size());
    if (!open_.empty()) {
      element.parent = static_cast<std::int32_t>(open_.back());
      doc_.elements[open_.back()].children.push_back(index);
    }
    const bool selfClosing = element.selfClosing;
    doc_.elements.push_back(std::move(element));
    if (!selfClosing) {
      // Elements that stay open are counted. A self-closing one is not pushed and so adds no
      // level.
      if (open_.size() >= kMaxEventXmlDepth) return fail(u"elements nested deeper than 64 levels");
      open_.push_back(index);
    }
    return true;
  }

  bool attribute(EventXmlElement& element) {
    EventXmlAttribute attribute;
    attribute.name = readName();
    attribute.localName = localNameOf(attribute.name);
    // Spaces and tabs may stand around the "=", but a line break there is refused as malformed.
    skipSpacesAndTabs();
    if (pos_ >= text_.size()) return fail(u"an unterminated start tag");
    if (attribute.name.empty() || text_[pos_] != u'=') return fail(u"a malformed attribute");
    ++pos_;
    skipSpacesAndTabs();
    if (pos_ >= text_.size()) return fail(u"an unterminated start tag");
    const char16_t quote = text_[pos_];
    if (quote != u'"' && quote != u'\'') return fail(u"an unquoted attribute value");
    // The value runs to the same kind of quote, so it may hold the other kind and also ">".
    const std::size_t close = text_.find(quote, pos_ + 1);
    if (close == std::u16string_view::npos) return fail(u"an unterminated attribute value");
    attribute.valueStart = static_cast<std::uint32_t>(pos_ + 1);
    attribute.valueEnd = static_cast<std::uint32_t>(close);
    pos_ = close + 1;
    element.attributes.push_back(attribute);
    return true;
  }

  // Takes all up to the next "<" or the end of the text. Blanks outside the root are dropped;
  // inside an element they are kept and marked, for the readers to decide.
  bool textRun() {
    std::size_t close = text_.find(u'<', pos_);
    if (close == std::u16string_view::npos) close = text_.size();
    const bool blank = isBlankText(text_.substr(pos_, close - pos_));
    if (!open_.empty()) {
      doc_.elements[open_.back()].textPieces.push_back(
          {static_cast<std::uint32_t>(pos_), static_cast<std::uint32_t>(close), false, blank});
    } else if (!blank) {
      return fail(u"text outside the root element");
    }
    pos_ = close;
    return true;
  }

  std::u16string_view text_;
  EventXmlDocument& doc_;
  std::size_t pos_ = 0;
  // Indices of the elements not yet closed, the innermost last.
  std::vector<std::uint32_t> open_;
  std::u16string error_;
};

// Code points above 0xFFFF become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose upper
// bits give 0xD83D and whose lower ten give 0xDE00.
void appendCodePoint(std::u16string& out, std::uint32_t cp) {
  if (cp > 0xFFFF) {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(cp));
  }
}

int digitValue(char16_t c, bool hex) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (!hex) return -1;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// The code point of a numeric reference body ("#123", "#x1F600"), or nothing.
std::optional<std::uint32_t> numericReference(std::u16string_view body) {
  if (body.size() < 2 || body[0] != u'#') return std::nullopt;
  const bool hex = body[1] == u'x' || body[1] == u'X';
  const std::u16string_view digits = body.substr(hex ? 2 : 1);
  if (digits.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (char16_t c : digits) {
    const int digit = digitValue(c, hex);
    if (digit < 0) return std::nullopt;
    value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
    // Tested after each digit, so the value stays small enough that the next multiplication cannot
    // overflow 32 bits.
    if (value > 0x10FFFF) return std::nullopt;
  }
  return value;
}

std::optional<char16_t> namedReference(std::u16string_view name) {
  if (name == u"lt") return u'<';
  if (name == u"gt") return u'>';
  if (name == u"amp") return u'&';
  if (name == u"quot") return u'"';
  if (name == u"apos") return u'\'';
  return std::nullopt;
}

// Writes an element and its descendants, one per line, two spaces deeper per level. The recursion
// is bounded by the depth limit of the parser.
void writeIndented(const EventXmlDocument& doc, std::uint32_t index, std::size_t depth, std::u16string& out) {
  const EventXmlElement& element = doc.elements[index];
  out.append(2 * depth, u' ');
  bool textual = false;
  for (const EventXmlTextPiece& piece : element.textPieces) textual = textual || !piece.isBlank;
  // An element with text of its own is copied unchanged along with its children, because added
  // line breaks would become part of that text. Blank pieces between children are layout and give
  // way to the new indentation.
  if (element.children.empty() || textual) {
    out.append(doc.text.substr(element.start, element.end - element.start));
    out.push_back(u'\n');
    return;
  }
  out.append(doc.text.substr(element.start, element.contentStart - element.start));
  out.push_back(u'\n');
  for (std::uint32_t child : element.children) writeIndented(doc, child, depth + 1, out);
  out.append(2 * depth, u' ');
  out.append(u"</").append(element.name).append(u">\n");
}

}  // namespace

Checked<void> parseEventXml(std::u16string_view text, EventXmlDocument& document) {
  document.text = text;
  // The old elements are kept as spares, so a document used again for the next event reuses their
  // lists.
  for (EventXmlElement& element : document.elements) document.spare.push_back(std::move(element));
  document.elements.clear();
  document.prolog.clear();
  // Tested before parsing, which narrows positions to 32 bits. After a refusal by the parser the
  // document may hold the elements read so far.
  if (text.size() > kMaxEventXmlUnits) return Refusal{u"the XML is longer than 1 MiB"};
  return Parser(text, document).run();
}

std::u16string decodeXmlText(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t amp = text.find(u'&', pos);
    if (amp == std::u16string_view::npos) {
      out.append(text.substr(pos));
      break;
    }
    out.append(text.substr(pos, amp - pos));
    // Looks for the semicolon within 11 units from the "&", which leaves up to nine for the body
    // and keeps a stray "&" from searching the whole text.
    const std::size_t semicolon = text.substr(amp, 11).find(u';');
    if (semicolon != std::u16string_view::npos) {
      const std::u16string_view body = text.substr(amp + 1, semicolon - 1);
      if (const auto named = namedReference(body)) {
        out.push_back(*named);
        // Decoded output is not scanned again: "&amp;lt;" becomes "&lt;" and not "<".
        pos = amp + semicolon + 1;
        continue;
      }
      if (const auto cp = numericReference(body)) {
        appendCodePoint(out, *cp);
        pos = amp + semicolon + 1;
        continue;
      }
    }
    // An unknown or malformed reference is kept as it stands, starting with its "&".
    out.push_back(u'&');
    pos = amp + 1;
  }
  return out;
}

std::u16string decodeXmlText(const EventXmlDocument& document, std::uint32_t start, std::uint32_t end) {
  return decodeXmlText(document.text.substr(start, end - start));
}

// Joins the element's own text pieces, without those of its children. The range runs from the
// first piece used to the last, so it can span child markup between them.
EventXmlText xmlElementText(const EventXmlDocument& document, const EventXmlElement& element) {
  EventXmlText result;
  bool any = false;
  for (const EventXmlTextPiece& piece : element.textPieces) {
    // Blanks beside children are layout, but in an element without children they are its value.
    if (piece.isBlank && !element.children.empty()) continue;
    // CDATA holds no references, so an "&amp;" in it stays as written.
    if (piece.isCData)
      result.text.append(document.text.substr(piece.start, piece.end - piece.start));
    else
      result.text += decodeXmlText(document, piece.start, piece.end);
    if (!any) result.start = piece.start;
    result.end = piece.end;
    any = true;
  }
  if (!any) result.start = result.end = element.contentStart;
  return result;
}

// Compares the full name with its prefix and returns the first match. The pointer is valid as long
// as the element's attribute list is unchanged.
const EventXmlAttribute* findXmlAttribute(const EventXmlElement& element, std::u16string_view name) {
  for (const EventXmlAttribute& attribute : element.attributes) {
    if (attribute.name == name) return &attribute;
  }
  return nullptr;
}

std::u16string indentEventXml(std::u16string_view text) {
  EventXmlDocument doc;
  // Text that does not parse is returned as it came, so a caller always has something to show.
  if (!parseEventXml(text, doc)) return std::u16string(text);
  std::u16string out;
  out.reserve(text.size() + text.size() / 4);
  for (const auto& [start, end] : doc.prolog) {
    out.append(text.substr(start, end - start));
    out.push_back(u'\n');
  }
  // A successful parse guarantees at least one element, so index 0 exists.
  writeIndented(doc, 0, 0, out);
  if (!out.empty() && out.back() == u'\n') out.pop_back();
  return out;
}

}  // namespace qv
