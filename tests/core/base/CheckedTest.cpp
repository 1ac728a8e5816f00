#include "core/base/Checked.h"

#include <gtest/gtest.h>

#include <string>

namespace qv {
namespace {

// A refusal with a cause keeps both the sentence and the kind, through a value and through void, and
// passes up unchanged; one without a cause says so.
TEST(CheckedTest, ARefusalKeepsItsSentenceAndItsCause) {
  const Error notFound = makeError(ErrorKind::NotFound, "package");
  const Checked<int> missing = Refusal{u"The package is gone.", notFound};
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.problem(), u"The package is gone.");
  ASSERT_TRUE(missing.hasCause());
  EXPECT_EQ(missing.error(), notFound);

  const Checked<std::u16string> passed = missing.refusal();
  ASSERT_TRUE(passed.hasCause());
  EXPECT_EQ(passed.error().kind, ErrorKind::NotFound);
  EXPECT_EQ(passed.problem(), u"The package is gone.");

  const Checked<void> done = Refusal{{}, makeError(ErrorKind::IoError, "write", 28)};
  ASSERT_FALSE(done);
  EXPECT_TRUE(done.problem().empty());
  EXPECT_EQ(done.error().code, 28u);

  const Checked<int> plain = Refusal{u"Enter a number."};
  EXPECT_FALSE(plain.hasCause());
  EXPECT_FALSE(Checked<void>(Refusal{u"No."}).hasCause());
  EXPECT_EQ(Checked<int>(7).value(), 7);
}

TEST(CheckedDeathTest, ReadingAMissingCauseIsAFault) {
  const Checked<int> plain = Refusal{u"Enter a number."};
  EXPECT_DEATH((void)plain.error(), "");
  EXPECT_DEATH((void)Checked<void>().error(), "");
}

}  // namespace
}  // namespace qv
