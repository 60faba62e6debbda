#include "platform/fluidsynth_module.h"

#include <dlfcn.h>

#include <string>

namespace zalmo::platform {

MakeFluidSynthPlayerFunction OpenFluidSynthModule(const char* file) {
  dlerror();
  void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* cause = dlerror();
    throw MusicError(std::string("Не удалось загрузить библиотеку синтезатора «") + file +
                     "» (" + (cause ? cause : "причина неизвестна") + ")");
  }
  constexpr const char* entry = "ZalmoMakeFluidSynthPlayer";
  auto make = reinterpret_cast<MakeFluidSynthPlayerFunction>(dlsym(handle, entry));
  if (!make) {
    dlclose(handle);
    throw MusicError(std::string("В библиотеке синтезатора «") + file + "» нет функции «" +
                     entry + "»");
  }
  // The handle stays open for good: the players' code, their threads and FluidSynth's log
  // hooks live in it.
  return make;
}

MakeFluidSynthPlayerFunction LoadFluidSynthModule() {
  // Opened once, by the first call that succeeds; a failed one leaves it for the next call.
  static const MakeFluidSynthPlayerFunction make = OpenFluidSynthModule(ZALMO_FLUIDSYNTH_MODULE);
  return make;
}

}  // namespace zalmo::platform
