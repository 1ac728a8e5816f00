#include "ai/redaction/StructuredSecrets.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "ai/redaction/DecodedText.h"
#include "ai/redaction/NameRunMarks.h"
#include "ai/redaction/SecretCues.h"
#include "ai/redaction/SecretNames.h"
#include "ai/redaction/StructuredSecretMatcher.h"
#include "core/text/find/CaseText.h"
#include "core/text/find/CharClass.h"
#include "core/text/find/UnitSearch.h"

namespace qv {

namespace {

constexpr std::size_t kNone = std::u16string_view::npos;
// How far after an attribute naming a secret its value attribute may stand.
constexpr std::size_t kMaxIndirectPairs = 4;
constexpr std::size_t kMaxPrivateLines = 10'000;

bool isBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == 0x3000 || c == 0x00A0;
}
bool isLineEnd(char16_t c) {
  return c == u'\n' || c == u'\r';
}
bool endsBareValue(char16_t c) {
  switch (c) {
    case u' ':
    case u'\t':
    case 0x3000:
    case 0x00A0:
    case u'\n':
    case u'\r':
    case u'"':
    case u'\'':
    case u',':
    case u';':
    case u'&':
    case u'}':
    case u']':
    case u'<':
    case u'>':
      return true;
    default:
      return false;
  }
}

// Words that name how a credential is sent, not the credential: "Authorization: Bearer <token>".
bool isSchemeWord(std::u16string_view word) {
  static constexpr std::u16string_view kSchemes[] = {
      u"bearer",    u"basic", u"digest", u"negotiate", u"ntlm", u"token",    u"apikey",          u"sharedkey",
      u"signature", u"hmac",  u"oauth",  u"jwt",       u"mac",  u"kerberos", u"aws4-hmac-sha256"};
  const std::u16string lower = toLowerAscii(word);
  return std::find(std::begin(kSchemes), std::end(kSchemes), lower) != std::end(kSchemes);
}

// Whether the name is one word of the list. A name of ASCII letters in one case, or capitalised, is
// that word in lower case, compared in place: the pairs of every line are asked, and most are such
// names. Any other name is split into its words.
template <std::size_t N>
bool isOneWordOf(std::u16string_view name, const std::u16string_view (&list)[N]) {
  constexpr std::size_t kLongest = 16;
  bool plain = !name.empty() && name.size() <= kLongest;
  bool lowerSeen = false;
  bool upperSeen = false;
  char16_t lower[kLongest];
  for (std::size_t i = 0; plain && i < name.size(); ++i) {
    const char16_t c = name[i];
    plain = isAsciiLetter(c);
    if (i > 0) (c >= u'a' ? lowerSeen : upperSeen) = true;
    lower[i] = lowerAsciiUnit(c);
  }
  // "nAME" and "NaMe" split into words; "name", "Name" and "NAME" do not.
  if (plain && !(lowerSeen && upperSeen) && !(upperSeen && name[0] >= u'a')) {
    const std::u16string_view word(lower, name.size());
    return std::find(std::begin(list), std::end(list), word) != std::end(list);
  }
  const std::vector<std::u16string> words = nameWords(name);
  return words.size() == 1 && std::find(std::begin(list), std::end(list), words[0]) != std::end(list);
}

// Names of an attribute that names the secret another attribute holds (<add key="DbPassword" value=..>).
constexpr std::u16string_view kNamingWords[] = {u"name",      u"key",   u"id",      u"property", u"param",
                                                u"parameter", u"field", u"setting", u"variable", u"var",
                                                u"attribute", u"attr",  u"option"};
constexpr std::u16string_view kHoldingWords[] = {u"value", u"val", u"data", u"content", u"text", u"default"};

struct Pair {
  std::size_t nameBegin = 0;
  std::u16string_view name;  // without leading dashes
  std::size_t valueBegin = 0;
  std::size_t valueEnd = 0;
};

// A program whose option takes a password in a form of its own.
struct ProgramOption {
  std::u16string_view option;
  bool attached = false;  // "-pSECRET"
  bool separate = false;  // "-p SECRET"
  char16_t after = 0;     // the secret follows this character of the value ("user:pass", "user%pass")
};
struct Program {
  std::u16string_view names;  // ' '-separated
  ProgramOption options[3];
};
constexpr Program kPrograms[] = {
    {u"mysql mysqldump mysqladmin mysqlimport mysqlcheck mysqlshow mysqlpump mysqlsh mariadb mariadb-dump "
     u"mariadb-admin",
     {{u"-p", true, false, 0}}},
    {u"sshpass", {{u"-p", true, true, 0}}},
    {u"redis-cli", {{u"-a", false, true, 0}}},
    {u"mongo mongosh mongodump mongorestore mongoexport mongoimport mongostat mongotop",
     {{u"-p", true, true, 0}}},
    {u"sqlcmd bcp osql isql", {{u"-P", true, true, 0}}},
    {u"ldapsearch ldapadd ldapmodify ldapdelete ldappasswd ldapwhoami ldapcompare ldapmodrdn ldapexop",
     {{u"-w", false, true, 0}}},
    {u"rdesktop", {{u"-p", true, true, 0}}},
    {u"xfreerdp wlfreerdp sdl-freerdp", {{u"/p:", true, false, 0}}},
    {u"curl",
     {{u"-u", true, true, u':'}, {u"--user", false, true, u':'}, {u"--proxy-user", false, true, u':'}}},
    {u"smbclient rpcclient smbcacls winexe", {{u"-U", true, true, u'%'}, {u"--user", false, true, u'%'}}},
    {u"zip unzip zipcloak", {{u"-P", false, true, 0}}},
    {u"7z 7za 7zr", {{u"-p", true, false, 0}}},
    {u"docker podman nerdctl buildah skopeo helm", {{u"-p", true, true, 0}}},
    {u"useradd usermod", {{u"-p", false, true, 0}}},
};

// The programs by each of their names, sorted for a lookup per word of a line.
const Program* programNamed(std::u16string_view name) {
  static const std::vector<std::pair<std::u16string_view, const Program*>> byName = [] {
    std::vector<std::pair<std::u16string_view, const Program*>> list;
    for (const Program& program : kPrograms) {
      std::u16string_view names = program.names;
      while (!names.empty()) {
        const std::size_t space = names.find(u' ');
        list.emplace_back(names.substr(0, space), &program);
        if (space == kNone) break;
        names.remove_prefix(space + 1);
      }
    }
    std::sort(list.begin(), list.end());
    return list;
  }();
  // The first two units of every name: most words of a command line start as none does, and are turned
  // away without the search (a unit outside ASCII starts none).
  static const std::array<std::uint64_t, 128 * 128 / 64> firstPairs = [] {
    std::array<std::uint64_t, 128 * 128 / 64> pairs{};
    for (const auto& entry : byName) {
      const std::size_t pair = entry.first[0] * 128u + entry.first[1];
      pairs[pair / 64] |= std::uint64_t{1} << (pair % 64);
    }
    return pairs;
  }();
  if (name.size() < 2 || name[0] >= 128 || name[1] >= 128) return nullptr;
  if (const std::size_t pair = name[0] * 128u + name[1]; ((firstPairs[pair / 64] >> (pair % 64)) & 1u) == 0)
    return nullptr;
  const auto found =
      std::lower_bound(byName.begin(), byName.end(), name,
                       [](const auto& entry, std::u16string_view key) { return entry.first < key; });
  return found != byName.end() && found->first == name ? found->second : nullptr;
}

// The cues of every text scanned: the secret names' pieces and the table's program names.
const SecretCueFinder& cueFinder() {
  static const SecretCueFinder finder = [] {
    std::vector<std::u16string_view> names{u"net"};
    for (const Program& program : kPrograms) {
      std::u16string_view list = program.names;
      while (!list.empty()) {
        const std::size_t space = list.find(u' ');
        names.push_back(list.substr(0, space));
        if (space == kNone) break;
        list.remove_prefix(space + 1);
      }
    }
    return SecretCueFinder(names);
  }();
  return finder;
}

struct Token {
  std::size_t begin = 0;
  std::size_t end = 0;
};

class Scanner {
 public:
  explicit Scanner(std::u16string_view text) : text_(text) {}

