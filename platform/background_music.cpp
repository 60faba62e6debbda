/*
 * Starts a tune on a worker thread and stops it on destruction. The worker sets the player and the
 * owner reads it only after joining, so the pointer needs no lock; an atomic flag cancels between
 * steps.
 */
#include "platform/background_music.h"

#include <exception>
#include <utility>

#include "platform/errortext.h"

namespace zalmo::platform {

BackgroundMusic::BackgroundMusic(PlayerFactory makePlayer, std::filesystem::path tune,
                                 FailureHandler failed)
    : thread_([this, makePlayer = std::move(makePlayer), tune = std::move(tune),
               failed = std::move(failed)] { Start(makePlayer, tune, failed); }) {}

BackgroundMusic::~BackgroundMusic() {
  Cancel();
  WaitUntilStarted();
  // Must follow the join, since the worker may still be setting player_.
  player_.reset();  // stops the tune
}

bool BackgroundMusic::WaitUntilStarted() {
  if (thread_.joinable()) thread_.join();
  return player_ != nullptr;
}

void BackgroundMusic::Start(const PlayerFactory& makePlayer, const std::filesystem::path& tune,
                            const FailureHandler& failed) {
  std::string error;
  try {
    if (stopping_) return;
    std::unique_ptr<MusicPlayer> player = makePlayer();
    if (stopping_) return;
    player->Play(tune);
    // Reached only if Play did not throw, so a failed start leaves player_ null.
    player_ = std::move(player);
    return;
  } catch (...) {
    error = ErrorText(std::current_exception());
  }
  if (!stopping_ && failed) failed(error);
}

}  // namespace zalmo::platform
