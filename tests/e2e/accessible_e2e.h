// The program as Qt shows it to assistive tools, over AT-SPI on a bus of the test's own: the
// same on every desktop, X or Wayland, and on every libwayland release.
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

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xscreen.h"

namespace zalmo::e2e {
namespace {

// The program's windows as Qt shows them to assistive tools, through AT-SPI on a bus of the
// test's own: which windows it shows, the one Qt holds active (the one the compositor gave the
// keyboard), the text where its focus is, and what a window holds. What Qt holds active is what
// the game acts on, whatever a library prints.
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

  // A place on the screen, as Qt gives it.
  struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    int Right() const { return x + width; }
  };
  // One thing a window holds: its role's name as AT-SPI has it ("push button", "table cell",
  // ...), its name and description (a tool tip), and its place.
  struct Node {
    QString path;
    std::string role, name, description;
    Box box;
  };
  // Everything a window holds, depth first; at most `limit` of them.
  std::vector<Node> Descendants(const QString& window, int limit = 3000) {
    std::vector<Node> found;
    std::vector<QString> open{window};
    while (!open.empty() && int(found.size()) < limit) {
      const QString path = open.back();
      open.pop_back();
      if (path != window) found.push_back(Read(path));
      const std::vector<QString> children = Children(path);
      open.insert(open.end(), children.rbegin(), children.rend());
    }
    return found;
  }
  // A table (or a tree of columns) as a player reads it: its column headers and its rows of
  // cells, in Qt's order, and its own place.
  struct Table {
    Box box;
    std::vector<Node> header;
    std::vector<std::vector<Node>> rows;
  };
  // The first table in a window; nothing when it holds none.
  std::optional<Table> FirstTable(const QString& window) {
    for (const Node& node : Descendants(window)) {
      if (node.role != "table" && node.role != "tree table" && node.role != "tree") continue;
      Table table{node.box, {}, {}};
      std::vector<Node> cells;
      for (const QString& child : Children(node.path)) {
        Node cell = Read(child);
        if (cell.role == "column header" || cell.role == "table column header") {
          table.header.push_back(std::move(cell));
        } else if (cell.role == "table cell" || cell.role == "tree item") {
          cells.push_back(std::move(cell));
        }
      }
      const std::size_t columns = table.header.size();
      for (std::size_t first = 0; columns > 0 && first + columns <= cells.size();
           first += columns)
        table.rows.emplace_back(cells.begin() + std::ptrdiff_t(first),
                                cells.begin() + std::ptrdiff_t(first + columns));
      return table;
    }
    return std::nullopt;
  }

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
  std::string Title(const QString& path) { return Property(path, "Name"); }
  std::pair<int, int> Size(const QString& path) {
    const Box box = Extents(path);
    return {box.width, box.height};
  }
  Box Extents(const QString& path) {
    const QDBusMessage reply = Call(path, "Component", "GetExtents", {QVariant::fromValue(0u)});
    if (!Replied(reply)) return {};
    const QDBusArgument box = reply.arguments().front().value<QDBusArgument>();
    Box read;
    box.beginStructure();
    box >> read.x >> read.y >> read.width >> read.height;
    box.endStructure();
    return read;
  }
  std::string Property(const QString& path, const char* name) {
    const QDBusMessage reply = Call(path, "org.freedesktop.DBus.Properties", "Get",
                                    {Interface("Accessible"), QString::fromLatin1(name)});
    if (!Replied(reply)) return {};
    return reply.arguments().front().value<QDBusVariant>().variant().toString().toStdString();
  }
  Node Read(const QString& path) {
    const QDBusMessage role = Call(path, "Accessible", "GetRoleName", {});
    return {path, Replied(role) ? role.arguments().front().toString().toStdString() : "",
            Property(path, "Name"), Property(path, "Description"), Extents(path)};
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

// The test's own bus of assistive tools, named to the program through its session's bus, and
// the program read on it. (Qt 6.4 drops the AT_SPI_BUS_ADDRESS a program could be given instead:
// it says that bus is on before anything of its own listens.)
class AccessibilityBus {
 public:
  AccessibilityBus(const std::filesystem::path& folder, const std::string& session)
      : socket_(folder / "a11y-bus") {
    using namespace std::chrono_literals;
    daemon_.Start({"dbus-daemon", "--session", "--nofork", "--address=" + Address()},
                  {.output = folder / "a11y-bus.log"});
    if (!xscreen::WaitFor([&] { return std::filesystem::exists(socket_); }, 10s, 20ms)) return;
    name_.emplace(session, Address());
    if (name_->Registered()) reader_.emplace(Address());
  }
  std::string Address() const { return "unix:path=" + socket_.string(); }
  // Nothing when the bus or its name could not be set up.
  Accessible* Reader() { return reader_ ? &*reader_ : nullptr; }

 private:
  std::filesystem::path socket_;
  xscreen::Process daemon_;
  std::optional<AccessibilityBusName> name_;
  std::optional<Accessible> reader_;
};

}  // namespace
}  // namespace zalmo::e2e
