#include "ai/redaction/SecretNames.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <iterator>
#include <optional>

#include "core/text/find/CaseText.h"
#include "core/text/find/CharClass.h"

namespace qv {

namespace {

constexpr std::size_t kMaxSecretNameUnits = 130;

// Words that are a secret stem on their own.
constexpr std::u16string_view kStemWords[] = {
    u"password",   u"passwd",      u"passphrase", u"pass",      u"pwd",    u"pw",        u"pword",
    u"passcode",   u"secret",      u"secrets",    u"token",     u"tokens", u"auth",      u"authorization",
    u"credential", u"credentials", u"creds",      u"cred",      u"cookie", u"cookies",   u"session",
    u"sessionid",  u"otp",         u"totp",       u"hotp",      u"pin",    u"signature", u"sig",
    u"apikey",     u"privatekey",  u"secretkey",  u"accesskey", u"jwt"};

// Stems found inside a longer word too ("dbpassword", "xauthtoken"), unless the word is one of
// kLookAlikes.
constexpr std::u16string_view kInnerStems[] = {u"password",   u"passwd",   u"passphrase", u"secret",
                                               u"credential", u"token",    u"apikey",     u"privatekey",
                                               u"accesskey",  u"sessionid"};

// Stems that end a longer word ("dbpwd", "proxyauthorization", "setcookie", "subscriptionkey"): the
// field names of the built-in rule that no other stem covers when written as one word.
constexpr std::u16string_view kEndStems[] = {u"pwd", u"cookie", u"authorization", u"subscriptionkey"};

// Words that hold an inner stem without meaning it.
constexpr std::u16string_view kLookAlikes[] = {
    u"tokenizer",    u"tokenizers", u"tokenize",    u"tokenized",   u"tokenization",
    u"detokenize",   u"secretary",  u"secretaries", u"secretariat", u"secretion",
    u"passwordless", u"nonsecret",  u"untokenized", u"retokenize"};

// "key" is a stem beside one of these words ("api_key", "private_key_id", "SigningKey").
constexpr std::u16string_view kKeyQualifiers[] = {
    u"api",     u"access",  u"private", u"secret",       u"signing",  u"sign",  u"encryption", u"encrypt",
    u"master",  u"shared",  u"account", u"subscription", u"client",   u"app",   u"auth",       u"hmac",
    u"license", u"session", u"storage", u"root",         u"consumer", u"crypt", u"decryption"};

// A word after the stem that makes the name say something about the secret, not hold it.
constexpr std::u16string_view kAboutWords[] = {
    u"type", u"types", u"length", u"len", u"count", u"counts", u"size", u"expires", u"expiry", u"expiration",
    u"expired", u"age", u"policy", u"policies", u"changed", u"change", u"last", u"min", u"max", u"required",
    u"enabled", u"disabled", u"file", u"path", u"dir", u"name", u"format", u"algorithm", u"alg", u"strength",
    u"complexity", u"history", u"ttl", u"lifetime", u"version", u"scope", u"scopes", u"url", u"uri",
    u"endpoint", u"method", u"kind", u"ref",
    // A file's name ("Auth.java:12", "secrets.jsonl: not found"): what follows is no value of it.
    u"java", u"py", u"js", u"ts", u"cs", u"go", u"rb", u"php", u"cpp", u"cc", u"c", u"h", u"hpp", u"kt",
    u"scala", u"rs", u"swift", u"pl", u"sh", u"json", u"jsonl", u"yaml", u"yml", u"xml", u"txt", u"log",
    u"conf", u"cfg", u"ini", u"csv", u"toml", u"gz", u"zip", u"html", u"md", u"so", u"dll", u"exe"};

// The stems of secrets that people type, which may hold blanks: passwords, passphrases, secrets and
// credentials.
constexpr std::u16string_view kTypedPieces[] = {u"pass", u"pw", u"secret", u"cred"};

// A value that tells what became of the secret, or whether there is one, is no value of it
// ("Password: changed", "token=expired", "secret: none"), when it is all its field holds.
constexpr std::u16string_view kStatusWords[] = {
    u"changed", u"updated",  u"reset",    u"expired",  u"required", u"missing", u"invalid", u"incorrect",
    u"wrong",   u"accepted", u"rejected", u"verified", u"unset",    u"empty",   u"none",    u"null",
    u"true",    u"false",    u"enabled",  u"disabled", u"redacted", u"hidden",  u"removed", u"revoked"};
constexpr std::size_t kLongestStatusWord = 9;

template <std::size_t N>
bool among(const std::u16string_view (&list)[N], std::u16string_view word) {
  return std::find(std::begin(list), std::end(list), word) != std::end(list);
}

char16_t foldedUnit(char16_t c) {
  // Full-width forms of ASCII ("ｐａｓｓ", "＝") and the ideographic space.
  if (c >= 0xFF01 && c <= 0xFF5E) return static_cast<char16_t>(c - 0xFEE0);
  if (c == 0x3000) return u' ';
  return c;
}

bool isUpper(char16_t c) {
  return c >= u'A' && c <= u'Z';
}
bool isLower(char16_t c) {
  return c >= u'a' && c <= u'z';
}
// Letters and digits of any script: what is neither ASCII punctuation, a space nor a symbol of the
// Latin-1 or general punctuation blocks.
bool isWordUnit(char16_t c) {
  if (c < 0x80) return isAsciiLetter(c) || isAsciiDigit(c);
  return c > 0xBF && !(c >= 0x2000 && c <= 0x2BFF) && !(c >= 0x3000 && c <= 0x303F) &&
         !isUnicodeWhiteSpace(c) && !(c >= 0xFF00 && c <= 0xFFEF);
}

bool holdsInnerStem(std::u16string_view word) {
  return std::any_of(
             std::begin(kInnerStems), std::end(kInnerStems),
             [word](std::u16string_view stem) { return word.find(stem) != std::u16string_view::npos; }) ||
         std::any_of(std::begin(kEndStems), std::end(kEndStems),
                     [word](std::u16string_view stem) { return word.ends_with(stem); });
}

// Whether the word is a stem by itself, given the other words of the name for "key".
bool isStemWord(const std::vector<std::u16string>& words, std::size_t i) {
  const std::u16string& word = words[i];
  if (among(kStemWords, word)) return true;
  if (word == u"key" || word == u"keys") {
    for (std::size_t j = 0; j < words.size(); ++j)
      if (j != i && among(kKeyQualifiers, words[j])) return true;
    return false;
  }
  if (among(kLookAlikes, word)) return false;
  return holdsInnerStem(word);
}

// Every stem holds one of these pieces: a name without any of them (most words of a log line) is turned
// away before it is split into words. A name with a unit outside ASCII takes the whole test.
constexpr std::u16string_view kStemPieces[] = {u"pw",   u"pass",   u"secret",  u"token", u"auth",
                                               u"cred", u"cookie", u"session", u"otp",   u"pin",
                                               u"sig",  u"key",    u"jwt"};

bool mayHoldStem(std::u16string_view name) {
  char16_t lower[kMaxSecretNameUnits];
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] >= 0x80) return true;
    lower[i] = lowerAsciiUnit(name[i]);
  }
  // One pass, each place compared only with the pieces that start with its unit: the names of every
  // pair of a line are asked, and a search per piece read each name thirteen times.
  static constexpr std::array<std::uint16_t, 128> kPiecesByFirst = [] {
    std::array<std::uint16_t, 128> table{};
    for (std::size_t i = 0; i < std::size(kStemPieces); ++i)
      table[kStemPieces[i].front()] = static_cast<std::uint16_t>(table[kStemPieces[i].front()] | (1u << i));
    return table;
  }();
  const std::u16string_view folded(lower, name.size());
  for (std::size_t at = 0; at < folded.size(); ++at) {
    for (unsigned pieces = kPiecesByFirst[folded[at]]; pieces != 0; pieces &= pieces - 1)
      if (folded.substr(at).starts_with(kStemPieces[std::countr_zero(pieces)])) return true;
  }
  return false;
}

}  // namespace

