#include "platform/fluidsynth_library.h"

#include <dlfcn.h>

#include <atomic>
#include <string>

#include "platform/music.h"

#ifndef ZALMO_FLUIDSYNTH_SONAME
#define ZALMO_FLUIDSYNTH_SONAME "libfluidsynth.so.3"
#endif

namespace zalmo::platform {

namespace {

std::atomic<bool> loaded{false};

}  // namespace

void OpenFluidSynth(const char* soname, FluidSynthLibrary& table) {
  dlerror();
  void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* cause = dlerror();
    throw MusicError(std::string("Не удалось загрузить библиотеку синтезатора «") + soname +
                     "» (" + (cause ? cause : "причина неизвестна") + ")");
  }
  FluidSynthLibrary found;
  const char* missing = nullptr;
#define ZALMO_FLUID_LOOKUP(name)                                                  \
  found.name = reinterpret_cast<decltype(found.name)>(dlsym(handle, #name));      \
  if (!found.name && !missing) missing = #name;
  ZALMO_FLUID_FUNCTIONS(ZALMO_FLUID_LOOKUP)
#undef ZALMO_FLUID_LOOKUP
  if (missing) {
    dlclose(handle);
    throw MusicError(std::string("В библиотеке синтезатора «") + soname + "» нет функции «" +
                     missing + "»");
  }
  // The handle stays open for good: the synthesizer's threads and our log hooks live in it.
  table = found;
}

const FluidSynthLibrary& LoadFluidSynth() {
  // Made once, by the first call that succeeds; a failed one leaves it for the next call.
  static const FluidSynthLibrary library = [] {
    FluidSynthLibrary table;
    OpenFluidSynth(ZALMO_FLUIDSYNTH_SONAME, table);
    loaded = true;
    return table;
  }();
  return library;
}

bool FluidSynthLoaded() { return loaded; }

}  // namespace zalmo::platform