  // Only the readings the text's cues allow: a text that holds no secret name is not read for pairs.
  std::vector<StructuredSecret> run() {
    const SecretCues cues = cueFinder().find(text_);
    if (cues.names) {
      scanPairs();
      scanIndirectPairs();
      scanLabelPairs();
      scanElements();
    }
    if (cues.commands) scanCommandLines();
    if (cues.privateLines) scanPrivateLines();
    return std::move(found_);
  }
  bool opensBlock() const { return opensBlock_; }

 private:
  std::u16string_view text_;
  std::vector<StructuredSecret> found_;
  std::vector<Pair> pairs_;
  std::vector<Token> tokens_;  // the words of the command line being read
  bool opensBlock_ = false;

  std::size_t size() const { return text_.size(); }
  std::size_t lineEndFrom(std::size_t at) const {
    while (at < size() && !isLineEnd(text_[at])) ++at;
    return at;
  }
  std::size_t lineStartOf(std::size_t at) const {
    while (at > 0 && !isLineEnd(text_[at - 1])) --at;
    return at;
  }
  std::size_t nextLineStart(std::size_t lineEnd) const {
    if (lineEnd < size() && text_[lineEnd] == u'\r') ++lineEnd;
    if (lineEnd < size() && text_[lineEnd] == u'\n') ++lineEnd;
    return lineEnd;
  }
  std::size_t skipBlanks(std::size_t at) const {
    while (at < size() && isBlank(text_[at])) ++at;
    return at;
  }
  void add(std::size_t begin, std::size_t end) {
    if (end > begin) found_.push_back({begin, end, end >= size()});
  }

