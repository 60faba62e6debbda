#include "ui/x11window.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace zalmo::ui {
namespace {

// The Motif window manager hints, as window managers read them.
constexpr std::uint32_t HintFunctions = 1u << 0;
constexpr std::uint32_t HintDecorations = 1u << 1;
constexpr std::uint32_t FunctionMove = 1u << 2;
constexpr std::uint32_t FunctionClose = 1u << 5;
constexpr std::uint32_t DecorBorder = 1u << 1;
constexpr std::uint32_t DecorTitle = 1u << 3;
constexpr std::uint32_t DecorMenu = 1u << 4;

struct MotifHints {
  std::uint32_t flags, functions, decorations;
  std::int32_t inputMode;
  std::uint32_t status;
};

xcb_connection_t* Connection() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

}  // namespace

void SetFixedDialogHints(QWidget* window, bool closable) {
  xcb_connection_t* connection = Connection();
  if (connection == nullptr) return;
  const auto id = static_cast<xcb_window_t>(window->winId());
  static constexpr char Name[] = "_MOTIF_WM_HINTS";
  const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
      xcb_intern_atom_reply(connection,
                            xcb_intern_atom(connection, 0, std::strlen(Name), Name), nullptr),
      &std::free);
  if (!atom) return;
  const MotifHints hints{HintFunctions | HintDecorations,
                         FunctionMove | (closable ? FunctionClose : 0u),
                         DecorBorder | DecorTitle | (closable ? DecorMenu : 0u), 0, 0};
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom->atom, atom->atom, 32,
                      sizeof(hints) / 4, &hints);
  xcb_flush(connection);
}

void TakeFocusNow(QWidget* window) {
  xcb_connection_t* connection = Connection();
  if (connection == nullptr || !window->isVisible()) return;
  xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT,
                      static_cast<xcb_window_t>(window->winId()), XCB_CURRENT_TIME);
  xcb_flush(connection);
}

}  // namespace zalmo::ui
