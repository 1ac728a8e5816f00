// Secrets in every form that pairs a secret name with its value, through both ways out that mask them:
// the masking of AI answers (with what the whole record taught) and the evidence redaction of the
// record's lines. No six characters of a planted value in a row may be left, and texts that only look
// secret come back as they are.

#include <gtest/gtest.h>

#include "ai/protection/AiCallSecrets.h"
#include "ai/protection/AiRedaction.h"
#include "ai/redaction/RedactionSet.h"
#include "ai/redaction/SecretNames.h"
#include "core/text/utf/Utf.h"

namespace qv {
namespace {

struct PlantedShape {
  std::u16string_view text;
  std::u16string_view secret;
};

// The secrets are written with Q, W, X, Z, J and digits: nothing else in a case has six of them in a row.
const PlantedShape kShapes[] = {
    // Names that run on or differ from the listed words.
    {u"signup password_confirmation=QW3XZ9JQ2W ok", u"QW3XZ9JQ2W"},
    {u"signup password1=QW4XZ8JQ1W ok", u"QW4XZ8JQ1W"},
    {u"SECRET_KEY_BASE=QW5XZ7JQ0WQXZJ", u"QW5XZ7JQ0WQXZJ"},
    {u"login pass=QWX7ZJ2 user=bob", u"QWX7ZJ2"},
    {u"pw: QWXZ8J3Q", u"QWXZ8J3Q"},
    {u"user.passwordHash=QWXZJ4Q9W8", u"QWXZJ4Q9W8"},
    {u"mfa otp=QWX736 pin=JQZ927", u"QWX736"},
    {u"mfa pin=JQZ927 ok", u"JQZ927"},
    {u"credentials: QWXZJ5Q6W7", u"QWXZJ5Q6W7"},
    {u"private_key_id = \"QWXZJ6Q5W4\"", u"QWXZJ6Q5W4"},
    {u"DbPassword=QWXZJ7Q4W3;Server=db", u"QWXZJ7Q4W3"},
    {u"pass\u200Bword=QWXZJ8Q3W2", u"QWXZJ8Q3W2"},
    {u"password\uFF1DQWXZJ9Q2W1", u"QWXZJ9Q2W1"},
    {u"\uFF50\uFF41\uFF53\uFF53\uFF57\uFF4F\uFF52\uFF44=QWXZJ0Q1W0", u"QWXZJ0Q1W0"},
    {u"password\tQWXZJ1Q0W9", u"QWXZJ1Q0W9"},
    {u"config.password => \"QWXZJ2Q9W8\"", u"QWXZJ2Q9W8"},
    {u"api_secret := QWXZJ3Q8W7", u"QWXZJ3Q8W7"},
    {u"X-Api-Key: QWXZJ4Q7W6", u"QWXZJ4Q7W6"},
    {u"X-Auth-Token: QWXZJ5Q6W5", u"QWXZJ5Q6W5"},
    // Structured forms.
    {u"<property name=\"password\" value=\"QWXZJ6Q5W4a\"/>", u"QWXZJ6Q5W4a"},
    {u"<add key=\"DbPassword\" value=\"QWXZJ7Q4W3b\" />", u"QWXZJ7Q4W3b"},
    {u"<password type=\"plain\">QWXZJ8Q3W2c</password>", u"QWXZJ8Q3W2c"},
    {u"<secret><![CDATA[QWXZJ9Q2W1d]]></secret>", u"QWXZJ9Q2W1d"},
    {u"<Data Name=\"Password\">QWXZJ0Q1W0e</Data>", u"QWXZJ0Q1W0e"},
    {u"CEF:0|Acme|Gate|1|100|Login|3|suser=bob cs1Label=password cs1=QWXZJ1Q0W9f act=ok", u"QWXZJ1Q0W9f"},
    {u"HKLM\\Winlogon    DefaultPassword    REG_SZ    QWXZJ2Q9W8g", u"QWXZJ2Q9W8g"},
    {u"{\"Name\":\"ClientSecret\",\"Value\":\"QWXZJ3Q8W7h\"}", u"QWXZJ3Q8W7h"},
    // Command lines.
    {u"exec mysql -u root -pQWXZJ4Q7W6i shop", u"QWXZJ4Q7W6i"},
    {u"run /usr/bin/tool --password QWXZJ5Q6W5j --verbose", u"QWXZJ5Q6W5j"},
    {u"run tool --password=QWXZJ6Q5W4k", u"QWXZJ6Q5W4k"},
    {u"curl -u bob:QWXZJ7Q4W3l https://example.com", u"QWXZJ7Q4W3l"},
    {u"cmd net user carol QWXZJ8Q3W2m /add", u"QWXZJ8Q3W2m"},
    {u"sshpass -p QWXZJ9Q2W1n ssh host", u"QWXZJ9Q2W1n"},
    {u"smbclient //srv/share -U bob%QWXZJ0Q1W0o", u"QWXZJ0Q1W0o"},
    {u"ldapsearch -D cn=admin -w QWXZJ1Q0W9p", u"QWXZJ1Q0W9p"},
    // Program names of every first two letters not above, as a command line's words are looked up.
    {u"MariaDB-Dump -pQWXZJ2Q1W0a db", u"QWXZJ2Q1W0a"},
    {u"7za a -pQWXZJ3Q2W1b out.7z", u"QWXZJ3Q2W1b"},
    {u"xfreerdp /v:host /p:QWXZJ4Q3W2c", u"QWXZJ4Q3W2c"},
    {u"docker login -p QWXZJ5Q4W3d registry", u"QWXZJ5Q4W3d"},
    {u"zipcloak -P QWXZJ6Q5W4e out.zip", u"QWXZJ6Q5W4e"},
    {u"redis-cli -a QWXZJ7Q6W5f ping", u"QWXZJ7Q6W5f"},
    {u"sqlcmd -S db -PQWXZJ8Q7W6g", u"QWXZJ8Q7W6g"},
    {u"mongosh -p QWXZJ9Q8W7h", u"QWXZJ9Q8W7h"},
    {u"useradd -p QWXZJ0Q9W8i bob", u"QWXZJ0Q9W8i"},
    // Encodings.
    {u"POST body user=bob&password%3DQWXZJ2Q9W8q&x=1", u"QWXZJ2Q9W8q"},
    {u"q=%22password%22%3A%22QWXZJ3Q8W7r%22", u"QWXZJ3Q8W7r"},
    {u"msg &quot;password&quot;:&quot;QWXZJ4Q7W6s&quot;", u"QWXZJ4Q7W6s"},
    {u"{\"msg\":\"&lt;password&gt;QWXZJ5Q6W5t&lt;/password&gt;\"}", u"QWXZJ5Q6W5t"},
    {u"{\"msg\":\"<add key=\\\"ApiKey\\\" value=\\\"QWXZJ6Q5W4u\\\"/>\"}", u"QWXZJ6Q5W4u"},
    {u"jwt eyAiYWxnIjoiSFMyNTYifQ.eyJzdWIiOiJxd3h6In0.QWXZJ7Q4W3vQWXZ", u"QWXZJ7Q4W3vQWXZ"},
    // Across line ends.
    {u"db:\n  password: |\n    QWXZJ8Q3W2w\n    QWXZJ9Q2W1x\n  host: db", u"QWXZJ8Q3W2w"},
    {u"db:\n  password: |\n    QWXZJ8Q3W2w\n    QWXZJ9Q2W1x\n  host: db", u"QWXZJ9Q2W1x"},
    {u"db:\n  secret: >-\n    QWXZJ3Q6W7y\n  host: db", u"QWXZJ3Q6W7y"},
    {u"PuTTY-User-Key-File-3: ssh-ed25519\nEncryption: none\nComment: k\nPublic-Lines: 1\nAAAAC3Nza\n"
     u"Private-Lines: 1\nQWXZJ0Q1W0yQWXZJ\nPrivate-MAC: 0a1b2c3d4e5f",
     u"QWXZJ0Q1W0yQWXZJ"},
    {u"{&quot;credentials&quot;:\n    &quot;QWXZJ6Q5W4fQW&quot;} ok", u"QWXZJ6Q5W4fQW"},
    {u"---- BEGIN SSH2 ENCRYPTED PRIVATE KEY ----\nQWXZJ1Q0W9zQWXZ\n---- END SSH2 ENCRYPTED PRIVATE KEY ----",
     u"QWXZJ1Q0W9zQWXZ"},
    // Values with blanks: a quoted value to its quote, a typed secret's field to its end.
    {u"login password=\"QWXZ12 JQWX34 ZJQW56\" user=bob", u"QWXZ12 JQWX34 ZJQW56"},
    {u"reset ok password: QWXZJ7 QWXZJ8 QWXZJ9", u"QWXZJ7 QWXZJ8 QWXZJ9"},
    {u"[db]\npassword = QWJX71 ZQWX72 JZQW73\nhost = db", u"QWJX71 ZQWX72 JZQW73"},
    {u"passphrase: QWZX41 JQWZ42 XJQW43, user: bob", u"QWZX41 JQWZ42 XJQW43"},
    {u"Password: changed QWXZJ5Q6 to QWXZJ5Q7", u"changed QWXZJ5Q6 to QWXZJ5Q7"},
    // Tokens and markers.
    {u"token file VNKMCPT1vnk_QWXZJ2Q9W8aQWXZJ2Q9W8aQWXZJ2Q9W8aQWXZJ2Q9W8a0", u"vnk_QWXZJ2Q9W8aQWXZJ2Q9W8a"},
    {u"note [REDACTED: password=QWXZJ3Q8W7b ghp_QWXZJ3Q8W7bQWXZJ3Q8W7bQWXZJ3Q8W7bQWXZ] end", u"QWXZJ3Q8W7b"},
    {u"note [REDACTED:x] Authorization: Bearer QWXZJ4Q7W6cQW end", u"QWXZJ4Q7W6cQW"},
    {u"Cookie: theme=dark; sessid=QWXZJ5Q6W5d", u"QWXZJ5Q6W5d"},
};

bool leavesFragment(std::u16string_view text, std::u16string_view secret) {
  const std::size_t piece = std::min<std::size_t>(6, secret.size());
  for (std::size_t at = 0; at + piece <= secret.size(); ++at)
    if (text.find(secret.substr(at, piece)) != std::u16string_view::npos) return true;
  return false;
}

std::vector<std::u16string> shapeLines(std::u16string_view text) {
  std::vector<std::u16string> lines;
  for (std::size_t begin = 0; begin <= text.size();) {
    const std::size_t end = std::min(text.find(u'\n', begin), text.size());
    lines.emplace_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return lines;
}

std::u16string shapeMaskedForAi(std::u16string_view text) {
  AiDataProtection& protection = *builtinProtectionRules();
  std::lock_guard lock(protection.mutex);
  AiCallSecrets secrets;
  EXPECT_TRUE(secrets.learn(protection, text));
  return maskForAi(protection, text, false, &secrets, nullptr);
}

// The record's lines redacted one by one, as a line log is: nothing read whole first.
std::u16string shapeRedactedLines(std::u16string_view text, bool wholeRecord) {
  auto set = compileRedactionRules({}, u"builtin:text", u"/var/log/app.log");
  EXPECT_TRUE(set);
  if (wholeRecord) set->beginRecord(text);
  std::u16string out;
  for (std::u16string& line : shapeLines(text)) {
    set->redactLine(line);
    out += line + u"\n";
  }
  return out;
}

TEST(SecretShapesTest, NoFragmentOfAPlantedValueIsLeftOnAnyWayOut) {
  for (const PlantedShape& shape : kShapes) {
    SCOPED_TRACE(toUtf8(shape.text));
    const std::u16string ai = shapeMaskedForAi(shape.text);
    EXPECT_FALSE(leavesFragment(ai, shape.secret)) << toUtf8(ai);
    for (std::size_t cut = 1; cut < shape.text.size(); cut += 7) {
      AiDataProtection& protection = *builtinProtectionRules();
      std::lock_guard lock(protection.mutex);
      const std::u16string part = redactCutForAi(protection, shape.text.substr(0, cut));
      EXPECT_FALSE(leavesFragment(part, shape.secret)) << cut << ": " << toUtf8(part);
    }
    for (const bool whole : {false, true}) {
      const std::u16string evidence = shapeRedactedLines(shape.text, whole);
      EXPECT_FALSE(leavesFragment(evidence, shape.secret)) << whole << ": " << toUtf8(evidence);
    }
  }
}

TEST(SecretShapesTest, WhatOnlyLooksSecretComesBackAsItIs) {
  const std::u16string_view benign[] = {
      u"wrote secrets.jsonl (3 records)",
      u"open secrets.jsonl: no such file",
      u"SECRETLINE ready",
      u"{\"stripe\":\"blue\",\"count\":3}",
      u"sudo: carol : TTY=pts/0 ; PWD=/home/carol ; USER=root ; COMMAND=/bin/ls",
      u"OLDPWD=~/src",
      u"Failed password for invalid user admin from 10.0.0.1 port 22 ssh2",
      u"bypass=1 compass=north passed=12 tokenizer=bpe",
      u"token_type=bearer token_count=12 password_expires=2026-01-01",
      u"at com.acme.Auth.check(Auth.java:12)",
      u"pam_unix(sshd:session): session opened for user root",
      u"Key Length: 0 Token Elevation Type: %%1936",
      // A status word that is all the field holds tells what became of the secret, not what it is.
      u"Password: changed",
      u"user bob password=reset. token=expired secret: none",
  };
  for (const std::u16string_view text : benign) {
    EXPECT_EQ(shapeMaskedForAi(text), text);
    EXPECT_EQ(shapeRedactedLines(text, false), std::u16string(text) + u"\n");
  }
}

TEST(SecretShapesTest, NamesAreJudgedByTheirWords) {
  struct Case {
    std::u16string_view name;
    bool secret;
  };
  const Case cases[] = {
      {u"password_confirmation", true},
      {u"DbPassword", true},
      {u"SECRET_KEY_BASE", true},
      {u"APIKey", true},
      {u"signingKey", true},
      {u"private_key_id", true},
      {u"x-auth-token", true},
      {u"pass\u200Bword", true},
      {u"\uFF30\uFF37\uFF24", true},
      // A piece after a false start of its letter, and at the very end.
      {u"ppassword", true},
      {u"ssecret", true},
      {u"x_pw", true},
      {u"db.jwt", true},
      // A piece found after others of its first letter fail at the same place.
      {u"cc_cookie", true},
      {u"sim_pin", true},
      {u"mySessionId", true},
      {u"user_otp", true},
      // Field names of the built-in rule that end a longer word.
      {u"dbpwd", true},
      {u"proxyauthorization", true},
      {u"setcookie", true},
      {u"subscriptionkey", true},
      {u"key", false},
      {u"monkey", false},
      {u"bypass", false},
      {u"tokenizer", false},
      {u"secretary", false},
      {u"token_type", false},
      {u"password_length", false},
      {u"author", false},
      {u"stripe", false},
      {u"spinner", false},
      {u"secrets.jsonl", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isSecretName(c.name), c.secret) << toUtf8(c.name);
  EXPECT_EQ(nameWords(u"APIKeyValue2"), (std::vector<std::u16string>{u"api", u"key", u"value", u"2"}));
}

TEST(SecretShapesTest, SecretsAreMaskedAndMarkersAreLeftAsTheyStand) {
  AiDataProtection& protection = *builtinProtectionRules();
  std::lock_guard lock(protection.mutex);
  EXPECT_EQ(maskForAi(protection, u"a password=QWXZJ1 b [REDACTED:x] token=QW c", false, nullptr, nullptr),
            u"a password=*** b [REDACTED:x] token=*** c");
  // A whole marker of a built-in rule is not masked again; the log's own marker text is no switch.
  EXPECT_EQ(redactForAi(protection, u"password=[REDACTED:password-assignment]"),
            u"password=[REDACTED:password-assignment]");
}

}  // namespace
}  // namespace qv
