// The compiled-in pictures, looked up by name.
#include "ui/pictures.h"

#include <QImage>

namespace zalmo::ui {

QImage ProgramPicture(std::string_view name) {
  for (const detail::EmbeddedPicture& picture : detail::EmbeddedPictures()) {
    if (name != picture.Name) continue;
    // The compiled-in pixels last as long as the program; a pixmap would copy them all.
    return QImage(reinterpret_cast<const uchar*>(picture.Pixels), picture.Width, picture.Height,
                  picture.Width * 4, QImage::Format_RGB32);
  }
  return {};
}

}  // namespace zalmo::ui
