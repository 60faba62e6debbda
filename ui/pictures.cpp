// The compiled-in pictures, looked up by name.
#include "ui/pictures.h"

#include <QImage>

namespace zalmo::ui {

QPixmap ProgramPicture(std::string_view name) {
  for (const detail::EmbeddedPicture& picture : detail::EmbeddedPictures()) {
    if (name != picture.Name) continue;
    // The image only wraps the compiled-in pixels, which last as long as the program.
    const QImage image(reinterpret_cast<const uchar*>(picture.Pixels), picture.Width,
                       picture.Height, picture.Width * 4, QImage::Format_RGB32);
    return QPixmap::fromImage(image);
  }
  return {};
}

}  // namespace zalmo::ui
