// The window tests share one QApplication on the offscreen platform.
#include <QApplication>

#include <gtest/gtest.h>

#include "ui/application.h"

int main(int argc, char* argv[]) {
  ::testing::InitGoogleTest(&argc, argv);
  // ctest sets this; the fallback lets the binary run on its own, without a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  zalmo::ui::Application app(argc, argv);
  zalmo::ui::SetUpApplication(app);
  return RUN_ALL_TESTS();
}
