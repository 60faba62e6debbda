// The window tests share one QApplication on the offscreen platform.
#include <QApplication>
#include <QSettings>

#include <gtest/gtest.h>

#include "tests/support/scratch_folder.h"
#include "ui/application.h"

int main(int argc, char* argv[]) {
  ::testing::InitGoogleTest(&argc, argv);
  // ctest sets this; the fallback lets the binary run on its own, without a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt's file dialogs keep their columns and folders in the user's settings: here in a folder
  // of the run's own, so no earlier run and no other program shapes the dialogs tested.
  const zalmo::support::ScratchFolder settings("zalmo-ui-settings");
  const QString settingsPath = QString::fromStdString(settings.Path().string());
  for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
    QSettings::setPath(format, QSettings::UserScope, settingsPath);
  zalmo::ui::Application app(argc, argv);
  zalmo::ui::SetUpApplication(app);
  return RUN_ALL_TESTS();
}
