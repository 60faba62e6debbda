// The cut itself: the presets, instruments and samples that the played notes reach.
#pragma once

#include <string>

#include "soundfont.h"
#include "tunes.h"

namespace zalmo::cut {

// `in` cut to what `played` sounds, `note` added to its comment; errors name `path`.
SoundFont Cut(const fs::path& path, const SoundFont& in, const Played& played,
              const std::string& note);

}  // namespace zalmo::cut