  // The value that starts at `at`: a quoted text's body (to the line's end when unclosed), else a bare
  // word.
  Token valueAt(std::size_t at) const {
    if (at >= size()) return {at, at};
    const char16_t c = text_[at];
    // The line's end is looked for only for a quoted value: a bare one ends before it.
    if (c == u'\\' && at + 1 < size() && text_[at + 1] == u'"') {
      const std::size_t lineEnd = lineEndFrom(at);
      const std::size_t close = text_.substr(0, lineEnd).find(u"\\\"", at + 2);
      return {at + 2, close == kNone ? lineEnd : close};
    }
    if (c == u'"' || c == u'\'') {
      std::size_t close = at + 1;
      while (close < size() && !isLineEnd(text_[close]) && text_[close] != c) {
        // An escaped unit inside double quotes, unless the escape closes the line.
        if (text_[close] == u'\\' && c == u'"' && close + 1 < size() && !isLineEnd(text_[close + 1])) ++close;
        ++close;
      }
      return {at + 1, close};
    }
    std::size_t end = at;
    while (end < size() && !endsBareValue(text_[end])) ++end;
    return {at, end};
  }

  // The value after a separator, past a credential's scheme word.
  Token valueAfterScheme(std::size_t at) const {
    Token value = valueAt(at);
    if (value.end < size() && isBlank(text_[value.end]) &&
        isSchemeWord(text_.substr(value.begin, value.end - value.begin))) {
      const std::size_t next = skipBlanks(value.end);
      if (next < size() && !isLineEnd(text_[next])) return valueAt(next);
    }
    return value;
  }

  // Every name of the text that a separator may follow, each run of name units whole, read for the pair
  // it may start; the other runs pair nothing (see NameRunMarks).
  void scanPairs() {
    thread_local NameRunMarks marks;
    markNameRuns(text_, marks);
    for (std::size_t word = 0; word < marks.pairEnds.size(); ++word) {
      for (std::uint64_t ends = marks.pairEnds[word]; ends != 0; ends &= ends - 1) {
        const std::size_t end = word * 64 + static_cast<std::size_t>(std::countr_zero(ends));
        pairAfterName(nameRunStart(marks, end), end);
      }
    }
  }

