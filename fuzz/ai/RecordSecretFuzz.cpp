// Plants a secret of a shape the input picks (a key=value form, a JSON value of some type, an escaped
// name, JSON inside a JSON string, URL user info, a bearer or basic credential, a cookie, a PEM block, a
// value on the line after its name, a token shape) in a record of words the input gives, parses the record
// with a format the input picks, and masks every string derived from it (the whole text, each line, each
// parsed field's name and value, the message, the text cut where the input says, the lines joined and
// the dashes dropped) with what the record's whole text taught: no six characters of the secret in a row
// may survive in any of them, and masking a masked text changes nothing. The evidence redaction of the
// record's lines must not let six of them through either.

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "ai/protection/AiCallSecrets.h"
#include "ai/protection/AiRedaction.h"
#include "ai/redaction/RedactionSet.h"
#include "formats/catalogue/BuiltinFormats.h"
#include "formats/profile/FormatContext.h"
#include "formats/record/ParsedRecord.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  // Text from an alphabet, `least` to `least + spread` characters.
  std::u16string text(std::u16string_view alphabet, std::size_t least, std::size_t spread) {
    const std::size_t n = least + byte() % (spread + 1);
    std::u16string out;
    for (std::size_t i = 0; i < n; ++i) out.push_back(alphabet[byte() % alphabet.size()]);
    return out;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Secrets use upper case letters and digits only, the words around them lower case and punctuation: six
// characters of the secret can only come from it.
constexpr std::u16string_view kSecretLetters = u"ABCDEFGHJKLMNPQRSTUVWXYZ0123456789";
constexpr std::u16string_view kWordLetters = u"abcdefghijklmnopqrstuvwxyz .,/-()[]#";

struct Planted {
  std::u16string text;
  std::u16string secret;
};

Planted plant(int shape, const std::u16string& s) {
  switch (shape) {
    case 0:
      return {u"login password=" + s + u" ok", s};
    case 1:
      return {u"{\"password\": \"" + s + u"\", \"user\": \"bo\"}", s};
    case 2:
      return {u"{\"\\u0070assword\":\"" + s + u"\"}", s};
    case 3:
      return {u"{\"secret\": [\"" + s + u"\", 1]}", s};
    case 4:
      return {u"{\"token\": {\"inner\": \"" + s + u"\"}}", s};
    case 5:
      return {u"fetch https://bob:" + s + u"@example.com/x", s};
    case 6:
      return {u"GET /x Authorization: Bearer " + s, s};
    case 7:
      return {u"Authorization: Basic " + s + u" ok", s};
    case 8:
      return {u"GET / Cookie: theme=dark; session=" + s + u"; lang=en", s};
    case 9:
      return {u"key\n-----BEGIN RSA PRIVATE KEY-----\n" + s + u"\n" + s + u"\n-----END RSA PRIVATE KEY-----",
              s};
    case 10:
      return {u"failed in check(password=\n    " + s + u") at a.java:3", s};
    case 11:
      return {u"{\"body\":\"{\\\"api_key\\\":\\\"" + s + u"\\\"}\"}", s};
    case 12: {
      std::u16string token = u"ghp_" + s;
      while (token.size() < 24) token += u'0';
      return {u"push with token " + token + u" done", token};
    }
    case 13: {
      std::u16string id = u"AKIA" + (s + u"0000000000000000").substr(0, 16);
      return {u"aws_access_key_id=" + id + u" region=eu", id};
    }
    case 14:
      return {u"{\"AWS_SECRET_ACCESS_KEY\":\"" + s + u"\"}", s};
    default:
      return {u"Set-Cookie: sid=" + s + u"; Path=/", s};
  }
}
constexpr int kShapes = 16;

bool holdsFragment(std::u16string_view text, std::u16string_view secret) {
  for (std::size_t at = 0; at + qv::AiCallSecrets::kFragmentUnits <= secret.size(); ++at)
    if (text.find(secret.substr(at, qv::AiCallSecrets::kFragmentUnits)) != std::u16string_view::npos)
      return true;
  return false;
}

std::u16string replaced(std::u16string text, std::u16string_view from, std::u16string_view to) {
  for (std::size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input input(data, size);
  const auto kind = static_cast<qv::FormatKind>(input.byte() % qv::kBuiltinFormatCount);
  const int shape = input.byte() % kShapes;
  const std::u16string secret = input.text(kSecretLetters, 8, 32);
  const Planted planted = plant(shape, secret);
  const std::u16string record = u"2026-01-01 10:00:00 INFO " + input.text(kWordLetters, 0, 40) + u" " +
                                planted.text + u" " + input.text(kWordLetters, 0, 40);
  const std::size_t cut = input.byte() * 257u % (record.size() + 1);

  std::vector<std::pair<std::u16string, bool>> derived = {
      {record, false},
      {record.substr(0, cut), true},
      {replaced(record, u"\n", u" "), false},
      {replaced(record, u"-----", u""), false},
  };
  for (std::size_t begin = 0; begin <= record.size();) {
    const std::size_t end = std::min(record.find(u'\n', begin), record.size());
    derived.emplace_back(record.substr(begin, end - begin), false);
    begin = end + 1;
  }
  qv::FormatContextOptions options;
  qv::FormatContext context = qv::makeFormatContext(kind, record, options);
  qv::ParsedRecord parsed;
  context.parseLine(record, parsed);
  derived.emplace_back(parsed.message, false);
  for (const qv::RecordField& field : parsed.fields) {
    derived.emplace_back(std::u16string(field.name), false);
    derived.emplace_back(std::u16string(field.value), false);
  }

  const auto protection = qv::builtinProtectionRules();
  require(protection != nullptr);
  std::lock_guard lock(protection->mutex);
  qv::AiCallSecrets secrets;
  require(secrets.learn(*protection, record));
  for (const auto& [text, cutAtEnd] : derived) {
    const std::u16string masked = qv::maskForAi(*protection, text, cutAtEnd, &secrets, nullptr);
    require(!holdsFragment(masked, planted.secret));
    if (!cutAtEnd) require(qv::maskForAi(*protection, masked, false, &secrets, nullptr) == masked);
  }
  // The evidence redaction of the same record, line by line after reading it whole.
  static qv::Checked<qv::RedactionSet> redactor =
      qv::compileRedactionRules({}, u"builtin:text", u"/var/log/app.log");
  require(static_cast<bool>(redactor));
  redactor->clearCarriedState();
  redactor->beginRecord(record);
  for (std::size_t begin = 0; begin <= record.size();) {
    const std::size_t end = std::min(record.find(u'\n', begin), record.size());
    std::u16string line = record.substr(begin, end - begin);
    redactor->redactLine(line);
    require(!holdsFragment(line, planted.secret));
    begin = end + 1;
  }
  redactor->endRecord();
  return 0;
}
