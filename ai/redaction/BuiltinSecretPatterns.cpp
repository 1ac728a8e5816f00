#include "ai/redaction/BuiltinSecretPatterns.h"

namespace qv {

namespace {

// Vendor token shapes from the vendors' published formats: AWS access key ids (long-term and temporary),
// GitHub classic and fine-grained tokens (the classic ones also in their older, shorter length), Slack,
// Stripe live secret and restricted keys, Google API keys, Anthropic, OpenAI (with the project marker),
// GitLab personal access tokens and npm tokens; and Varnek's own MCP bearer token, with or without the
// signature its token file holds it under.
constexpr std::u16string_view kApiKeyShapes =
    uR"re(\b(?:AKIA|ASIA)[A-Z0-9]{16}\b)re"
    uR"re(|\bgh[pousr]_[A-Za-z0-9]{20,})re"
    uR"re(|\bgithub_pat_[A-Za-z0-9_]{22,})re"
    uR"re(|\bxox[baprs]-[A-Za-z0-9-]{10,})re"
    uR"re(|\b[sr]k_live_[A-Za-z0-9]{16,})re"
    uR"re(|\bAIza[A-Za-z0-9_-]{35})re"
    uR"re(|\bsk-ant-[A-Za-z0-9_-]{20,})re"
    uR"re(|\bsk-(?:proj-)?[A-Za-z0-9_-]{32,})re"
    uR"re(|\bglpat-[A-Za-z0-9_-]{20,})re"
    uR"re(|\bnpm_[A-Za-z0-9]{36})re"
    uR"re(|\b(?:VNKMCPT1)?vnk_[A-Za-z0-9_-]{20,})re";

// The session cookies of the common web stacks, by the names their frameworks give them.
constexpr std::u16string_view kSessionCookie =
    uR"re((?:\b(?:JSESSIONID|PHPSESSID|ASP\.NET_SessionId|ASPSESSIONID[A-Z]*|connect\.sid|laravel_session)re"
    uR"re(|ci_session|session_?id|sessid|sid)|\.ASPXAUTH|\.AspNetCore\.(?:Session|Cookies|Identity\.Application)))re"
    uR"re(\s*=\s*(?<secret>[^;\s"',&<>]+))re";

// A Cookie or Set-Cookie header's whole value: any cookie may carry the session, whatever its name.
constexpr std::u16string_view kCookieHeader =
    uR"re(\b(?:set-)?cookie\b["']?\s*[:=]\s*["']?(?<secret>[^\r\n"']+))re";

constexpr BuiltinSecretPattern kBuiltinSecretPatterns[] = {
    {u"authorization-header", u"Authorization header credentials",
     uR"re((?:proxy-)?authorization\b["']?\s*[:=]\s*["']?\s*(?:(?:bearer|basic|digest|negotiate|ntlm|token|)re"
     uR"re(apikey|sharedkey|signature)(?:\s+|\+|%20))?(?<secret>[^\s"',;]{4,}))re",
     false},
    {u"bearer-token", u"Bearer token",  // A word followed by '=' and more is the next pair's name
                                        // ("token_type=bearer expires_in=3600").
     uR"re(\bbearer(?:\s+|\+|%20)(?<secret>[A-Za-z0-9\-._~+/]{8,}=*)(?![A-Za-z0-9\-._~+/=]))re", false},
    {u"jwt", u"JWT-like token",
     uR"re(\b(?:eyJ|eyA|ewo)[A-Za-z0-9_-]{8,}\.[A-Za-z0-9_-]{8,}\.[A-Za-z0-9_-]*)re", true},
    // The name may close with a quote a JSON string escapes, as in a request body logged as a string.
    {u"password-assignment", u"Password, secret, token and API-key values",
     uR"re((?:password|passwd|passphrase|pwd|secret|client[_-]?secret|app[_-]?secret|api[_-]?secret|token|)re"
     uR"re((?:access|refresh|id|auth|api|session|csrf|xsrf)[_-]?token|api[_-]?key|apikey|subscription[_-]?key|)re"
     uR"re(access[_-]?key(?:[_-]?id)?|secret[_-]?(?:access[_-]?)?key|private[_-]?key)\b(?:\\?["'])?\s*[:=]\s*)re"
     uR"re((?:\\"(?<secret>(?:[^\\\r\n]|\\[^"])*)\\"|"(?<secret>(?:[^"\\\r\n]|\\.)*)"|'(?<secret>[^'\r\n]*)')re"
     uR"re(|(?<secret>[^\s"',;&}\]<>]+)))re",
     false},
    {u"password-element", u"Password and secret elements (XML)",
     uR"re(<[A-Za-z_:.-]*(?:password|passwd|pwd|secret|token|apikey|api_key)>(?<secret>[^<]+)<)re", false},
    {u"url-credentials", u"Passwords in URLs",
     uR"re(\b[a-z][a-z0-9+.\-]*://[^/\s:@"'<>]+:(?<secret>[^@\s/"'<>]+)@)re", false},
    {u"storage-key", u"Storage account keys and SAS signatures",
     uR"re((?:\b(?:AccountKey|SharedAccessKey|SharedSecretValue|SharedAccessSignature)\s*=\s*|[?&]sig=))re"
     uR"re((?<secret>[^;&\s"'<>]+))re",
     false},
    {u"api-key-shapes", u"Well-known API key formats", kApiKeyShapes, true},
    {u"session-cookie", u"Session cookies", kSessionCookie, false},
    {u"cookie-header", u"Cookie headers", kCookieHeader, false},
};

}  // namespace

std::span<const BuiltinSecretPattern> builtinSecretPatterns() {
  return kBuiltinSecretPatterns;
}

}  // namespace qv
