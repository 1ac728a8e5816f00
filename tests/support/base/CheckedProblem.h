#pragma once
// The refusal of a Checked as a text, empty when it holds its value, so that an assertion can compare
// the sentence and a failed one can show it.

#include <string>

#include "core/base/Checked.h"

namespace qv::test {

template <typename T>
std::u16string problemOf(const Checked<T>& checked) {
  return checked ? std::u16string() : checked.problem();
}

}  // namespace qv::test
