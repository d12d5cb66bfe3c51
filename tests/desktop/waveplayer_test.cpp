/*
 * Plays small wave files from a temporary directory and checks the name, looping and readiness
 * that the player reports. Playing and Looping are checked straight after Play, but reading goes
 * on after it returns, so Ready is checked only after WaitUntilRead. The header check,
 * LooksLikeWaveFile, is tested without a player.
 */
#include "desktop/waveplayer.h"

#include <gtest/gtest.h>

#include "tests/desktop/wavefile.h"
#include "tests/support/tempdir.h"

namespace veskor {
namespace {

using namespace std::string_literals;
using test::SilentWave;
using test::TempDir;
using test::WaitUntilRead;

TEST(WavePlayer, PlaysAWaveFileOnceOrRepeatedUntilStopped) {
  TempDir dir;
  const std::string wave = dir.Write("chime.wav", SilentWave());
  WavePlayer player;
  EXPECT_EQ(player.Playing(), "");
  EXPECT_FALSE(player.Ready());
  player.Play(wave, true);
  EXPECT_EQ(player.Playing(), wave);
  EXPECT_TRUE(player.Looping());
  ASSERT_TRUE(WaitUntilRead(player));
  EXPECT_TRUE(player.Ready());
  // Playing the same file again without a stop takes over the new looping choice.
  player.Play(wave, false);
  EXPECT_EQ(player.Playing(), wave);
  EXPECT_FALSE(player.Looping());
  player.Stop();
  EXPECT_EQ(player.Playing(), "");
  EXPECT_FALSE(player.Looping());
  // The second Play may have begun another read, which Stop need not have ended.
  EXPECT_TRUE(WaitUntilRead(player));
}

TEST(WavePlayer, FileThatCannotBePlayedPlaysNothing) {
  TempDir dir;
  const std::string wave = dir.Write("chime.wav", SilentWave());
  const struct {
    const char* what;
    std::string path;
  } cases[] = {
      {"empty name", ""},
      {"missing file", dir.File("missing.wav")},
      {"a directory", dir.Path()},
      {"text file", dir.Write("notes.wav", "not a sound at all")},
      {"short file", dir.Write("short.wav", "RIFF")},
      {"other RIFF kind",
       dir.Write("movie.avi", "RIFF\x10\0\0\0AVI LIST"s + std::string(16, '\0'))},
  };
  for (const auto& c : cases) {
    WavePlayer player;
    // A good looping sound comes first, so that there is a name and a looping state to clear;
    // otherwise a Play that did nothing would pass.
    player.Play(wave, true);
    ASSERT_TRUE(WaitUntilRead(player)) << c.what;
    player.Play(c.path, true);
    // The sound before is stopped, and nothing takes its place.
    EXPECT_EQ(player.Playing(), "") << c.what;
    EXPECT_FALSE(player.Looping()) << c.what;
  }
}

TEST(WavePlayer, RecognisesWaveFilesByTheirHeader) {
  TempDir dir;
  EXPECT_TRUE(LooksLikeWaveFile(dir.Write("a.wav", SilentWave())));
  EXPECT_TRUE(LooksLikeWaveFile(dir.Write("no-extension", SilentWave())));
  // Eleven bytes, one short of the twelve up to the end of "WAVE". The s suffix keeps the zero
  // bytes, at which a plain literal would end.
  EXPECT_FALSE(LooksLikeWaveFile(dir.Write("b.wav", "RIFF\x04\0\0\0WAV"s)));
  EXPECT_FALSE(LooksLikeWaveFile(dir.Write("c.wav", "RIFX\x04\0\0\0WAVE"s)));
  EXPECT_FALSE(LooksLikeWaveFile(dir.File("none.wav")));
}

TEST(WavePlayer, NamesLongerThan129BytesAndInUtf8ArePlayedAsGiven) {
  TempDir dir;
  // The first name has 204 bytes; the second holds one letter of two bytes, C3 A9.
  for (const std::string& name : {std::string(200, 'w') + ".wav", "cl\xC3\xA9.wav"s}) {
    const std::string wave = dir.Write(name, SilentWave());
    WavePlayer player;
    player.Play(wave, false);
    EXPECT_EQ(player.Playing(), wave);
    ASSERT_TRUE(WaitUntilRead(player)) << name;
    EXPECT_TRUE(player.Ready()) << name;
  }
}

}  // namespace
}  // namespace veskor
