#include "formats/colouring/MarkupLineColouring.h"

#include <algorithm>

#include "core/text/CaseText.h"
#include "core/text/CharClass.h"

namespace qv {

namespace {

constexpr JsonSpanKind kElementSpan = JsonSpanKind::Key;
constexpr JsonSpanKind kValueSpan = JsonSpanKind::String;
constexpr JsonSpanKind kAttributeSpan = JsonSpanKind::Keyword;
constexpr JsonSpanKind kTagSpan = JsonSpanKind::Punctuation;
constexpr JsonSpanKind kDeclarationSpan = JsonSpanKind::Other;
constexpr auto kCommentSpan = static_cast<JsonSpanKind>(12);

constexpr std::uint8_t kNoRawElement = 0;
constexpr std::u16string_view kRawElements[] = {u"", u"script", u"style"};

bool isNameStart(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u':' || c > 0x7F;
}

bool isNameChar(char16_t c) {
  return isNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
}

class LineColourer {
 public:
  LineColourer(std::u16string_view line, MarkupMode mode, MarkupState& state, std::vector<JsonSpan>& spans)
      : line_(line), mode_(mode), state_(state), spans_(spans) {}

  void run() {
    while (pos_ < line_.size()) {
      switch (state_.context) {
        case MarkupContext::Comment:
          closeRun(u"-->", kCommentSpan);
          break;
        case MarkupContext::CData:
          closeRun(u"]]>", kDeclarationSpan);
          break;
        case MarkupContext::Declaration:
          closeRun(u">", kDeclarationSpan);
          break;
        case MarkupContext::Value:
          closeRun(std::u16string_view(&state_.quote, 1), kValueSpan, MarkupContext::Tag);
          break;
        case MarkupContext::Tag:
          tagPart();
          break;
        case MarkupContext::RawText:
          rawText();
          break;
        case MarkupContext::Text:
          text();
          break;
      }
    }
  }

 private:
  void add(std::size_t begin, std::size_t end, JsonSpanKind kind) {
    if (end > begin)
      spans_.push_back({static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end), kind});
  }

  // Colours up to and including `close`, or to the end of the line when it does not close here.
  // `searchFrom` skips the opening marks of a run that starts on this line.
  void closeRun(std::u16string_view close, JsonSpanKind kind, MarkupContext after = MarkupContext::Text,
                std::size_t searchFrom = 0) {
    std::size_t found = line_.find(close, std::max(pos_, searchFrom));
    std::size_t end = found == std::u16string_view::npos ? line_.size() : found + close.size();
    add(pos_, end, kind);
    pos_ = end;
    if (found != std::u16string_view::npos) state_.context = after;
  }

  std::size_t nameEnd(std::size_t from) const {
    while (from < line_.size() && isNameChar(line_[from])) ++from;
    return from;
  }

  void tagPart() {
    while (pos_ < line_.size() && isJsonSpace(line_[pos_])) ++pos_;
    if (pos_ >= line_.size()) return;
    char16_t c = line_[pos_];
    if (c == u'>') {
      add(pos_, pos_ + 1, kTagSpan);
      ++pos_;
      state_.context = state_.rawElement != kNoRawElement ? MarkupContext::RawText : MarkupContext::Text;
    } else if (c == u'/' && pos_ + 1 < line_.size() && line_[pos_ + 1] == u'>') {
      add(pos_, pos_ + 2, kTagSpan);
      pos_ += 2;
      state_.rawElement = kNoRawElement;
      state_.context = MarkupContext::Text;
    } else if (c == u'"' || c == u'\'') {
      state_.quote = c;
      state_.context = MarkupContext::Value;
      closeRun(std::u16string_view(&state_.quote, 1), kValueSpan, MarkupContext::Tag, pos_ + 1);
    } else if (c == u'=' || c == u'/') {
      add(pos_, pos_ + 1, kTagSpan);
      ++pos_;
    } else if (isNameChar(c)) {
      std::size_t end = nameEnd(pos_);
      add(pos_, end, kAttributeSpan);
      pos_ = end;
    } else if (c == u'<') {
      // A tag that never closed: the markup goes on as text.
      state_.rawElement = kNoRawElement;
      state_.context = MarkupContext::Text;
    } else {
      ++pos_;  // an unquoted value's other characters stay uncoloured
    }
  }

  void rawText() {
    std::u16string_view element = kRawElements[state_.rawElement];
    for (std::size_t p = line_.find(u"</", pos_); p != std::u16string_view::npos;
         p = line_.find(u"</", p + 2)) {
      std::u16string_view name = line_.substr(p + 2, element.size());
      if (equalsIgnoreCase(name, element)) {
        pos_ = p;
        state_.rawElement = kNoRawElement;
        state_.context = MarkupContext::Text;
        return;
      }
    }
    pos_ = line_.size();
  }

  void text() {
    std::size_t open = line_.find(u'<', pos_);
    if (open == std::u16string_view::npos) {
      pos_ = line_.size();
      return;
    }
    std::u16string_view rest = line_.substr(open);
    pos_ = open;
    if (rest.starts_with(u"<!--")) {
      state_.context = MarkupContext::Comment;
      closeRun(u"-->", kCommentSpan, MarkupContext::Text, open + 4);
      return;
    }
    if (rest.starts_with(u"<![CDATA[")) {
      state_.context = MarkupContext::CData;
      return;
    }
    if (rest.starts_with(u"<!") || rest.starts_with(u"<?")) {
      state_.context = MarkupContext::Declaration;
      return;
    }
    bool closing = rest.starts_with(u"</");
    std::size_t nameBegin = open + (closing ? 2 : 1);
    if (nameBegin >= line_.size() || !isNameStart(line_[nameBegin])) {
      pos_ = open + 1;
      return;
    }
    add(open, nameBegin, kTagSpan);
    std::size_t end = nameEnd(nameBegin);
    add(nameBegin, end, kElementSpan);
    pos_ = end;
    state_.context = MarkupContext::Tag;
    state_.rawElement = kNoRawElement;
    if (mode_ == MarkupMode::Html && !closing) {
      std::u16string_view name = line_.substr(nameBegin, end - nameBegin);
      for (std::uint8_t i = 1; i < std::size(kRawElements); ++i)
        if (equalsIgnoreCase(name, kRawElements[i])) state_.rawElement = i;
    }
  }

  std::u16string_view line_;
  MarkupMode mode_;
  MarkupState& state_;
  std::vector<JsonSpan>& spans_;
  std::size_t pos_ = 0;
};

}  // namespace

void highlightMarkupLine(std::u16string_view line, MarkupMode mode, MarkupState& state,
                         std::vector<JsonSpan>& spans) {
  LineColourer(line, mode, state, spans).run();
}

}  // namespace qv
