// What every side window (help, About, options, best results, name entry) shares: the game
// stands still while one is open, and the main window takes no input until it closes.
#pragma once

#include <QDialog>
#include <QMargins>
#include <QTimer>
#include <QWidget>
#include <QString>

#include <optional>

#include "platform/datapaths.h"

namespace zalmo::ui {

// On Wayland a program cannot place its windows: the compositor places a transient child
// over its parent.
bool PlacedByCompositor();

class MessageBoxes;

// The main window's part in the protocol, and what it hands its side windows: where the data
// files are and the message boxes that errors and messages go through.
class SideWindowHost {
 public:
  virtual ~SideWindowHost() = default;
  virtual void StopFallTimer() = 0;
  // Starts the fall timer only while a game is in progress; a running timer is left alone.
  virtual void StartFallTimerIfPlaying() = 0;
  virtual void SetMainEnabled(bool enabled) = 0;
  virtual const platform::DataPaths& Paths() const = 0;
  virtual MessageBoxes& Boxes() = 0;
  // The main window, for stacking and to take the focus back.
  virtual QWidget* MainWidget() = 0;
  // The end of a game: the name typed in the name window, and the table updated with it and
  // the game's score. ChamAdd throws when the table cannot be read or written.
  virtual void SetPlayerName(const QString& name) = 0;
  virtual void ChamAdd() = 0;
};

// A dialog that follows the side-window protocol. Open() runs the opening steps; every way
// of closing (its buttons, the close box, Escape) runs FormClose() before the window hides.
class SideWindow : public QDialog {
 public:
  explicit SideWindow(SideWindowHost& host);

  // Stops the fall timer, disables the main window, fills the window from its file, then
  // shows it centred on the screen, on top, with the focus. When filling throws, the error is
  // reported and the main window is given back; the window is not shown. True when shown.
  bool Open();

  void done(int result) override;

  // Where the compositor refuses the program's requests for the keyboard (Wayland), shows the
  // window anew, once Qt has handled the activation at hand, so that the compositor gives it
  // the keyboard back. False where a request serves. GiveKeyboard asks this first.
  bool ReclaimKeyboard();

 protected:
  // Sets the controls from the window's file; throws when the file cannot be read.
  virtual void Fill() {}
  // The closing steps; false keeps the window open. By default: give the main window back.
  virtual bool FormClose();
  // Enables the main window and starts the fall timer while a game is in progress.
  void GiveBackMain();
  // Gives the main window the keyboard (GiveKeyboard); without a window manager nobody else does.
  void ActivateMain();
  void CentreOnScreen();
  void showEvent(QShowEvent* event) override;
  // The frame around the window as the window system reports it: its margins on each side
  // (all zero before a window manager frames it). Virtual so the window tests can play a window
  // manager's timing.
  virtual QMargins FrameMargins() const;
  // True while the window is shown anew to take the keyboard back: what it holds stays.
  bool ShownAnew() const { return shownAnew_; }

  SideWindowHost& host_;

 private:
  static constexpr int FrameCheckInterval = 25;  // ms
  static constexpr int FrameChecks = 120;        // three seconds in all: a busy machine
  // The frame once the window manager has laid it around the window; none before.
  std::optional<QMargins> KnownFrame() const;
  bool FrameCentred(const QMargins& frame) const;
  QRect Area() const;
  void WatchFrame();
  QMargins framing_;  // the frame the window was last centred with
  QTimer frameWatch_;
  int frameChecks_ = 0;
  bool shownAnew_ = false;
};

}  // namespace zalmo::ui
