// A tune started on a thread of its own: opening the synthesizer, loading its soundfont and
// opening the sound device take a good part of a second's tenth, which the window's first
// picture should not wait for.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/music.h"

namespace zalmo::platform {

class BackgroundMusic {
 public:
  using PlayerFactory = std::function<std::unique_ptr<MusicPlayer>()>;
  // Gets the error's text when the player cannot be made or the tune cannot be played. It runs
  // on the starting thread, at most once: it must only hand the text over to its owner's thread.
  using FailureHandler = std::function<void(const std::string&)>;

  // Makes the player and plays `tune` on a thread of its own; returns at once.
  BackgroundMusic(PlayerFactory makePlayer, std::filesystem::path tune, FailureHandler failed);
  // Cancels a start in progress and waits for the step it is in, then stops the tune.
  ~BackgroundMusic();

  BackgroundMusic(const BackgroundMusic&) = delete;
  BackgroundMusic& operator=(const BackgroundMusic&) = delete;

  // Asks a start in progress to make and play nothing more and to hand over no failure; does
  // not wait. A tune already playing goes on.
  void Cancel() { stopping_ = true; }

  // Waits until the start is over; true when the tune plays. Only for the owner's thread.
  bool WaitUntilStarted();

 private:
  void Start(const PlayerFactory& makePlayer, const std::filesystem::path& tune,
             const FailureHandler& failed);

  std::atomic<bool> stopping_{false};
  std::unique_ptr<MusicPlayer> player_;  // set by the starting thread, read after it is joined
  std::thread thread_;                   // last: it starts once everything above is made
};

}  // namespace zalmo::platform
