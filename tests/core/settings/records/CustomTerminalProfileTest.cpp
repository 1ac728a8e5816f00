/*
 * Runs `isValidSshDestination` over a table of accepted and refused texts; a leading dash matters
 * because ssh would take such a text as an option.
 */
#include "core/settings/records/CustomTerminalProfile.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"

namespace qv {
namespace {

TEST(TerminalProfileTest, SshDestinationsThatCannotBeReadAsOptions) {
  // These two pin the limit: 255 characters pass and 256 fail. `Case` holds views, so both strings
  // must outlive the table.
  const std::u16string longest(255, u'h');
  const std::u16string tooLong(256, u'h');
  struct Case {
    std::u16string_view text;
    bool valid;
  };
  const Case cases[] = {
      {u"ops@build-01.example.com", true},
      {u"[fe80::1%eth0]", true},
      {u"host.example.com:2222", true},
      {u"user_name@10.0.0.7", true},
      {longest, true},
      {u"", false},
      {u"-oProxyCommand=evil", false},
      {u"user@host=x", false},
      {u"user@host name", false},
      {u"host;reboot", false},
      {u"host\n", false},
      {tooLong, false},
  };
  for (const Case& c : cases) EXPECT_EQ(isValidSshDestination(c.text), c.valid) << utf16ToUtf8(c.text);
}

}  // namespace
}  // namespace qv
