/*
 * Colours a line of XML or HTML with a state machine whose context outlives the line.
 * colorizeMarkup() builds a scanner for the line, and run() calls the handler for the current
 * context until the position reaches the end; a handler moves the position, changes the context,
 * or both. The scanner itself is thrown away after each line, and MarkupState alone carries on, so
 * lines must be passed in document order with the state the previous line left. Spans are appended
 * from left to right, and plain text gets none.
 */
#include "formats/colouring/MarkupLineColouring.h"

#include <algorithm>

#include "core/text/find/CaseText.h"
#include "core/text/find/CharClass.h"

namespace qv {

namespace {

constexpr auto kEqualsStyle = static_cast<JsonSpanKind>(5);
constexpr auto kStrayStyle = static_cast<JsonSpanKind>(6);
constexpr auto kDelimiterStyle = static_cast<JsonSpanKind>(8);
constexpr auto kTagNameStyle = static_cast<JsonSpanKind>(9);
constexpr auto kAttributeStyle = static_cast<JsonSpanKind>(10);
constexpr auto kValueStyle = static_cast<JsonSpanKind>(11);
constexpr auto kCommentStyle = static_cast<JsonSpanKind>(12);
constexpr auto kEntityStyle = static_cast<JsonSpanKind>(13);
constexpr auto kCDataStyle = static_cast<JsonSpanKind>(14);
constexpr auto kDeclarationStyle = static_cast<JsonSpanKind>(15);

// Longest run of units after "&" that is still tried as an entity, which bounds the look-ahead in
// entity().
constexpr std::size_t kMaxEntityName = 31;
// Runs parallel to kRawNames: rawTag and rawEnd index both tables with 1 for script and 2 for
// style, and 0 means no raw text.
constexpr std::u16string_view kRawEndTags[] = {u"", u"</script", u"</style"};
constexpr std::u16string_view kRawNames[] = {u"", u"script", u"style"};

bool isAsciiLetter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// A "<" opens a tag only before a letter or "_".
bool startsTagName(char16_t c) {
  // Units from 0x80 up are accepted too, so names in other scripts also open a tag.
  return isAsciiLetter(c) || c == u'_' || c >= 0x80;
}

bool isTagNameUnit(char16_t c) {
  return isAsciiLetter(c) || isAsciiDigit(c) || c == u'-' || c == u'.' || c == u':' || c == u'_' || c >= 0x80;
}

bool isEntityUnit(char16_t c) {
  return isAsciiLetter(c) || isAsciiDigit(c) || c == u'#';
}

class MarkupScanner {
 public:
  MarkupScanner(std::u16string_view line, MarkupMode mode, MarkupState& state, std::vector<JsonSpan>& spans)
      : line_(line), mode_(mode), state_(state), spans_(spans) {}

  // An empty line runs no handler and leaves the state as it was.
  void run() {
    while (pos_ < line_.size()) {
      switch (state_.context) {
        case MarkupContext::Text:
          text();
          break;
        case MarkupContext::TagName:
          tagName();
          break;
        case MarkupContext::Tag:
          insideTag();
          break;
        case MarkupContext::DoubleQuoted:
          // Reached when a quoted value continues from the line before; a value that opens on this
          // line is first handled in insideTag().
          closeRun(u"\"", kValueStyle, MarkupContext::Tag);
          break;
        case MarkupContext::SingleQuoted:
          closeRun(u"'", kValueStyle, MarkupContext::Tag);
          break;
        case MarkupContext::Comment:
          closeRun(u"-->", kCommentStyle, MarkupContext::Text);
          break;
        case MarkupContext::CData:
          closeRun(u"]]>", kCDataStyle, MarkupContext::Text);
          break;
        case MarkupContext::Declaration:
          closeRun(u">", kDeclarationStyle, MarkupContext::Text);
          break;
        case MarkupContext::RawText:
          rawText();
          break;
      }
    }
  }

 private:
  void add(std::size_t begin, std::size_t end, JsonSpanKind style) {
    if (end > begin)
      spans_.push_back({static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end), style});
  }

