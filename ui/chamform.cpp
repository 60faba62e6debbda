#include "ui/chamform.h"

#include <algorithm>
#include <string>

#include "game/record.h"
#include "platform/codepage.h"
#include "ui/pnform.h"

namespace zalmo::ui {

namespace {

// Stand-ins for the table's rules until they have a home of their own.
constexpr std::size_t EntrySize = 28;
constexpr std::size_t Places = 5;
constexpr std::size_t TableSize = EntrySize * Places;
constexpr std::size_t NameCapacity = 25;

struct Entry {
  std::string Name;  // code page 1251
  std::uint16_t Score = 0;
};

std::uint16_t ScoreAt(const std::string& table, std::size_t place) {
  const std::size_t at = place * EntrySize + 26;
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(table[at]) |
                                    static_cast<std::uint8_t>(table[at + 1]) << 8);
}

Entry EntryAt(const std::string& table, std::size_t place) {
  const std::size_t at = place * EntrySize;
  const std::size_t length = std::min<std::size_t>(static_cast<std::uint8_t>(table[at]), NameCapacity);
  return {table.substr(at + 1, length), ScoreAt(table, place)};
}

std::string ReadTable(const std::filesystem::path& startDir) {
  return ReadFilePrefix(SysFile(startDir, "Cham.zdt"), TableSize);
}

}  // namespace

TCham::TCham(SideWindowHost& host) : SideWindow(host) {
  setWindowTitle(QStringLiteral("Лучшие результаты"));
  setFixedSize(290, 165);

  const auto label = [this](const char* name, const QString& text, int x, int y) {
    auto* l = new QLabel(text, this);
    l->setObjectName(QString::fromLatin1(name));
    l->adjustSize();
    l->move(x, y);
    return l;
  };
  Label1 = label("Label1", QStringLiteral("Место"), 8, 8);
  Label2 = label("Label2", QStringLiteral("Имя игрока"), 64, 8);
  Label3 = label("Label3", QStringLiteral("Очки"), 256, 8);
  Bevel1 = new Bevel(this, Bevel::Edge::Bottom);
  Bevel1->setObjectName(QStringLiteral("Bevel1"));
  Bevel1->setGeometry(8, 24, 273, 9);

  for (int i = 0; i < 5; ++i) {
    const int y = 40 + 16 * i;
    const QByteArray n = QByteArray::number(i + 1);
    PlaceLabels[i] = label(("Label" + QByteArray::number(i + 4)).constData(),
                           QString::number(i + 1), i == 0 ? 17 : 16, y);
    PlayerNames[i] = label(("PlayerName" + n).constData(), QStringLiteral("None"), 64, y);
    // Scores keep their right edge at x 278 whatever their width.
    Scores[i] = label(("P" + n).constData(), QStringLiteral("0"), 0, y);
    Scores[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Scores[i]->setGeometry(278 - 60, y, 60, Scores[i]->height());
  }

  Bevel2 = new Bevel(this, Bevel::Edge::Bottom);
  Bevel2->setObjectName(QStringLiteral("Bevel2"));
  Bevel2->setGeometry(8, 120, 273, 9);

  Button1 = new QPushButton(QStringLiteral("Закрыть"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(208, 136, 75, 25);
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void TCham::Fill() {
  const std::string table = ReadTable(host_.StartDir());
  for (std::size_t place = 0; place < Places; ++place) {
    const Entry entry = EntryAt(table, place);
    PlayerNames[place]->setText(QString::fromStdU16String(platform::FromCp1251(entry.Name)));
    PlayerNames[place]->adjustSize();
    Scores[place]->setText(QString::number(entry.Score));
  }
}

void TCham::Button1Click() { close(); }

void ConsultBestResults(SideWindowHost& host, TPName& nameWindow, std::uint16_t score) {
  std::string table;
  try {
    table = ReadTable(host.StartDir());
  } catch (const std::exception& error) {
    host.ReportError(error);
    return;
  }
  bool qualifies = false;
  for (std::size_t place = 0; place < Places; ++place) {
    qualifies = qualifies || ScoreAt(table, place) < score;
  }
  if (qualifies) {
    nameWindow.Open();
  } else {
    host.ShowMessage(QStringLiteral("Игра закончена."));
  }
}

void AddBestResult(const std::filesystem::path& startDir, const QString& playerName,
                   std::uint16_t score) {
  std::string table = ReadTable(startDir);
  std::size_t place = 0;
  while (place < Places && ScoreAt(table, place) > score) {
    ++place;
  }
  if (place == Places) {
    return;
  }
  for (std::size_t p = Places - 1; p > place; --p) {
    std::copy_n(table.begin() + static_cast<std::ptrdiff_t>((p - 1) * EntrySize), EntrySize,
                table.begin() + static_cast<std::ptrdiff_t>(p * EntrySize));
  }
  std::string name = platform::ToCp1251(FirstCharacters(playerName, static_cast<int>(NameCapacity)).toStdU16String());
  name.resize(std::min(name.size(), NameCapacity));
  const std::size_t at = place * EntrySize;
  table[at] = static_cast<char>(name.size());
  std::copy(name.begin(), name.end(), table.begin() + static_cast<std::ptrdiff_t>(at + 1));
  table[at + 26] = static_cast<char>(score & 0xFF);
  table[at + 27] = static_cast<char>(score >> 8);
  WriteFileReplacing(SysFile(startDir, "Cham.zdt"),
                     std::span(reinterpret_cast<const std::uint8_t*>(table.data()), table.size()));
}

}  // namespace zalmo::ui