  void pairAfterName(std::size_t nameBegin, std::size_t nameEnd) {
    std::size_t coreBegin = nameBegin;
    while (coreBegin < nameEnd && text_[coreBegin] == u'-') ++coreBegin;
    const std::size_t dashes = coreBegin - nameBegin;
    if (coreBegin == nameEnd) return;
    // A closing tag or an element's name is read as an element.
    if (nameBegin > 0 && (text_[nameBegin - 1] == u'<' || text_[nameBegin - 1] == u'/')) return;
    const std::u16string_view name = text_.substr(coreBegin, nameEnd - coreBegin);
    std::size_t p = nameEnd;
    if (p < size() && (text_[p] == u'"' || text_[p] == u'\'')) {
      ++p;
    } else if (p + 1 < size() && text_[p] == u'\\' && text_[p + 1] == u'"') {
      p += 2;
    }
    std::size_t q = p;
    std::size_t blanks = 0;
    bool tab = false;
    while (q < size() && isBlank(text_[q])) {
      tab = tab || text_[q] == u'\t';
      ++blanks;
      ++q;
    }
    bool separated = false;
    bool colonLike = false;  // ':', ':=' or '=>': a field of a header, YAML or a sentence
    if (q < size()) {
      const char16_t c = text_[q];
      const char16_t next = q + 1 < size() ? text_[q + 1] : u'\0';
      if ((c == u'=' && next == u'>') || (c == u':' && next == u'=')) {
        q += 2;
        separated = true;
        colonLike = true;
      } else if (c == u'=' || c == 0xFF1D || c == 0xFF1A) {
        colonLike = c == 0xFF1A;
        while (q < size() && (text_[q] == u'=' || text_[q] == 0xFF1D || text_[q] == 0xFF1A)) ++q;
        separated = true;
      } else if (c == u':' && next != u':' && !(next == u'/' && q + 2 < size() && text_[q + 2] == u'/')) {
        ++q;
        separated = true;
        colonLike = true;
      }
    }
    if (!separated) {
      if (q >= size() || isLineEnd(text_[q]) || blanks == 0) return;
      // "--password X": an option's value after one blank; a tab or a run of blanks otherwise, with a
      // registry dump's value type between ("DefaultPassword    REG_SZ    value"). The name is judged
      // last: most words of a line are followed by one blank.
      if (dashes == 0 && !tab && blanks < 2) return;
      if (!isSecretName(name)) return;
      if (dashes == 0 && text_.substr(q).starts_with(u"REG_")) {
        while (q < size() && !isBlank(text_[q]) && !isLineEnd(text_[q])) ++q;
        q = skipBlanks(q);
      }
      if (q < size() && text_[q] == u'-' && dashes > 0) return;  // the next option, no value
      Token value = valueAt(q);
      // An option's value is one word of the command line; a tabbed or registry value is the field.
      if (dashes == 0) value = typedValue(name, q, value);
      addUnlessBenign(name, value);
      return;
    }
    const bool secret = isSecretName(name);
    // "password=two words" is a pair and a word; "password = two words" and "password: two words" a field.
    const bool field = colonLike || blanks > 0 || (q < size() && isBlank(text_[q]));
    q = skipBlanks(q);
    if (q >= size() || isLineEnd(text_[q])) {
      if (!secret) {
        pairs_.push_back({nameBegin, name, q, q});
        return;
      }
      // The value opens the next line.
      const std::size_t next = skipBlanks(nextLineStart(lineEndFrom(q)));
      if (next > q && next < size() && !isLineEnd(text_[next]))
        addUnlessBenign(name, typedValue(name, next, valueAt(next)));
      return;
    }
    if (secret && blockIndicatorAt(q)) {
      blockLinesAfter(nameBegin, q);
      return;
    }
    Token value = secret ? valueAfterScheme(q) : valueAt(q);
    if (secret && field) value = typedValue(name, value.begin, value);
    pairs_.push_back({nameBegin, name, value.begin, value.end});
    if (secret) addUnlessBenign(name, value);
  }

