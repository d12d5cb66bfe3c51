// A small player for wave files: one sound at a time, played once or repeated until stopped.
#pragma once

#include <memory>
#include <string>

class QSoundEffect;

namespace veskor {

class WavePlayer {
 public:
  WavePlayer();
  ~WavePlayer();
  WavePlayer(const WavePlayer&) = delete;
  WavePlayer& operator=(const WavePlayer&) = delete;

  // Stops any sound, then starts the wave file at path (the platform's bytes, any length), once
  // or repeated until Stop. A file that is missing or not a wave file plays nothing, silently.
  void Play(const std::string& path, bool loop);
  // Stops the sound, if any.
  void Stop();

  // The file last started and not stopped since (a sound played once may have ended); empty
  // when nothing was started.
  const std::string& Playing() const { return playing_; }
  // Whether the sound being played repeats.
  bool Looping() const { return looping_; }
  // Whether the file last started is still being read. The sound library reads on a thread of
  // its own and may leak a read that the end of the program cuts short.
  bool Loading() const;
  // Whether the file last started has been read and decoded, so that it can be heard.
  bool Ready() const;

 private:
  std::unique_ptr<QSoundEffect> effect_;
  std::string playing_;
  bool looping_ = false;
};

// Whether the file at path starts like a wave file (a RIFF container of the WAVE kind).
bool LooksLikeWaveFile(const std::string& path);

}  // namespace veskor
