// Wayland alone under mutter: the program as Qt shows it to assistive tools, and the suite
// that reads it.
#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariant>

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktops_e2e.h"

namespace zalmo::e2e {
namespace {

// The program's windows as Qt shows them to assistive tools, through AT-SPI on a bus of the
// test's own: which windows it shows, the one Qt holds active (the one the compositor gave the
// keyboard) and the text where its focus is. What Qt holds active is what the game acts on,
// whatever a library prints.
class Accessible {
 public:
  struct Window {
    std::string title;
    bool active;
    int width, height;
    QString path;
  };

  explicit Accessible(const std::string& address)
      : bus_(QDBusConnection::connectToBus(QString::fromStdString(address), Name())) {}
  ~Accessible() { QDBusConnection::disconnectFromBus(Name()); }
  Accessible(const Accessible&) = delete;
  Accessible& operator=(const Accessible&) = delete;

  // Forgets the program that was seen: a new one has started.
  void Forget() { program_.clear(); }

  // The windows on the screen, in Qt's order.
  std::vector<Window> Windows() {
    std::vector<Window> shown;
    if (!Found()) return shown;
    for (const QString& path : Children(QStringLiteral("/org/a11y/atspi/accessible/root"))) {
      const std::uint32_t state = State(path);
      if (!(state & (1u << Showing))) continue;
      const auto [width, height] = Size(path);
      shown.push_back({Title(path), (state & (1u << Active)) != 0, width, height, path});
    }
    return shown;
  }
  // The title of the window that has the keyboard ("" when none).
  std::string Focus() {
    for (const Window& w : Windows())
      if (w.active) return w.title;
    return {};
  }
  // The text of the focused control in the window that has the keyboard ("" when none has
  // any): what keys typed into a line edit changed.
  std::string FocusedText() {
    for (const Window& w : Windows()) {
      if (!w.active) continue;
      std::vector<QString> open{w.path};
      for (int seen = 0; !open.empty() && seen < 400; ++seen) {
        const QString path = open.back();
        open.pop_back();
        // The items of a list that is not open (a combo box's) hold a focus of their own.
        if (const std::uint32_t state = State(path);
            (state & (1u << Focused)) && !(state & (1u << Transient)))
          return Text(path);
        for (const QString& child : Children(path)) open.push_back(child);
      }
    }
    return {};
  }

 private:

 private:
  // AT-SPI's state numbers.
  static constexpr int Active = 1, Focused = 12, Showing = 25, Transient = 28;
  static QString Name() { return QStringLiteral("zalmo-a11y"); }
  static QString Interface(const char* name) {
    return QStringLiteral("org.a11y.atspi.") + QString::fromLatin1(name);
  }

  // The program is the one client on the bus, besides the test, that answers for the root.
  bool Found() {
    if (!program_.isEmpty()) return true;
    const QDBusReply<QStringList> names = bus_.interface()->registeredServiceNames();
    if (!names.isValid()) return false;
    for (const QString& name : names.value()) {
      if (!name.startsWith(u':') || name == bus_.baseService()) continue;
      program_ = name;
      if (Call(QStringLiteral("/org/a11y/atspi/accessible/root"), "Accessible", "GetChildren", {})
              .type() == QDBusMessage::ReplyMessage)
        return true;
      program_.clear();
    }
    return false;
  }
  QDBusMessage Call(const QString& path, const char* interface, const char* method,
                    const QList<QVariant>& args) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        program_, path,
        std::string_view(interface).starts_with("org.") ? QString::fromLatin1(interface)
                                                        : Interface(interface),
        QString::fromLatin1(method));
    call.setArguments(args);
    return bus_.call(call, QDBus::Block, 2000);
  }
  static bool Replied(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty();
  }
  std::vector<QString> Children(const QString& path) {
    std::vector<QString> paths;
    const QDBusMessage reply = Call(path, "Accessible", "GetChildren", {});
    if (!Replied(reply)) return paths;
    const QDBusArgument list = reply.arguments().front().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
      QString service;
      QDBusObjectPath child;
      list.beginStructure();
      list >> service >> child;
      list.endStructure();
      paths.push_back(child.path());
    }
    list.endArray();
    return paths;
  }
  std::uint32_t State(const QString& path) {
    const QDBusMessage reply = Call(path, "Accessible", "GetState", {});
    if (!Replied(reply)) return 0;
    const QDBusArgument words = reply.arguments().front().value<QDBusArgument>();
    std::uint32_t first = 0;
    words.beginArray();
    if (!words.atEnd()) words >> first;
    while (!words.atEnd()) {
      std::uint32_t more = 0;
      words >> more;
    }
    words.endArray();
    return first;
  }
  std::string Title(const QString& path) {
    const QDBusMessage reply = Call(path, "org.freedesktop.DBus.Properties", "Get",
                                    {Interface("Accessible"), QStringLiteral("Name")});
    if (!Replied(reply)) return {};
    return reply.arguments().front().value<QDBusVariant>().variant().toString().toStdString();
  }
  std::pair<int, int> Size(const QString& path) {
    const QDBusMessage reply = Call(path, "Component", "GetExtents", {QVariant::fromValue(0u)});
    if (!Replied(reply)) return {0, 0};
    const QDBusArgument box = reply.arguments().front().value<QDBusArgument>();
    int x = 0, y = 0, width = 0, height = 0;
    box.beginStructure();
    box >> x >> y >> width >> height;
    box.endStructure();
    return {width, height};
  }
  std::string Text(const QString& path) {
    const QDBusMessage reply = Call(path, "Text", "GetText", {0, -1});
    return Replied(reply) ? reply.arguments().front().toString().toStdString() : std::string();
  }

  QDBusConnection bus_;
  QString program_;
};

