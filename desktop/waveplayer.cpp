#include "desktop/waveplayer.h"

#include <QFile>
#include <QSoundEffect>
#include <QUrl>

#include "desktop/filenames.h"

namespace veskor {

WavePlayer::WavePlayer() = default;
WavePlayer::~WavePlayer() = default;

bool LooksLikeWaveFile(const std::string& path) {
  QFile file(DecodeFileName(path));
  if (!file.open(QIODevice::ReadOnly)) {
    return false;
  }
  const QByteArray head = file.read(12);
  return head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE";
}

void WavePlayer::Play(const std::string& path, bool loop) {
  Stop();
  // The sound library prints a warning for a file it cannot decode; checking the header first
  // keeps a bad name silent, as the sound call it stands in for was.
  if (path.empty() || !LooksLikeWaveFile(path)) {
    return;
  }
  // Made on first use: the sound service is only contacted when there is something to play.
  if (!effect_) {
    effect_ = std::make_unique<QSoundEffect>();
  }
  effect_->setSource(QUrl::fromLocalFile(DecodeFileName(path)));
  effect_->setLoopCount(loop ? QSoundEffect::Infinite : 1);
  effect_->play();
  playing_ = path;
  looping_ = loop;
}

bool WavePlayer::Loading() const {
  return effect_ && effect_->status() == QSoundEffect::Loading;
}

bool WavePlayer::Ready() const {
  return effect_ && effect_->status() == QSoundEffect::Ready;
}

void WavePlayer::Stop() {
  if (effect_) {
    effect_->stop();
  }
  playing_.clear();
  looping_ = false;
}

}  // namespace veskor