  // A password or passphrase may hold blanks ("correct horse battery"): a bare value under such a name
  // runs on over blanks to its field's end (the line's end, a unit that ends a bare value, the next
  // pair's name). Tokens and keys are one word; a quoted value ends at its quote.
  Token typedValue(std::u16string_view name, std::size_t at, Token value) const {
    if (at >= size() || at != value.begin || !isTypedSecretName(name)) return value;
    // A tab ends the field, as in a tab-separated record.
    const auto inField = [this](std::size_t p) {
      return p < size() && isBlank(text_[p]) && text_[p] != u'\t';
    };
    while (inField(value.end)) {
      std::size_t word = value.end;
      while (inField(word)) ++word;
      if (word >= size() || endsBareValue(text_[word]) || pairStartsAt(word)) break;
      value.end = valueAt(word).end;
    }
    return value;
  }

  // A name followed by a separator: the next pair of the line, where a value with blanks ends.
  bool pairStartsAt(std::size_t at) const {
    std::size_t p = at;
    while (p < size() && isNameUnit(text_[p])) ++p;
    if (p == at) return false;
    if (p < size() && (text_[p] == u'"' || text_[p] == u'\'')) ++p;
    p = skipBlanks(p);
    if (p >= size()) return false;
    const char16_t c = text_[p];
    const char16_t next = p + 1 < size() ? text_[p + 1] : u'\0';
    return c == u'=' || c == 0xFF1D || c == 0xFF1A || (c == u':' && next != u':' && next != u'/');
  }

  void addUnlessBenign(std::u16string_view name, Token value) {
    if (value.end <= value.begin) return;
    if (isBenignSecretValue(name, text_.substr(value.begin, value.end - value.begin))) return;
    add(value.begin, value.end);
  }

  // "|" or ">" with its chomping and indentation marks, alone to the line's end.
  bool blockIndicatorAt(std::size_t at) const {
    if (text_[at] != u'|' && text_[at] != u'>') return false;
    std::size_t p = at + 1;
    while (p < size() && (text_[p] == u'-' || text_[p] == u'+' || isAsciiDigit(text_[p]))) ++p;
    p = skipBlanks(p);
    return p >= size() || isLineEnd(text_[p]);
  }

  void blockLinesAfter(std::size_t nameBegin, std::size_t indicator) {
    const std::size_t indent = lineIndent(text_.substr(lineStartOf(nameBegin)));
    std::size_t line = nextLineStart(lineEndFrom(indicator));
    if (line >= size()) opensBlock_ = true;
    while (line < size()) {
      const std::size_t end = lineEndFrom(line);
      const std::size_t content = skipBlanks(line);
      if (content < end) {
        if (content - line <= indent) break;
        add(content, end);
      }
      if (end >= size()) {
        opensBlock_ = true;  // the block may go on past the text
        break;
      }
      line = nextLineStart(end);
    }
  }

  // name="password" value="..." and the like; without a value attribute, the element's text.
  void scanIndirectPairs() {
    for (std::size_t k = 0; k < pairs_.size(); ++k) {
      const Pair& naming = pairs_[k];
      // The naming words are short: longer names are turned away before they are split.
      if (naming.valueEnd <= naming.valueBegin || naming.name.size() > 10 ||
          !isOneWordOf(naming.name, kNamingWords))
        continue;
      if (!isSecretName(text_.substr(naming.valueBegin, naming.valueEnd - naming.valueBegin))) continue;
      bool held = false;
      for (std::size_t m = k + 1; m < pairs_.size() && m <= k + kMaxIndirectPairs; ++m) {
        if (isOneWordOf(pairs_[m].name, kHoldingWords)) {
          add(pairs_[m].valueBegin, pairs_[m].valueEnd);
          held = true;
          break;
        }
      }
      if (!held) elementTextAfter(naming.valueEnd);
    }
  }

  // The text of the element whose start tag holds `inTag`: up to the next tag, or a CDATA section's body.
  void elementTextAfter(std::size_t inTag) {
    const std::size_t open = text_.substr(0, inTag).rfind(u'<');
    const std::size_t lastClose = text_.substr(0, inTag).rfind(u'>');
    if (open == kNone || (lastClose != kNone && lastClose > open)) return;
    const std::size_t close = text_.find(u'>', inTag);
    if (close == kNone || text_[close - 1] == u'/') return;
    elementContent(close + 1);
  }

