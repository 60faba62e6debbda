/*
 * Moves X11 keyboard focus to a widget's window on request, and reports when focus arrives there.
 * The first path sends its request straight over Qt's own xcb connection. The second watches the
 * application's raw event stream, so it hears of focus whatever Qt makes of the event. Both do
 * nothing when there is no such connection.
 */
#include "ui/x11window.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace zalmo::ui {
namespace {

// An event that another client sent has this bit set in its type.
constexpr std::uint8_t SentEventBit = 0x80;

xcb_connection_t* Connection() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

class FocusInFilter final : public QObject, public QAbstractNativeEventFilter {
 public:
  FocusInFilter(QWidget* window, std::function<void()> focused)
      : QObject(window), window_(window), focused_(std::move(focused)) {
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
  ~FocusInFilter() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    // The pointer can already be null while the window is being destroyed, since this filter, its
    // child, goes later.
    if (type != "xcb_generic_event_t" || window_.isNull()) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // Masking lets sent events match too: 0x89 becomes 9, XCB_FOCUS_IN.
    if ((event->response_type & ~SentEventBit) != XCB_FOCUS_IN) return false;
    const auto* focus = static_cast<const xcb_focus_in_event_t*>(message);
    // A keyboard grab, or focus that merely follows the pointer, is not a real move of focus to
    // the window.
    if (focus->event == static_cast<xcb_window_t>(window_->winId()) &&
        focus->mode != XCB_NOTIFY_MODE_GRAB && focus->detail != XCB_NOTIFY_DETAIL_POINTER) {
      focused_();
    }
    return false;  // Qt handles the event as ever
  }

 private:
  QPointer<QWidget> window_;
  std::function<void()> focused_;
};

}  // namespace

// Fails without: WindowsTest.StaysOnTopWhateverActivates.../Help_NoWindowManager (windows_e2e).
void TakeFocusNow(QWidget* window) {
  xcb_connection_t* connection = Connection();
  if (connection == nullptr || !window->isVisible()) return;
  const auto id = static_cast<xcb_window_t>(window->winId());
  // Only a window on the screen can take the focus; one not yet mapped takes it on mapping.
  const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id),
                                      nullptr),
      &std::free);
  // The server answers a focus request for an unviewable window with an error.
  if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) return;
  // XCB_CURRENT_TIME stands for the server's own clock, so the request can't count as stale.
  xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, id, XCB_CURRENT_TIME);
  // xcb buffers requests; without the flush this one could wait.
  xcb_flush(connection);
}

void OnXFocusIn(QWidget* window, std::function<void()> focused) {
  if (Connection() == nullptr) return;
  // Each call adds another filter, so registering twice calls back twice.
  new FocusInFilter(window, std::move(focused));  // owned by the window
}

}  // namespace zalmo::ui
