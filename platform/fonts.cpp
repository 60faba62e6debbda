#include "platform/fonts.h"

#include <fontconfig/fontconfig.h>

namespace zalmo::platform {

// A failure here is Qt's to meet and report when it reads the configuration itself.
FontConfigurationLoader::FontConfigurationLoader() : thread_([] { FcInit(); }) {}

}  // namespace zalmo::platform