// Where a session's programs find the bus of assistive tools: the session bus's org.a11y.Bus,
// as at-spi's launcher serves it, here pointing to the test's own bus and saying that assistive
// tools are on. It answers from a thread of its own: the test waits without an event loop.
class AccessibilityBusName final : public QDBusVirtualObject {
 public:
  AccessibilityBusName(const std::string& session, std::string address)
      : address_(QString::fromStdString(std::move(address))) {
    thread_.start();
    moveToThread(&thread_);
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(session), Name());
    registered_ = bus.registerService(QStringLiteral("org.a11y.Bus")) &&
                  bus.registerVirtualObject(QStringLiteral("/org/a11y/bus"), this);
  }
  ~AccessibilityBusName() override {
    QDBusConnection::disconnectFromBus(Name());
    thread_.quit();
    thread_.wait();
  }
  bool Registered() const { return registered_; }

  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() == u"GetAddress") return connection.send(message.createReply(address_));
    // org.a11y.Status: IsEnabled, ScreenReaderEnabled
    if (message.member() == u"Get")
      return connection.send(message.createReply(QVariant::fromValue(QDBusVariant(true))));
    return false;
  }

 private:
  static QString Name() { return QStringLiteral("zalmo-a11y-name"); }
  QString address_;
  QThread thread_;
  bool registered_ = false;
};

class WaylandTest : public MutterSuite {
 protected:
  static void SetUpTestSuite() {
    MutterSuite::SetUpTestSuite();
    if (mutter_->Missing() || !mutter_->Started()) return;
    const std::filesystem::path socket = mutter_->Runtime() / "a11y-bus";
    bus_ = new Process();
    bus_->Start({"dbus-daemon", "--session", "--nofork", "--address=unix:path=" + socket.string()},
                {.output = mutter_->Runtime() / "a11y-bus.log"});
    if (!xscreen::WaitFor([&] { return std::filesystem::exists(socket); }, 10s, 20ms)) return;
    name_ = new AccessibilityBusName(mutter_->Env("DBUS_SESSION_BUS_ADDRESS"),
                                     "unix:path=" + socket.string());
    if (name_->Registered()) accessible_ = new Accessible("unix:path=" + socket.string());
  }
  static void TearDownTestSuite() {
    delete accessible_;
    accessible_ = nullptr;
    delete name_;
    name_ = nullptr;
    delete bus_;
    bus_ = nullptr;
    MutterSuite::TearDownTestSuite();
  }
  void SetUp() override {
    MutterSuite::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_NE(accessible_, nullptr) << "no bus for the program's accessibility";
    accessible_->Forget();
  }

