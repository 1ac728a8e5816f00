/*
 * Checks how an Error gets its kind and its readable text. An errno value selects the kind; the
 * text comes from the system's message if there is one, else from the kind, and for a forensic
 * refusal from the session in force when the text is asked for. The UTF-8 and UTF-16 conversions
 * are checked here as well, malformed input included.
 */
#include "core/base/Error.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "core/forensic/ForensicSession.h"
#include "core/text/utf/Utf.h"

namespace qv {
namespace {

TEST(ErrorTest, KindFromErrno) {
  struct Case {
    int code;
    ErrorKind kind;
  };
  // Codes without a kind of their own, 0 among them, fall back to IoError.
  constexpr Case kCases[] = {
      {0, ErrorKind::IoError},           {ENOENT, ErrorKind::NotFound},
      {ENOTDIR, ErrorKind::NotFound},    {ENAMETOOLONG, ErrorKind::NotFound},
      {EACCES, ErrorKind::AccessDenied}, {EPERM, ErrorKind::AccessDenied},
      {ECANCELED, ErrorKind::Cancelled}, {ETIMEDOUT, ErrorKind::TimedOut},
      {EBADF, ErrorKind::IoError},       {EAGAIN, ErrorKind::IoError},
      {ETXTBSY, ErrorKind::IoError},     {EROFS, ErrorKind::IoError},
      {ENXIO, ErrorKind::IoError},
  };
  for (const auto& c : kCases) EXPECT_EQ(errorKindFromErrno(c.code), c.kind) << c.code;
}

TEST(ErrorTest, TextPrefersSystemMessageWithoutFinalPeriod) {
  EXPECT_EQ(errorText(errorFromCode(ENOENT, "test")), u"No such file or directory");
  EXPECT_EQ(errorText(Error{ErrorKind::InvalidData, 0, "readFileBytes: too large"}), u"invalid data");
  // A kind outside the enumeration must still give a text.
  EXPECT_EQ(errorText(Error{static_cast<ErrorKind>(40), 0, "x"}), u"unknown error");
  // A code the system has no message for keeps the kind's text.
  EXPECT_EQ(errorText(Error{ErrorKind::TimedOut, 99999, "x"}), u"timed out");
}

TEST(ErrorTest, EqualityComparesKindCodeAndContextText) {
  // Two copies of one context text at different addresses are the same step.
  const char copy[] = "readFileBytes: read";
  const Error error{ErrorKind::IoError, EIO, "readFileBytes: read"};
  EXPECT_EQ(error, (Error{ErrorKind::IoError, EIO, copy}));
  EXPECT_NE(error, (Error{ErrorKind::IoError, EIO, "readFileBytes"}));
  EXPECT_NE(error, (Error{ErrorKind::IoError, EACCES, "readFileBytes: read"}));
  EXPECT_NE(error, (Error{ErrorKind::NotFound, EIO, "readFileBytes: read"}));
  // A null context is a legal operand and differs from a text.
  EXPECT_NE(error, (Error{ErrorKind::IoError, EIO, nullptr}));
}

TEST(ErrorTest, EngineCodesHaveNoSystemMessage) {
  // An engine's code that happens to equal a real errno after the base must not read as one.
  EXPECT_EQ(errorText(Error{ErrorKind::LimitExceeded, kEngineCodeBase + ENOENT, "x"}), u"limit exceeded");
}

TEST(ErrorTest, ForensicRefusalTextFollowsSession) {
  // The code alone would read "No such file or directory"; for this kind the session decides
  // instead, so the same Error reads differently after each session change below.
  const Error refused{ErrorKind::ForensicRefused, ENOENT, "writeFileAtomic: Forensic Mode"};
  startForensicSession(PersistenceMode::MemoryOnly, std::nullopt, u"/data/Varnek", {});
  EXPECT_EQ(
      errorText(refused),
      u"not written - Forensic Mode (memory only): Varnek saves nothing on this computer (start it with "
      u"--output-root <folder> to save Evidence and reports there)");
  // Of the two spellings of the root, the text shows the first.
  startForensicSession(PersistenceMode::RestrictedOutput, OutputRootPair{u"/cases/c 1", u"/mnt/cases/c 1"},
                       u"/data/Varnek", {});
  EXPECT_EQ(errorText(refused), u"not written - Forensic Mode: output is restricted to /cases/c 1");
  // The session belongs to the process, so normal mode is restored for the tests that follow.
  startForensicSession(PersistenceMode::Normal, std::nullopt, {}, {});
}

TEST(UtfTest, RoundTripAndReplacement) {
  // Covers sequences of one, two, three and four bytes; the last becomes a surrogate pair in
  // UTF-16.
  EXPECT_EQ(utf8ToUtf16("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), u"a\u00E9\u20AC\U0001F600");
  EXPECT_EQ(utf16ToUtf8(u"a\u00E9\u20AC\U0001F600"), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  // The stray byte FF gives one replacement character, and the cut-off sequence E2 82 gives one
  // for its two bytes together.
  EXPECT_EQ(utf8ToUtf16("x\xFFy\xE2\x82"), u"x\uFFFDy\uFFFD");
  EXPECT_EQ(utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");  // encoded surrogate
  const char16_t loneHigh[] = {0xD800, u'A', 0};
  // The literal is split because A is a hexadecimal digit and would otherwise be read as part of
  // the escape before it.
  EXPECT_EQ(toUtf8(loneHigh),
            "\xEF\xBF\xBD"
            "A");
}

}  // namespace
}  // namespace qv
