// The name window: asks the player whose score enters the best results for a name.
#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QHash>
#include <QSet>

#include "ui/sidewindow.h"

namespace zalmo::ui {

class TPName : public SideWindow {
 public:
  explicit TPName(SideWindowHost& host);

  void Button1Click();
  // While the window waits for another try, nothing may start a game under it: it comes back
  // on top with the keyboard instead. True when it is open.
  bool RaiseIfOpen();

  QLineEdit* Edit1;
  QPushButton* Button1;

 protected:
  // Enables the main window, hands the name over and adds it to the table; when the table
  // cannot be read or written the error is reported and the window stays for another try.
  // An entry given up closes without writing.
  bool FormClose() override;
  // A new entry: no update has failed yet.
  void Fill() override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // A key held down since before the window opened (the Space that ended the game) repeats
  // into it: its repeats type nothing; once released, it types again.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool updateFailed_ = false;  // since this entry was asked for
  bool givingUp_ = false;      // the closing under way writes nothing
  bool confirming_ = false;    // the closing under way is OK's
  QSet<int> pressedHere_;      // keys first pressed while the window was open
  QHash<int, quint64> releasedAt_;  // the time of each key's last release
};

}  // namespace zalmo::ui