  void elementContent(std::size_t at) {
    constexpr std::u16string_view kCdata = u"<![CDATA[";
    const std::size_t content = skipBlanks(at);
    if (text_.substr(content).starts_with(kCdata)) {
      const std::size_t begin = content + kCdata.size();
      const std::size_t end = text_.find(u"]]>", begin);
      add(begin, end == kNone ? size() : end);
      return;
    }
    const std::size_t end = text_.find(u'<', at);
    const std::size_t stop = end == kNone ? size() : end;
    std::size_t last = stop;
    while (last > at && (isBlank(text_[last - 1]) || isLineEnd(text_[last - 1]))) --last;
    std::size_t first = at;
    while (first < last && (isBlank(text_[first]) || isLineEnd(text_[first]))) ++first;
    add(first, last);
  }

  // CEF's cs1Label=password cs1=... : the label names the secret, the pair of the label's stem holds it,
  // to the next pair (CEF values may hold blanks).
  void scanLabelPairs() {
    for (const Pair& label : pairs_) {
      if (label.valueEnd <= label.valueBegin || label.name.size() <= 5) continue;
      const std::u16string_view stem = label.name.substr(0, label.name.size() - 5);
      if (!equalsIgnoreCase(label.name.substr(stem.size()), u"Label")) continue;
      if (!isSecretName(text_.substr(label.valueBegin, label.valueEnd - label.valueBegin))) continue;
      for (const Pair& holder : pairs_) {
        if (!equalsIgnoreCase(holder.name, stem)) continue;
        add(holder.valueBegin, labelValueEnd(holder.valueBegin));
      }
    }
  }
  std::size_t labelValueEnd(std::size_t at) const {
    const std::size_t lineEnd = lineEndFrom(at);
    for (std::size_t p = at; p < lineEnd; ++p) {
      if (!isBlank(text_[p])) continue;
      std::size_t q = p + 1;
      while (q < lineEnd && isNameUnit(text_[q])) ++q;
      if (q > p + 1 && q < lineEnd && text_[q] == u'=') return p;
    }
    return lineEnd;
  }

  void scanElements() {
    // Found eight units at a time: the standard search goes unit by unit, over every text with a cue.
    constexpr std::array<char16_t, 1> kOpen = {u'<'};
    for (std::size_t open = firstOfUnits(text_, 0, kOpen); open < size();
         open = firstOfUnits(text_, open + 1, kOpen)) {
      std::size_t p = open + 1;
      while (p < size() && (isNameUnit(text_[p]) || text_[p] == u':')) ++p;
      if (p == open + 1) continue;
      std::u16string_view tag = text_.substr(open + 1, p - open - 1);
      if (const std::size_t colon = tag.rfind(u':'); colon != kNone) tag.remove_prefix(colon + 1);
      if (!isSecretName(tag)) continue;
      const std::size_t close = text_.find(u'>', p);
      if (close == kNone) {
        continue;
      }
      if (text_[close - 1] == u'/') continue;
      elementContent(close + 1);
    }
  }

  void tokensOfLine(std::size_t begin, std::size_t end, std::vector<Token>& tokens) const {
    tokens.clear();
    for (std::size_t p = begin; p < end;) {
      p = skipBlanks(p);
      if (p >= end) break;
      std::size_t q = p;
      while (q < end && !isBlank(text_[q])) ++q;
      tokens.push_back({p, q});
      p = q;
    }
  }

  void scanCommandLines() {
    for (std::size_t line = 0; line < size();) {
      const std::size_t end = lineEndFrom(line);
      tokensOfLine(line, end, tokens_);
      for (std::size_t t = 0; t < tokens_.size(); ++t) commandAt(tokens_, t);
      if (end >= size()) break;
      line = nextLineStart(end);
    }
  }

