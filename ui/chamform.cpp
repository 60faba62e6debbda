// The best-results window and the end of a game's visit to the table.
#include "ui/chamform.h"

#include <QFontMetrics>

#include "game/cham.h"
#include "platform/codepage.h"
#include "platform/gamefiles.h"
#include "ui/messages.h"
#include "ui/names.h"
#include "ui/pnform.h"

namespace zalmo::ui {

// Builds the rows with placeholder texts, "None" and 0, which stand until Fill puts in the table's
// entries.
TCham::TCham(SideWindowHost& host) : SideWindow(host) {
  setWindowTitle(QStringLiteral("Лучшие результаты"));
  setFixedSize(290, 165);

  Label1 = MakeLabel(this, "Label1", QStringLiteral("Место"), 8, 8);
  Label2 = MakeLabel(this, "Label2", QStringLiteral("Имя игрока"), 64, 8);
  Label3 = MakeLabel(this, "Label3", QStringLiteral("Очки"), 256, 8);
  Bevel1 = new BevelLine(this, BevelLine::Edge::Bottom);
  Bevel1->setObjectName(QStringLiteral("Bevel1"));
  Bevel1->setGeometry(8, 24, 273, 9);

  // Rows lie 16 pixels apart from 40, so the fifth is at 104 and just clears Bevel2 at 120;
  // another place would need the lower part moved.
  for (int i = 0; i < int{ChamPlaces}; ++i) {
    const int y = 40 + 16 * i;
    const QByteArray n = QByteArray::number(i + 1);
    // The byte array behind this name dies at the end of the statement, so MakeLabel must not keep
    // the pointer.
    PlaceLabels[i] = MakeLabel(this, ("Label" + QByteArray::number(i + 4)).constData(),
                               QString::number(i + 1), i == 0 ? 17 : 16, y);
    PlayerNames[i] =
        MakeLabel(this, ("PlayerName" + n).constData(), QStringLiteral("None"), 64, y);
    Scores[i] = MakeLabel(this, ("P" + n).constData(), QStringLiteral("0"), 0, y);
    // The x of 0 given above is provisional: the label is placed by its right edge, which depends
    // on the width of its text.
    SetRightAlignedText(Scores[i], Scores[i]->text(), ScoreRight);
  }

  Bevel2 = new BevelLine(this, BevelLine::Edge::Bottom);
  Bevel2->setObjectName(QStringLiteral("Bevel2"));
  Bevel2->setGeometry(8, 120, 273, 9);

  Button1 = new QPushButton(QStringLiteral("Закрыть"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(208, 136, 75, 25);
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

// The table is loaded before any label is touched, so an error thrown by the load leaves the rows
// as they were.
void TCham::Fill() {
  const TChamTable table = platform::LoadChamTable(host_.Paths().BestResults);
  for (std::size_t place = 0; place < ChamPlaces; ++place) {
    const TChamEntry& entry = table.Entries[place];
    // The score goes first, because its left edge sets the room for the name.
    SetRightAlignedText(Scores[place], QString::number(entry.Score), ScoreRight);
    // Twenty-five wide letters are wider than the row: the name gives way before the score,
    // cut with "…", and the whole name is its hint.
    QLabel* name = PlayerNames[place];
    const QString full = QString::fromStdU16String(platform::FromCp1251(entry.Name()));
    // With the name at 64 and a score starting at 248, the room is 248 - 6 - 64 = 178 pixels.
    const int room = Scores[place]->x() - NameScoreGap - name->x();
    const QString shown = QFontMetrics(name->font()).elidedText(full, Qt::ElideRight, room);
    name->setText(shown);
    // The labels are reused at each filling, so a name that fits must clear the hint an earlier,
    // longer one may have left.
    name->setToolTip(shown == full ? QString() : full);
    // No layout manages the label, so it has to be resized to its new text here.
    name->adjustSize();
  }
}

void TCham::Button1Click() { close(); }

void ConsultBestResults(SideWindowHost& host, TPName& nameWindow, std::uint16_t score) {
  TChamTable table;
  // The guard covers the load alone; the table is declared outside it so that the test below can
  // use it.
  if (!Guarded(host.Boxes(), [&] { table = platform::LoadChamTable(host.Paths().BestResults); })) return;
  if (Qualifies(table, score)) {
    // The score is not stored here: the name is still to be asked for, and AddBestResult writes
    // both later.
    nameWindow.Open();
  } else {
    host.Boxes().ShowMessage(QStringLiteral("Игра закончена."));
  }
}

void AddBestResult(const std::filesystem::path& file, const QString& playerName,
                   std::uint16_t score) {
  // The name is put through KeptName while still Unicode, then encoded as CP1251, the encoding
  // Fill decodes when it shows the table.
  platform::ChamAddToFile(file, platform::ToCp1251(KeptName(playerName).toStdU16String()), score);
}

}  // namespace zalmo::ui
