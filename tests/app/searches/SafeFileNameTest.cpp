// The file name proposed for saved results: free text made safe to use as a file name.

#include <gtest/gtest.h>

#include <string>

#include "app/searches/SearchDialogs.h"
#include "core/text/utf/Utf.h"

namespace qv::app {
namespace {

TEST(SafeFileNameTest, ReplacesWhatAFileNameCannotHoldCutsAndTrims) {
  const struct {
    std::u16string text;
    std::u16string expected;
  } cases[] = {
      {u"level = ERROR in /var/log", u"level = ERROR in -var-log"},
      {u"a\\b:c*d?e\"f<g>h|i\tj", u"a-b-c-d-e-f-g-h-i-j"},
      {std::u16string(100, u'x'), std::u16string(80, u'x')},
      {u"trailing. . ", u"trailing"},
      {u". . .", u"Search results"},
      {u"", u"Search results"},
  };
  for (const auto& c : cases) EXPECT_EQ(toUtf8(safeFileName(c.text)), toUtf8(c.expected)) << toUtf8(c.text);
}

}  // namespace
}  // namespace qv::app
