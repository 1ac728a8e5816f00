// Plants a secret under a secret name in a structure the input picks (a pair form, a JSON, YAML or XML
// member, an attribute pair, a CEF label, a command-line option), spells the name as the input says
// (letter case, a full-width letter, a zero-width character inside), encodes the planted text (URL, HTML
// entities, JSON string escapes) and may put the value on the line after its name. Every string derived
// from the record (the whole text, each line, each cut of it) is masked for an AI client and redacted as
// evidence line by line: no six characters of the secret in a row may be left in any of them.

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "ai/protection/AiCallSecrets.h"
#include "ai/protection/AiRedaction.h"
#include "ai/redaction/RedactionSet.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
  std::u16string text(std::u16string_view alphabet, std::size_t least, std::size_t spread) {
    const std::size_t n = least + next() % (spread + 1);
    std::u16string out;
    for (std::size_t i = 0; i < n; ++i) out.push_back(alphabet[next() % alphabet.size()]);
    return out;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

constexpr std::u16string_view kValueLetters = u"QWXZJ0123456789";
constexpr std::u16string_view kWords = u"abcdefghiklmnoprstuvy .,()[]#";
constexpr std::u16string_view kNames[] = {u"password",
                                          u"passwd",
                                          u"secret",
                                          u"api_key",
                                          u"apiKey",
                                          u"client_secret",
                                          u"auth_token",
                                          u"DbPassword",
                                          u"private_key_id",
                                          u"SECRET_KEY_BASE",
                                          u"pass",
                                          u"pin",
                                          u"otp",
                                          u"credentials",
                                          u"x-api-key",
                                          u"password_confirmation"};

std::u16string spelled(std::u16string name, std::uint8_t how) {
  if (how & 1) {
    for (char16_t& c : name)
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  }
  if ((how & 2) && !name.empty() && name[0] >= u'a' && name[0] <= u'z')
    name[0] = static_cast<char16_t>(name[0] - u'a' + 0xFF41);  // its full-width form
  if ((how & 4) && name.size() > 2) name.insert(2, 1, u'\u200B');
  return name;
}

// The structure around name and value; `split` puts the value on the next line where the form allows.
std::u16string planted(int form, const std::u16string& name, const std::u16string& value, bool split) {
  const std::u16string gap = split ? u"\n    " : u"";
  switch (form) {
    case 0:
      return name + u"=" + gap + value;
    case 1:
      return name + u": " + gap + value;
    case 2:
      return split ? name + u": |\n    " + value + u"\nnext: 1" : name + u" => \"" + value + u"\"";
    case 3:
      return name + u" := " + value;
    case 4:
      return name + u"\t" + value;
    case 5:
      return u"{\"" + name + u"\":" + gap + u"\"" + value + u"\"}";
    case 6:
      return u"<" + name + u">" + value + u"</" + name + u">";
    case 7:
      return u"<add key=\"" + name + u"\" value=\"" + value + u"\"/>";
    case 8:
      return u"<Data Name=\"" + name + u"\">" + value + u"</Data>";
    case 9:
      return u"cs2Label=" + name + u" cs2=" + value + u" act=ok";
    case 10:
      return u"tool --" + name + u" " + value + u" -v";
    default:
      return u"tool --" + name + u"=" + value;
  }
}
constexpr int kForms = 12;

std::u16string encoded(const std::u16string& text, int how) {
  std::u16string out;
  for (const char16_t c : text) {
    switch (how) {
      case 1:  // URL
        if (c < 0x80 && !(c >= u'0' && c <= u'9') && !(c >= u'A' && c <= u'Z') && !(c >= u'a' && c <= u'z')) {
          constexpr char16_t kHex[] = u"0123456789ABCDEF";
          out += u'%';
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += c;
        }
        break;
      case 2:  // HTML
        if (c == u'"')
          out += u"&quot;";
        else if (c == u'<')
          out += u"&lt;";
        else if (c == u'>')
          out += u"&gt;";
        else if (c == u'&')
          out += u"&amp;";
        else
          out += c;
        break;
      case 3:  // inside a JSON string
        if (c == u'"')
          out += u"\\\"";
        else if (c == u'\n')
          out += u"\\n";
        else if (c == u'\t')
          out += u"\\t";
        else
          out += c;
        break;
      default:
        out += c;
    }
  }
  return how == 3 ? u"{\"msg\":\"" + out + u"\"}" : out;
}

bool leaves(std::u16string_view text, std::u16string_view secret) {
  for (std::size_t at = 0; at + 6 <= secret.size(); ++at)
    if (text.find(secret.substr(at, 6)) != std::u16string_view::npos) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes input(data, size);
  const std::u16string name = spelled(std::u16string(kNames[input.next() % std::size(kNames)]), input.next());
  const int form = input.next() % kForms;
  const bool split = (input.next() & 1) != 0 && form <= 5;
  const int encoding = input.next() % 4;
  const std::u16string secret = input.text(kValueLetters, 6, 30);
  const std::u16string record = u"2026-01-01 10:00:00 INFO " + input.text(kWords, 0, 30) + u" " +
                                encoded(planted(form, name, secret, split), encoding) + u" " +
                                input.text(kWords, 0, 30);

  std::vector<std::pair<std::u16string, bool>> derived = {{record, false}};
  for (std::size_t begin = 0; begin <= record.size();) {
    const std::size_t end = std::min(record.find(u'\n', begin), record.size());
    derived.emplace_back(record.substr(begin, end - begin), false);
    begin = end + 1;
  }
  const std::size_t cut = input.next() * 131u % (record.size() + 1);
  derived.emplace_back(record.substr(0, cut), true);

  const auto protection = qv::builtinProtectionRules();
  require(protection != nullptr);
  {
    std::lock_guard lock(protection->mutex);
    qv::AiCallSecrets secrets;
    require(secrets.learn(*protection, record));
    for (const auto& [text, cutAtEnd] : derived) {
      require(!leaves(qv::maskForAi(*protection, text, cutAtEnd, &secrets, nullptr), secret));
    }
  }
  // The evidence redaction, line by line as a line log is read, and with the record read whole first.
  for (const bool whole : {false, true}) {
    auto redactor = qv::compileRedactionRules({}, u"builtin:text", u"/var/log/app.log");
    require(static_cast<bool>(redactor));
    if (whole) redactor->beginRecord(record);
    for (std::size_t begin = 0; begin <= record.size();) {
      const std::size_t end = std::min(record.find(u'\n', begin), record.size());
      std::u16string line = record.substr(begin, end - begin);
      redactor->redactLine(line);
      require(!leaves(line, secret));
      begin = end + 1;
    }
  }
  return 0;
}
