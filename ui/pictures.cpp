// The compiled-in pictures, looked up by name.
#include "ui/pictures.h"

#include <QImage>

namespace zalmo::ui {

QImage ProgramPicture(std::string_view name) {
  for (const detail::EmbeddedPicture& picture : detail::EmbeddedPictures()) {
    if (name != picture.Name) continue;
    // The image reads the compiled-in pixels, which last as long as the program.
    return QImage(reinterpret_cast<const uchar*>(picture.Pixels), picture.Width, picture.Height,
                  picture.Width * 4, QImage::Format_RGB32);
  }
  return {};
}

}  // namespace zalmo::ui