  // Qt does not say where the pointer is: a click is sent at once.
  std::optional<std::pair<int, int>> Pointer() override { return std::nullopt; }
  // No key is seen arriving: Keys tells each by what it does.
  std::function<bool()> KeyArrives(int, bool) override { return [] { return true; }; }
  // Each key pressed and released at once (held, Qt would repeat it), then waited for until
  // what it does shows: the focused text, the window with the keyboard or the windows shown
  // change. One that did nothing (lost while the compositor set up its keyboard) is sent again.
  ::testing::AssertionResult Keys(const std::vector<int>& codes) override {
    const auto now = [this] {
      std::string seen = accessible_->Focus() + '\n' + accessible_->FocusedText();
      for (const Accessible::Window& w : accessible_->Windows()) seen += '\n' + w.title;
      return seen;
    };
    for (const int code : codes) {
      bool acted = false;
      for (int attempt = 0; attempt < 3 && !acted; ++attempt) {
        if (attempt > 0) std::printf("key %d did nothing: sent again\n", code);
        const std::string before = now();
        if (!mutter_->Key(code, true) || !mutter_->Key(code, false))
          return ::testing::AssertionFailure() << "no key";
        acted = Wait([&] { return now() != before; }, 3s);
      }
      if (!acted) return ::testing::AssertionFailure() << "key " << code << " did nothing";
    }
    return ::testing::AssertionSuccess();
  }
  // Waits until the window of this title has the keyboard, while the program runs.
  bool FocusOn(const std::string& title) {
    return Wait([&] { return accessible_->Focus() == title || !program_.Running(); }) &&
           program_.Running();
  }
  // A click at (x, y), sent again while what it does does not show (one not taken does
  // nothing): `done` tells.
  ::testing::AssertionResult ClickUntil(int x, int y, const std::function<bool()>& done) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (attempt > 0) std::printf("the click at %d,%d did nothing: sent again\n", x, y);
      // The compositor may take the press before the pointer's motion, at the pointer's last
      // place: a box that such a click opened is closed before the click is sent again.
      if (attempt > 0 && BoxOverMain()) {
        if (!mutter_->Key(KEY_ENTER, true) || !mutter_->Key(KEY_ENTER, false))
          return ::testing::AssertionFailure() << "no key";
        (void)Wait([&] { return !BoxOverMain(); }, 3s);
      }
      // A step where the pointer stands, so that its motion is there before the press.
      if (!mutter_->MoveTo(x, y) || !mutter_->Nudge())
        return ::testing::AssertionFailure() << "no motion";
      if (::testing::AssertionResult clicked = Click(x, y); !clicked) return clicked;
      if (Wait(done, 5s)) return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult failed = ::testing::AssertionFailure()
                                        << "the click at " << x << "," << y << " did nothing;";
    for (const Accessible::Window& w : accessible_->Windows())
      failed << " window \"" << w.title << "\" " << w.width << "x" << w.height
             << (w.active ? " active" : "");
    return failed;
  }
  // A box of the program's (titled as the main window, but small) has the keyboard.
  bool BoxOverMain() {
    for (const Accessible::Window& w : accessible_->Windows())
      if (w.active && w.title == "Zalmo" && w.width < ScreenWidth) return true;
    return false;
  }
  // A click on the main window, which the compositor gives the keyboard before it hands the
  // program the click: the open side window of this title takes the keyboard back.
  ::testing::AssertionResult ClickMainAndKeyboardBackOn(const std::string& title) {
    if (::testing::AssertionResult clicked = Click(MainX, MainY); !clicked) return clicked;
    // First the main window has the keyboard, often too briefly to be seen: keys sent before
    // the side window has it back would be lost.
    (void)xscreen::WaitFor([&] { return accessible_->Focus() != title; }, 2s, 5ms);
    if (FocusOn(title)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the keyboard stayed on \"" << accessible_->Focus()
                                         << "\"";
  }
  // The program on the session's bus, as in a GNOME session: Qt finds the assistive tools'
  // bus there.
  void StartWayland() {
    accessible_->Forget();
    StartProgram(false, {{"DBUS_SESSION_BUS_ADDRESS", mutter_->Env("DBUS_SESSION_BUS_ADDRESS")}});
  }

  inline static Process* bus_ = nullptr;
  inline static AccessibilityBusName* name_ = nullptr;
  inline static Accessible* accessible_ = nullptr;
};

}  // namespace
}  // namespace zalmo::e2e
