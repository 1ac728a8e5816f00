#pragma once
// How the main frame opens the Custom Format Studio, and where a sample is taken from.

#include <cstdint>

namespace qv::app {

enum class StudioOpen : std::uint8_t {
  Auto = 0,                 // the active file's custom profile, else a new profile
  NewProfile = 1,           // a new profile; the template is asked
  EditProfile = 2,          // the named profile, or the active file's
  CloneApplicationLog = 3,  // a new profile from the application-log template, not asked
  FromCurrentLog = 4,       // a new profile proposed from the active file, with its records as the sample
};

enum class SampleSource : std::uint8_t { Line = 0, Record = 1, Selection = 2 };

}  // namespace qv::app
