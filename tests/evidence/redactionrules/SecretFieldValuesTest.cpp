#include "evidence/redactionrules/SecretFieldValues.h"

#include <gtest/gtest.h>

#include <string>

#include "ai/redaction/RedactionSet.h"
#include "core/text/utf/Utf.h"
#include "formats/catalogue/BuiltinFormats.h"
#include "formats/profile/FormatContext.h"

namespace qv {
namespace {

// A format whose fields are said to hold no secret name is not parsed for them: for such a format the
// values of every record must come out as they went in, and a format that does redact must be asked.
TEST(SecretFieldValuesTest, AFormatSparedTheParseHasNoValueToReplace) {
  struct Case {
    FormatKind kind;
    std::u16string_view sample;
    std::u16string_view text;
    bool mayName;
    std::size_t replaced;
  };
  const Case cases[] = {
      {kFormatAppLog, u"2024-05-01 10:00:00 INFO [main] app - started\n",
       u"2024-05-01 10:00:01 WARN [main] app - password=Hunter2Secret token: abc", false, 0},
      {kFormatAppLog, u"2024-05-01 10:00:00 INFO [main] app - started\n",
       u"2024-05-01 10:00:01 ERROR [main] app - failed\nSystem.InvalidOperationException: "
       u"secret=QWXZJ7QWXZJ8\n"
       u"   at Foo.Bar()",
       false, 0},
      {kFormatCsv, u"time,user,password,host\n2024-05-01,alice,x,db1\n",
       u"2024-05-01,bob,QWXZJ7QWXZJ8QWXZ,db1", true, 1},
      {kFormatCsv, u"time,user,host\n2024-05-01,alice,db1\n", u"2024-05-01,bob,db1", true, 0},
      {kFormatJsonl, u"{\"a\":1}\n", u"{\"user\":\"bob\",\"password\":\"QWXZJ7QWXZJ8QWXZ\"}", true, 1},
  };
  for (const Case& c : cases) {
    const FormatContext format = makeFormatContext(c.kind, c.sample, {});
    auto redactor = compileRedactionRules({}, {}, {});
    ASSERT_TRUE(redactor);
    std::u16string text(c.text);
    EXPECT_EQ(mayNameSecretFields(format, *redactor), c.mayName) << toUtf8(c.text);
    EXPECT_EQ(redactSecretFieldValues(text, format, *redactor), c.replaced) << toUtf8(c.text);
    if (c.replaced == 0) {
      EXPECT_EQ(text, c.text);
    }
  }
}

}  // namespace
}  // namespace qv