  std::u16string_view tokenText(const Token& token) const {
    return text_.substr(token.begin, token.end - token.begin);
  }

  void commandAt(const std::vector<Token>& tokens, std::size_t t) {
    std::u16string_view word = tokenText(tokens[t]);
    for (std::size_t i = word.size(); i > 0; --i) {
      if (word[i - 1] == u'/' || word[i - 1] == u'\\') {
        word.remove_prefix(i);
        break;
      }
    }
    // Program names are short: a longer word is no program of the table, and is never copied.
    constexpr std::size_t kMaxProgramName = 20;
    if (word.empty() || word.size() > kMaxProgramName) return;
    char16_t lower[kMaxProgramName];
    for (std::size_t i = 0; i < word.size(); ++i) lower[i] = lowerAsciiUnit(word[i]);
    std::u16string_view program(lower, word.size());
    if (program.ends_with(u".exe")) program.remove_suffix(4);
    if (program == u"net" || program == u"net1") {
      netCommand(tokens, t);
      return;
    }
    const Program* known = programNamed(program);
    if (known == nullptr) return;
    for (std::size_t a = t + 1; a < tokens.size(); ++a) {
      const std::u16string_view arg = tokenText(tokens[a]);
      if (arg == u";" || arg == u"|" || arg == u"&&" || arg == u"||") return;
      for (const ProgramOption& option : known->options) {
        if (option.option.empty()) break;
        Token value{};
        if (option.separate && arg == option.option && a + 1 < tokens.size()) {
          value = tokens[a + 1];
        } else if (option.attached && arg.size() > option.option.size() && arg.starts_with(option.option)) {
          value = {tokens[a].begin + option.option.size(), tokens[a].end};
          if (text_[value.begin] == u'=') ++value.begin;
        } else if (!option.attached && arg.size() > option.option.size() + 1 &&
                   arg.starts_with(option.option) && arg[option.option.size()] == u'=') {
          value = {tokens[a].begin + option.option.size() + 1, tokens[a].end};
        } else {
          continue;
        }
        addOptionValue(value, option.after);
      }
      if (arg.ends_with(u';')) return;
    }
  }

  void addOptionValue(Token value, char16_t after) {
    if (value.end > value.begin && (text_[value.begin] == u'"' || text_[value.begin] == u'\'')) {
      ++value.begin;
      if (value.end > value.begin && (text_[value.end - 1] == u'"' || text_[value.end - 1] == u'\''))
        --value.end;
    }
    if (after != 0) {
      const std::size_t mark = text_.substr(0, value.end).find(after, value.begin);
      if (mark == kNone) return;  // the program asks for the password
      value.begin = mark + 1;
    }
    add(value.begin, value.end);
  }

  // net user NAME PASS [/add], net use DEVICE \\host\share PASS [/user:NAME]
  void netCommand(const std::vector<Token>& tokens, std::size_t t) {
    if (t + 2 >= tokens.size()) return;
    const std::u16string verb = toLowerAscii(tokenText(tokens[t + 1]));
    std::size_t at = 0;
    if (verb == u"user") {
      at = t + 3;
    } else if (verb == u"use") {
      for (std::size_t s = t + 2; s < tokens.size(); ++s)
        if (tokenText(tokens[s]).starts_with(u"\\\\")) {
          at = s + 1;
          break;
        }
    }
    if (at == 0 || at >= tokens.size()) return;
    const std::u16string_view pass = tokenText(tokens[at]);
    if (pass.starts_with(u'/') || pass == u"*") return;
    add(tokens[at].begin, tokens[at].end);
  }