  // Styles up to and including `close` (searched from `from`), or to the line's end when it does not
  // close on this line; the mode then stays for the next line.
  void closeRun(std::u16string_view close, JsonSpanKind style, MarkupContext after, std::size_t from = 0) {
    // The search begins no earlier than `from`, so an opening marker is not searched for its own
    // end. In "<!-- a --> b" it starts at 4 and finds "-->" at 7, which gives the span 0 to 10 and
    // leaves " b" to text().
    const std::size_t found = line_.find(close, std::max(pos_, from));
    const std::size_t end = found == std::u16string_view::npos ? line_.size() : found + close.size();
    add(pos_, end, style);
    pos_ = end;
    if (found != std::u16string_view::npos) state_.context = after;
  }

  void startRun(MarkupContext context, std::size_t openLength, std::u16string_view close,
                JsonSpanKind style) {
    // Set before closeRun(), which changes the context only when it finds the end; otherwise this
    // context carries over to the next line.
    state_.context = context;
    closeRun(close, style, MarkupContext::Text, pos_ + openLength);
  }

  void text() {
    const std::size_t next = line_.find_first_of(u"<&", pos_);
    if (next == std::u16string_view::npos) {
      pos_ = line_.size();
      return;
    }
    pos_ = next;
    if (line_[pos_] == u'&') return entity();
    const std::u16string_view rest = line_.substr(pos_);
    // The comment and CDATA openings must be tested before the general "<!", which is a prefix of
    // both.
    if (rest.starts_with(u"<!--")) return startRun(MarkupContext::Comment, 4, u"-->", kCommentStyle);
    if (rest.starts_with(u"<![CDATA[")) return startRun(MarkupContext::CData, 9, u"]]>", kCDataStyle);
    if (rest.starts_with(u"<!") || rest.starts_with(u"<?"))
      return startRun(MarkupContext::Declaration, 2, u">", kDeclarationStyle);
    const bool closing = rest.starts_with(u"</");
    const std::size_t name = pos_ + (closing ? 2 : 1);
    if (name >= line_.size() || !startsTagName(line_[name])) {
      // Not a tag: XML calls a bare "<" an error, HTML lets it be text.
      if (mode_ == MarkupMode::Xml) add(pos_, pos_ + 1, kStrayStyle);
      // Steps over the "<" alone, so an entity or a tag right after it is still found.
      ++pos_;
      return;
    }
    add(pos_, name, kDelimiterStyle);
    pos_ = name;
    state_.context = MarkupContext::TagName;
    state_.closing = closing;
    // Clears what the previous tag left behind; the attribute flags and the raw-text kind belong
    // to one tag.
    state_.rawTag = 0;
    state_.afterEquals = false;
    state_.afterWord = false;
    // Lets tagName() tell a name that began on this line from the rest of one carried over.
    nameStart_ = pos_;
  }

  void entity() {
    std::size_t end = pos_ + 1;
    while (end < line_.size() && end - pos_ - 1 < kMaxEntityName && isEntityUnit(line_[end])) ++end;
    // Without a closing ";" on this line, or with more than 31 units before it, the "&" is plain
    // text. "&amp;" at 0 stops at 4 and gives the span 0 to 5. The name is not checked against a
    // list.
    if (end > pos_ + 1 && end < line_.size() && line_[end] == u';') {
      add(pos_, end + 1, kEntityStyle);
      pos_ = end + 1;
      return;
    }
    ++pos_;
  }

  void tagName() {
    const std::size_t begin = pos_;
    while (pos_ < line_.size() && isTagNameUnit(line_[pos_])) ++pos_;
    add(begin, pos_, kTagNameStyle);
    // End tags are left out because no raw text follows them, and XML has no raw-text elements.
    if (mode_ == MarkupMode::Html && !state_.closing && begin == nameStart_) {
      const std::u16string_view name = line_.substr(begin, pos_ - begin);
      for (std::uint8_t kind = 1; kind < std::size(kRawNames); ++kind)
        if (equalsIgnoreCase(name, kRawNames[kind])) state_.rawTag = kind;
    }
    // A name that reaches the line's end keeps the TagName context. When the next line then starts
    // with a space, no name unit is read and this moves on to the attributes.
    if (pos_ < line_.size()) state_.context = MarkupContext::Tag;
  }

