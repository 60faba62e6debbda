// The program's pictures (logo, button strips, About picture), compiled in as pixels.
#pragma once

#include <QImage>

#include <cstdint>
#include <span>
#include <string_view>

namespace zalmo::ui {

// The picture of that name ("logo", "btn_new", ... "about"); a null image when there is none.
// It reads the compiled-in pixels where they are: no copy is made until one is changed.
// Compiled in, not decoded from resources: start-up 1.15x as long that way (bench/README.md).
QImage ProgramPicture(std::string_view name);

namespace detail {

struct EmbeddedPicture {
  const char* Name;
  int Width;
  int Height;
  const std::uint32_t* Pixels;  // rows of QImage::Format_RGB32
};

// Made from ui/resources at build time.
std::span<const EmbeddedPicture> EmbeddedPictures();

}  // namespace detail

}  // namespace zalmo::ui