std::span<const std::u16string_view> secretNamePieces() {
  return kStemPieces;
}

char16_t foldedNameUnit(char16_t c) {
  return toLowerUnit(foldedUnit(c));
}

bool isInvisibleUnit(char16_t c) {
  return c == 0x00AD || c == 0x034F || c == 0x061C || c == 0x115F || c == 0x1160 || c == 0x17B4 ||
         c == 0x17B5 || (c >= 0x180B && c <= 0x180F) || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0x3164 ||
         (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || c == 0xFFA0;
}

bool isNameUnitBeyondAscii(char16_t c) {
  if (isInvisibleUnit(c)) return true;
  c = foldedUnit(c);
  return isWordUnit(c) || c == u'_' || c == u'-' || c == u'.';
}

std::vector<std::u16string> nameWords(std::u16string_view name) {
  std::u16string folded;
  folded.reserve(name.size());
  for (const char16_t c : name)
    if (!isInvisibleUnit(c)) folded.push_back(foldedUnit(c));
  std::vector<std::u16string> words;
  std::u16string word;
  const auto close = [&] {
    if (!word.empty()) words.push_back(std::move(word));
    word.clear();
  };
  for (std::size_t i = 0; i < folded.size(); ++i) {
    const char16_t c = folded[i];
    if (!isWordUnit(c)) {
      close();
      continue;
    }
    if (!word.empty()) {
      const char16_t before = folded[i - 1];
      const bool digitChange = isAsciiDigit(c) != isAsciiDigit(before);
      const bool camel = isUpper(c) && (isLower(before) || isAsciiDigit(before));
      const bool runEnd = isUpper(c) && isUpper(before) && i + 1 < folded.size() && isLower(folded[i + 1]);
      if (digitChange || camel || runEnd) close();
    }
    word.push_back(toLowerUnit(c));
  }
  close();
  return words;
}

bool isSecretName(std::u16string_view name) {
  if (name.empty() || name.size() > kMaxSecretNameUnits || !mayHoldStem(name)) return false;
  const std::vector<std::u16string> words = nameWords(name);
  std::optional<std::size_t> lastStem;
  for (std::size_t i = 0; i < words.size(); ++i)
    if (isStemWord(words, i)) lastStem = i;
  // The words run together ("accesskeyid", "SECRETKEYBASE" without separators) are read whole as well.
  if (!lastStem) {
    std::u16string joined;
    for (const std::u16string& word : words) joined += word;
    if (joined.empty() || among(kLookAlikes, joined)) return false;
    return holdsInnerStem(joined);
  }
  for (std::size_t i = *lastStem + 1; i < words.size(); ++i)
    if (among(kAboutWords, words[i])) return false;
  return true;
}

bool isTypedSecretName(std::u16string_view name) {
  if (!isSecretName(name)) return false;
  std::u16string joined;
  for (const std::u16string& word : nameWords(name)) joined += word;
  return std::any_of(std::begin(kTypedPieces), std::end(kTypedPieces), [&joined](std::u16string_view piece) {
    return joined.find(piece) != std::u16string::npos;
  });
}

bool isBenignSecretValue(std::u16string_view name, std::u16string_view value) {
  while (!value.empty() && (value.back() == u'.' || value.back() == u'!')) value.remove_suffix(1);
  if (value.empty()) return false;
  if (value.size() <= kLongestStatusWord && among(kStatusWords, toLowerAscii(value))) return true;
  const std::vector<std::u16string> words = nameWords(name);
  const bool folderName = words.size() == 1 && (words[0] == u"pwd" || words[0] == u"oldpwd");
  return folderName && (value.front() == u'/' || value.front() == u'~');
}

}  // namespace qv