  void insideTag() {
    const char16_t c = line_[pos_];
    // Blanks leave afterWord and afterEquals alone, so a = "b" is coloured like a="b".
    if (c == u' ' || c == u'\t') {
      ++pos_;
      return;
    }
    if (c == u'>') {
      add(pos_, pos_ + 1, kDelimiterStyle);
      ++pos_;
      // The kind moves from rawTag to rawEnd: while the tag is read it is a property of the tag,
      // and from here on it names the end tag to look for.
      state_.rawEnd = state_.rawTag;
      state_.context = state_.rawTag != 0 ? MarkupContext::RawText : MarkupContext::Text;
      state_.rawTag = 0;
      return;
    }
    if (c == u'/' && pos_ + 1 < line_.size() && line_[pos_ + 1] == u'>') {
      add(pos_, pos_ + 2, kDelimiterStyle);
      pos_ += 2;
      state_.rawTag = 0;
      state_.context = MarkupContext::Text;
      return;
    }
    if (c == u'<') {
      add(pos_, pos_ + 1, kStrayStyle);
      ++pos_;
      return;
    }
    if (c == u'=') {
      // An "=" that follows no attribute name gets no span, yet what comes next is still taken as
      // a value.
      if (state_.afterWord) add(pos_, pos_ + 1, kEqualsStyle);
      ++pos_;
      state_.afterEquals = true;
      state_.afterWord = false;
      return;
    }
    if (c == u'"' || c == u'\'') {
      state_.afterEquals = false;
      state_.afterWord = false;
      // Set before closeRun() so that a value without a closing quote on this line continues on
      // the next. The search starts one unit on, or the opening quote would close itself.
      state_.context = c == u'"' ? MarkupContext::DoubleQuoted : MarkupContext::SingleQuoted;
      closeRun(std::u16string_view(&line_[pos_], 1), kValueStyle, MarkupContext::Tag, pos_ + 1);
      return;
    }
    // A word: up to a tab, a space, "=", ">" or "/>".
    const std::size_t begin = pos_;
    // The cases above have returned for every unit that ends a word, so at least one unit is read
    // here and run() cannot stall.
    while (pos_ < line_.size()) {
      const char16_t u = line_[pos_];
      if (u == u' ' || u == u'\t' || u == u'=' || u == u'>' || u == u'<') break;
      if (u == u'/' && pos_ + 1 < line_.size() && line_[pos_ + 1] == u'>') break;
      ++pos_;
    }
    add(begin, pos_, state_.afterEquals ? kValueStyle : kAttributeStyle);
    // Must read afterEquals before it is cleared. In a=b the first word is an attribute name and
    // sets afterWord; the second is a value and does not.
    state_.afterWord = !state_.afterEquals;
    state_.afterEquals = false;
  }

  void rawText() {
    // An index outside the table falls back to the empty entry, which returns to Text at once.
    const std::u16string_view end = kRawEndTags[state_.rawEnd < std::size(kRawEndTags) ? state_.rawEnd : 0];
    if (end.empty()) {
      state_.context = MarkupContext::Text;
      return;
    }
    for (std::size_t p = line_.find(u"</", pos_); p != std::u16string_view::npos;
         p = line_.find(u"</", p + 2)) {
      if (equalsIgnoreCase(line_.substr(p, end.size()), end)) {
        // Stops in front of the end tag without consuming it, so that text() colours it as a
        // normal closing tag. In "a</b></SCRIPT>" the "</" at 1 does not match and the one at 5
        // does.
        pos_ = p;
        state_.rawEnd = 0;
        state_.context = MarkupContext::Text;
        return;
      }
    }
    pos_ = line_.size();
  }

  std::u16string_view line_;
  MarkupMode mode_;
  MarkupState& state_;
  std::vector<JsonSpan>& spans_;
  std::size_t pos_ = 0;
  // Where a tag name began on this line; a name carried over from the line before is not checked for a
  // raw-text element.
  std::size_t nameStart_ = std::u16string_view::npos;
};

}  // namespace

void colorizeMarkup(std::u16string_view line, MarkupMode mode, MarkupState& state,
                    std::vector<JsonSpan>& spans) {
  MarkupScanner(line, mode, state, spans).run();
}

}  // namespace qv
