// Message boxes and the application's one error handler.
#pragma once

#include <QString>

#include <exception>
#include <utility>

namespace zalmo::ui {

// The application title: the caption of every message box and of the main window.
inline constexpr const char* AppTitle = "Zalmo";

// Every modal box the program shows goes through here, so tests can record the texts
// instead of blocking.
class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // Caption "Zalmo", error icon, one OK button.
  virtual void ShowError(const QString& text) = 0;
  // Caption "Zalmo", no icon, one OK button.
  virtual void ShowMessage(const QString& text) = 0;
};

MessageBoxes& Messages();
// Replaces the boxes; nullptr brings back the real ones.
void SetMessages(MessageBoxes* boxes);

// The error text as shown: trimmed, with a full stop added when it has none.
QString WithFullStop(const QString& text);

// Shows an error in the error box.
void ReportError(const QString& text);

// Runs one event handler. Qt lets no exception through its event loop, so whatever escapes a
// handler ends that handler here and is shown to the player; nothing is undone or retried.
template <class Handler>
void Guarded(Handler&& handler) noexcept {
  try {
    std::forward<Handler>(handler)();
  } catch (const std::exception& error) {
    ReportError(QString::fromUtf8(error.what()));
  } catch (...) {
    ReportError(QStringLiteral("Неизвестная ошибка"));
  }
}

}  // namespace zalmo::ui
