// Message boxes and the application's one error handler.
#pragma once

#include <QString>

#include <exception>
#include <utility>

namespace zalmo::ui {

// The application title: the caption of every message box and of the main window.
inline constexpr const char* AppTitle = "Zalmo";

// Every modal box the program shows goes through one of these, handed to the windows, so tests
// can record the texts instead of blocking.
class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // Caption "Zalmo", error icon, one OK button.
  virtual void ShowError(const QString& text) = 0;
  // Caption "Zalmo", no icon, one OK button.
  virtual void ShowMessage(const QString& text) = 0;
};

// The real boxes: modal, shown the way Qt shows them.
class QtMessageBoxes final : public MessageBoxes {
 public:
  void ShowError(const QString& text) override;
  void ShowMessage(const QString& text) override;
};

// The error text as shown: trimmed, with a full stop added when it has none.
QString WithFullStop(const QString& text);

// Shows an error in the error box.
void ReportError(MessageBoxes& boxes, const QString& text);

// The error as the player reads it: see platform::ErrorText.
QString ErrorText(const std::exception_ptr& error);

// Runs one event handler, or one step of it. Qt lets no exception through its event loop, so
// whatever escapes ends the handler here and is shown to the player; nothing is undone or
// retried, and the program goes on. True when the handler ran to its end.
template <class Handler>
bool Guarded(MessageBoxes& boxes, Handler&& handler) noexcept {
  try {
    std::forward<Handler>(handler)();
    return true;
  } catch (...) {
    ReportError(boxes, ErrorText(std::current_exception()));
  }
  return false;
}

}  // namespace zalmo::ui