  // A PuTTY key file: its private lines after "Private-Lines: N", and its MAC or hash.
  void scanPrivateLines() {
    constexpr std::u16string_view kLines = u"Private-Lines:";
    for (std::size_t at = text_.find(kLines); at != kNone; at = text_.find(kLines, at + 1)) {
      std::size_t p = skipBlanks(at + kLines.size());
      std::size_t count = 0;
      while (p < size() && isAsciiDigit(text_[p]) && count <= kMaxPrivateLines)
        count = count * 10 + static_cast<std::size_t>(text_[p++] - u'0');
      std::size_t line = nextLineStart(lineEndFrom(p));
      for (std::size_t n = 0; n < count && line < size(); ++n) {
        const std::size_t end = lineEndFrom(line);
        if (text_.substr(line).starts_with(u"Private-")) break;
        add(skipBlanks(line), end);
        line = nextLineStart(end);
      }
    }
    for (std::u16string_view mark :
         {std::u16string_view(u"Private-MAC:"), std::u16string_view(u"Private-Hash:")}) {
      for (std::size_t at = text_.find(mark); at != kNone; at = text_.find(mark, at + 1)) {
        const std::size_t begin = skipBlanks(at + mark.size());
        add(begin, lineEndFrom(begin));
      }
    }
  }
};

}  // namespace

bool mayHoldStructuredSecret(std::u16string_view text) {
  const SecretCues cues = cueFinder().find(text);
  return cues.names || cues.commands || cues.privateLines;
}

std::size_t lineIndent(std::u16string_view line) {
  std::size_t n = 0;
  while (n < line.size() && isBlank(line[n])) ++n;
  return n;
}

void sortAndMergeSecrets(std::vector<StructuredSecret>& spans) {
  std::sort(spans.begin(), spans.end(),
            [](const StructuredSecret& a, const StructuredSecret& b) { return a.begin < b.begin; });
  std::vector<StructuredSecret> merged;
  for (const StructuredSecret& span : spans) {
    if (!merged.empty() && span.begin < merged.back().end) {
      merged.back().end = std::max(merged.back().end, span.end);
      merged.back().reachesEnd = merged.back().reachesEnd || span.reachesEnd;
    } else {
      merged.push_back(span);
    }
  }
  spans = std::move(merged);
}

StructuredScan findStructuredSecrets(std::u16string_view text) {
  StructuredScan scan;
  Scanner scanner(text);
  scan.spans = scanner.run();
  scan.opensBlock = scanner.opensBlock();
  const DecodedText decoded = decodeEscapes(text);
  if (decoded.changed()) {
    for (const StructuredSecret& span : Scanner(decoded.text).run()) {
      const std::size_t begin = decoded.toTextBegin(span.begin);
      const std::size_t end = decoded.toTextEnd(span.end);
      if (end > begin) scan.spans.push_back({begin, end, span.reachesEnd || end >= text.size()});
    }
  }
  sortAndMergeSecrets(scan.spans);
  return scan;
}

std::optional<SecretLinesOpened> secretLinesOpenedBy(std::u16string_view line,
                                                     const StructuredSecretMatcher* scanned) {
  constexpr std::u16string_view kLines = u"Private-Lines:";
  if (const std::size_t at = firstOfText(line, 0, kLines); at != kNone) {
    std::size_t p = at + kLines.size();
    while (p < line.size() && isBlank(line[p])) ++p;
    std::size_t count = 0;
    while (p < line.size() && isAsciiDigit(line[p]) && count <= kMaxPrivateLines)
      count = count * 10 + static_cast<std::size_t>(line[p++] - u'0');
    if (count > 0) return SecretLinesOpened{std::nullopt, std::min(count, kMaxPrivateLines)};
  }
  // A block scalar's indicator ends its line: a line ending otherwise is not read for pairs.
  std::size_t end = line.size();
  while (end > 0 && (isBlank(line[end - 1]) || isLineEnd(line[end - 1]))) --end;
  while (end > 0 && (line[end - 1] == u'-' || line[end - 1] == u'+' || isAsciiDigit(line[end - 1]))) --end;
  if (end == 0 || (line[end - 1] != u'|' && line[end - 1] != u'>')) return std::nullopt;
  std::optional<bool> opensBlock = scanned ? scanned->opensBlockOf(line) : std::nullopt;
  if (!opensBlock) {
    Scanner scanner(line);
    scanner.run();
    opensBlock = scanner.opensBlock();
  }
  if (*opensBlock) return SecretLinesOpened{lineIndent(line), 0};
  return std::nullopt;
}

}  // namespace qv
