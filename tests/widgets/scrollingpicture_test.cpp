#include "widgets/scrollingpicture.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>
#include <memory>
#include <vector>

#include "tests/desktop/wavefile.h"
#include "tests/support/tempdir.h"
#include "widgets/dialogbase.h"

namespace veskor {
namespace {

using test::SilentWave;
using test::TempDir;
using test::WaitUntilRead;

// Every row of the test bands has a colour of its own.
QRgb RowColour(int row) {
  return qRgb(row % 256, (row * 7 + 13) % 256, 255 - row % 256);
}

QPixmap Band(int rows, int width = 100) {
  QImage image(width, rows, QImage::Format_RGB32);
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < width; ++x) {
      image.setPixel(x, y, RowColour(y));
    }
  }
  return QPixmap::fromImage(image);
}

QImage Grab(QWidget& widget) {
  return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Whether each row of client within image shows band row (offset + y) modulo bandRows, over
// the first `columns` columns.
testing::AssertionResult ShowsBand(const QImage& image, QRect client, int offset, int bandRows,
                                   int columns = -1) {
  const int width = columns < 0 ? client.width() : columns;
  for (int y = 0; y < client.height(); ++y) {
    const QRgb want = RowColour((offset + y) % bandRows);
    for (int x = 0; x < width; ++x) {
      const QRgb got = image.pixel(client.left() + x, client.top() + y) | 0xff000000u;
      if (got != want) {
        return testing::AssertionFailure()
               << "client row " << y << " column " << x << " shows " << std::hex << got
               << " instead of band row " << std::dec << (offset + y) % bandRows;
      }
    }
  }
  return testing::AssertionSuccess();
}

void Tick(ScrollingPicture& scroll, int times) {
  for (int i = 0; i < times; ++i) {
    scroll.Tick();
  }
}

// A form holding one control as its designer would have set it up; the ticks in these tests are
// driven by hand, so the real timer is slowed down to stay out of the way unless a test wants
// the default interval.
struct Form {
  DialogBase form;
  ScrollingPicture* scroll;
  explicit Form(bool slowTimer = true) : scroll(new ScrollingPicture(&form)) {
    form.resize(120, 120);
    scroll->move(10, 10);
    if (slowTimer) {
      scroll->SetScrollTime(5000);
    }
  }
  void Load(const std::function<void(ScrollingPicture&)>& properties) {
    scroll->BeginLoading();
    properties(*scroll);
    scroll->Loaded();
  }
  void Show() {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  }
};

TEST(ScrollingPicture, StartsStoppedWithItsInitialValues) {
  ScrollingPicture scroll;
  EXPECT_EQ(scroll.size(), QSize(80, 80));
  EXPECT_TRUE(scroll.AutoScroll());
  EXPECT_TRUE(scroll.Bitmap().isNull());
  EXPECT_EQ(scroll.BorderStyle(), FrameStyle::Single);
  EXPECT_FALSE(scroll.ClickScroll());
  EXPECT_EQ(scroll.Color(), scroll.palette().color(QPalette::Base));
  EXPECT_EQ(scroll.LoopsLeft(), 0);
  EXPECT_FALSE(scroll.ScrollIt());
  EXPECT_EQ(scroll.ScrollLoops(), 0);
  EXPECT_EQ(scroll.ScrollStep(), 1);
  EXPECT_EQ(scroll.ScrollTime(), 50);
  EXPECT_EQ(scroll.SoundFile(), "");
  EXPECT_TRUE(scroll.SoundLoop());
  EXPECT_EQ(scroll.ScrollOffset(), 0);
  EXPECT_FALSE(scroll.HasWindow());
  EXPECT_FALSE(scroll.Timer().isActive());
  EXPECT_EQ(scroll.contentsRect(), QRect(1, 1, 78, 78));
}

TEST(ScrollingPicture, NewControlOnAFormScrollsOnePixelEvery50MsWithoutEnd) {
  Form f(false);
  f.Load([](ScrollingPicture& s) { s.SetBitmap(Band(100)); });
  EXPECT_FALSE(f.scroll->Timer().isActive());
  f.Show();
  EXPECT_TRUE(f.scroll->HasWindow());
  EXPECT_TRUE(f.scroll->ScrollIt());
  ASSERT_TRUE(f.scroll->Timer().isActive());
  EXPECT_EQ(f.scroll->Timer().interval(), 50);
  const int start = f.scroll->ScrollOffset();
  Tick(*f.scroll, 1);
  EXPECT_EQ(f.scroll->ScrollOffset(), (start + 1) % 100);
  Tick(*f.scroll, 1000);
  EXPECT_TRUE(f.scroll->ScrollIt());
  EXPECT_TRUE(f.scroll->Timer().isActive());
  // The real timer moves it too: a tick is due every 50 ms, but a loaded machine may deliver
  // the first one late, so wait for it rather than a fixed time.
  const int before = f.scroll->ScrollOffset();
  EXPECT_TRUE(QTest::qWaitFor([&] { return f.scroll->ScrollOffset() != before; }, 20000));
}

TEST(ScrollingPicture, TwoPassesOverA100RowBandStopAfter200TicksAtTheTopRow) {
  Form f;
  std::vector<QObject*> completions;
  f.Load([&](ScrollingPicture& s) {
    s.SetBitmap(Band(100));
    s.SetBorderStyle(FrameStyle::None);
    s.SetScrollLoops(2);
    s.SetOnScrollComplete([&](QObject* sender) { completions.push_back(sender); });
  });
  f.Show();
  ASSERT_EQ(f.scroll->ScrollOffset(), 0);
  EXPECT_EQ(f.scroll->LoopsLeft(), 2);
  Tick(*f.scroll, 99);
  EXPECT_EQ(f.scroll->LoopsLeft(), 2);
  Tick(*f.scroll, 1);
  EXPECT_EQ(f.scroll->ScrollOffset(), 0);
  EXPECT_EQ(f.scroll->LoopsLeft(), 1);
  Tick(*f.scroll, 99);
  EXPECT_EQ(f.scroll->ScrollOffset(), 99);
  EXPECT_TRUE(f.scroll->ScrollIt());
  EXPECT_TRUE(completions.empty());
  Tick(*f.scroll, 1);
  EXPECT_FALSE(f.scroll->ScrollIt());
  EXPECT_FALSE(f.scroll->Timer().isActive());
  EXPECT_EQ(f.scroll->ScrollOffset(), 0);
  ASSERT_EQ(completions.size(), 1u);
  EXPECT_EQ(completions[0], f.scroll);
  EXPECT_TRUE(ShowsBand(Grab(*f.scroll), f.scroll->contentsRect(), 0, 100));
}

TEST(ScrollingPicture, StepOf3WrapsFrom99To2AndCountsOnePass) {
  Form f;
  f.Load([](ScrollingPicture& s) {
    s.SetBitmap(Band(100));
    s.SetScrollLoops(5);
    s.SetScrollStep(3);
  });
  f.Show();
  Tick(*f.scroll, 33);
  EXPECT_EQ(f.scroll->ScrollOffset(), 99);
  EXPECT_EQ(f.scroll->LoopsLeft(), 5);
  Tick(*f.scroll, 1);
  EXPECT_EQ(f.scroll->ScrollOffset(), 2);
  EXPECT_EQ(f.scroll->LoopsLeft(), 4);
  Tick(*f.scroll, 1);
  EXPECT_EQ(f.scroll->ScrollOffset(), 5);
  EXPECT_EQ(f.scroll->LoopsLeft(), 4);
}

TEST(ScrollingPicture, StepBelowOneIsIgnored) {
  ScrollingPicture scroll;
  scroll.SetScrollStep(4);
  const std::int16_t steps[] = {0, -1, -32768};
  for (const std::int16_t step : steps) {
    scroll.SetScrollStep(step);
    EXPECT_EQ(scroll.ScrollStep(), 4) << step;
  }
}

TEST(ScrollingPicture, ScrollTimeTakes10To5000AndRestartsARunningTimer) {
  const struct {
    std::int32_t value;
    std::int32_t kept;
  } cases[] = {{9, 50}, {5001, 50}, {10, 10}, {5000, 5000}, {-1, 50}, {50, 50}, {777, 777}};
  for (const auto& c : cases) {
    Form f(false);
    f.Load([](ScrollingPicture& s) { s.SetBitmap(Band(100)); });
    f.Show();
    f.scroll->SetScrollTime(c.value);
    EXPECT_EQ(f.scroll->ScrollTime(), c.kept) << c.value;
    EXPECT_TRUE(f.scroll->Timer().isActive()) << c.value;
    EXPECT_EQ(f.scroll->Timer().interval(), c.kept) << c.value;
  }
  // A stopped control only stores the value.
  ScrollingPicture stopped;
  stopped.SetScrollTime(300);
  EXPECT_EQ(stopped.ScrollTime(), 300);
  EXPECT_FALSE(stopped.Timer().isActive());
}

TEST(ScrollingPicture, ClickStopsAndResumesFromTheSameOffsetWithThePassesReset) {
  Form f;
  std::vector<QObject*> clicks;
  f.Load([&](ScrollingPicture& s) {
    s.SetBitmap(Band(10));
    s.SetScrollLoops(3);
    s.SetClickScroll(true);
    s.SetOnClick([&](QObject* sender) { clicks.push_back(sender); });
  });
  f.Show();
  Tick(*f.scroll, 12);
  ASSERT_EQ(f.scroll->ScrollOffset(), 2);
  ASSERT_EQ(f.scroll->LoopsLeft(), 2);
  QTest::mouseClick(f.scroll, Qt::LeftButton, {}, QPoint(40, 40));
  EXPECT_FALSE(f.scroll->ScrollIt());
  EXPECT_FALSE(f.scroll->Timer().isActive());
  EXPECT_EQ(f.scroll->ScrollOffset(), 2);
  QTest::mouseClick(f.scroll, Qt::LeftButton, {}, QPoint(40, 40));
  EXPECT_TRUE(f.scroll->ScrollIt());
  EXPECT_TRUE(f.scroll->Timer().isActive());
  EXPECT_EQ(f.scroll->ScrollOffset(), 2);
  EXPECT_EQ(f.scroll->LoopsLeft(), 3);
  EXPECT_EQ(clicks, (std::vector<QObject*>{f.scroll, f.scroll}));
}

TEST(ScrollingPicture, ClickWithoutClickScrollOnlyCallsOnClick) {
  Form f;
  int clicks = 0;
  f.Load([&](ScrollingPicture& s) {
    s.SetBitmap(Band(10));
    s.SetOnClick([&](QObject*) { ++clicks; });
  });
  f.Show();
  QTest::mouseClick(f.scroll, Qt::LeftButton, {}, QPoint(40, 40));
  EXPECT_TRUE(f.scroll->ScrollIt());
  EXPECT_TRUE(f.scroll->Timer().isActive());
  f.scroll->SetScrollIt(false);
  f.scroll->Click();
  EXPECT_FALSE(f.scroll->ScrollIt());
  EXPECT_EQ(clicks, 2);
}

TEST(ScrollingPicture, AutoScrollOffKeepsAStoredScrollItFromStarting) {
  Form f;
  f.Load([](ScrollingPicture& s) {
    s.SetBitmap(Band(100));
    s.SetAutoScroll(false);
    s.SetScrollIt(true);
  });
  EXPECT_FALSE(f.scroll->Timer().isActive());
  f.Show();
  EXPECT_TRUE(f.scroll->HasWindow());
  EXPECT_TRUE(f.scroll->ScrollIt());
  EXPECT_FALSE(f.scroll->Timer().isActive());
  f.scroll->SetScrollIt(true);
  EXPECT_FALSE(f.scroll->Timer().isActive());
  f.scroll->SetScrollIt(false);
  f.scroll->SetScrollIt(true);
  EXPECT_TRUE(f.scroll->Timer().isActive());
}

TEST(ScrollingPicture, ScrollItBeforeTheWindowExistsMakesItAndStarts) {
  ScrollingPicture scroll;
  scroll.SetBitmap(Band(100));
  scroll.SetScrollLoops(4);
  scroll.SetScrollIt(true);
  EXPECT_TRUE(scroll.HasWindow());
  EXPECT_TRUE(scroll.Timer().isActive());
  EXPECT_EQ(scroll.LoopsLeft(), 4);
}

TEST(ScrollingPicture, ClosingTheOwnerRunsItsOwnHandlerFirstThenStops) {
  TempDir dir;
  const std::string wave = dir.Write("roll.wav", SilentWave());
  const struct {
    const char* how;
    std::function<void(QDialog&)> close;
  } ways[] = {
      {"window Close", [](QDialog& d) { d.close(); }},
      {"OK", [](QDialog& d) { d.accept(); }},
      {"Cancel", [](QDialog& d) { d.reject(); }},
  };
  for (const auto& way : ways) {
    Form f;
    std::vector<std::string> log;
    f.form.SetOnClose([&](QObject* sender, CloseAction& action) {
      EXPECT_EQ(sender, &f.form) << way.how;
      EXPECT_EQ(action, CloseAction::Hide) << way.how;
      log.push_back(f.scroll->Timer().isActive() && !f.scroll->Sound().Playing().empty()
                        ? "own handler while scrolling"
                        : "own handler after stop");
    });
    f.Load([&](ScrollingPicture& s) {
      s.SetBitmap(Band(100));
      s.SetSoundFile(wave);
    });
    f.Show();
    ASSERT_TRUE(f.scroll->Timer().isActive()) << way.how;
    EXPECT_EQ(f.scroll->Sound().Playing(), wave) << way.how;
    EXPECT_TRUE(f.scroll->Sound().Looping()) << way.how;
    way.close(f.form);
    EXPECT_EQ(log, std::vector<std::string>{"own handler while scrolling"}) << way.how;
    EXPECT_FALSE(f.form.isVisible()) << way.how;
    EXPECT_FALSE(f.scroll->ScrollIt()) << way.how;
    EXPECT_FALSE(f.scroll->Timer().isActive()) << way.how;
    EXPECT_EQ(f.scroll->Sound().Playing(), "") << way.how;
    EXPECT_FALSE(f.scroll->HasWindow()) << way.how;
    EXPECT_TRUE(WaitUntilRead(f.scroll->Sound())) << way.how;
  }
}

TEST(ScrollingPicture, OwnerWithoutHandlerStillStopsOnClose) {
  Form f;
  f.Load([](ScrollingPicture& s) { s.SetBitmap(Band(100)); });
  f.Show();
  ASSERT_TRUE(f.scroll->Timer().isActive());
  f.form.close();
  EXPECT_FALSE(f.scroll->Timer().isActive());
  EXPECT_FALSE(f.scroll->ScrollIt());
}

TEST(ScrollingPicture, ReopenedOwnerStartsTheBandAgainFromItsTop) {
  Form f;
  f.Load([](ScrollingPicture& s) { s.SetBitmap(Band(100)); });
  f.Show();
  Tick(*f.scroll, 30);
  f.form.close();
  EXPECT_EQ(f.scroll->ScrollOffset(), 30);
  f.Show();
  EXPECT_TRUE(f.scroll->Timer().isActive());
  EXPECT_EQ(f.scroll->ScrollOffset(), 0);
}

TEST(ScrollingPicture, ControlGoneBeforeItsOwnerGivesTheOwnerItsHandlerBack) {
  Form f;
  int ownCalls = 0;
  f.form.SetOnClose([&](QObject*, CloseAction&) { ++ownCalls; });
  f.Load([](ScrollingPicture& s) { s.SetBitmap(Band(100)); });
  f.Show();
  delete f.scroll;
  f.form.close();
  EXPECT_EQ(ownCalls, 1);
  EXPECT_FALSE(f.form.isVisible());
}

TEST(ScrollingPicture, ControlNotOnAFormHooksNothing) {
  QWidget plain;
  auto* scroll = new ScrollingPicture(&plain);
  scroll->BeginLoading();
  scroll->SetBitmap(Band(100));
  scroll->Loaded();
  plain.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&plain));
  EXPECT_TRUE(scroll->Timer().isActive());
  plain.close();
  // Only a form's closing stops it; a plain window going away leaves it as it is.
  EXPECT_TRUE(scroll->ScrollIt());
}

TEST(ScrollingPicture, WindowGoingAwayStopsTheTimerButKeepsScrollIt) {
  Form f;
  f.Load([](ScrollingPicture& s) { s.SetBitmap(Band(100)); });
  f.Show();
  Tick(*f.scroll, 7);
  f.scroll->DestroyWindow();
  EXPECT_TRUE(f.scroll->ScrollIt());
  EXPECT_FALSE(f.scroll->Timer().isActive());
  f.scroll->CreateWindow();
  EXPECT_TRUE(f.scroll->Timer().isActive());
  EXPECT_EQ(f.scroll->ScrollOffset(), 0);
  f.scroll->SetAutoScroll(false);
  f.scroll->DestroyWindow();
  f.scroll->CreateWindow();
  EXPECT_TRUE(f.scroll->ScrollIt());
  EXPECT_FALSE(f.scroll->Timer().isActive());
}

TEST(ScrollingPicture, NewBorderStyleRemakesTheWindow) {
  Form f;
  f.Load([](ScrollingPicture& s) {
    s.SetBitmap(Band(100));
    s.SetScrollLoops(3);
  });
  f.Show();
  Tick(*f.scroll, 120);
  ASSERT_EQ(f.scroll->LoopsLeft(), 2);
  f.scroll->SetBorderStyle(FrameStyle::None);
  EXPECT_EQ(f.scroll->contentsRect(), QRect(0, 0, 80, 80));
  EXPECT_EQ(f.scroll->ScrollOffset(), 0);
  EXPECT_EQ(f.scroll->LoopsLeft(), 3);
  EXPECT_TRUE(f.scroll->Timer().isActive());
  // The same value again changes nothing.
  Tick(*f.scroll, 5);
  f.scroll->SetBorderStyle(FrameStyle::None);
  EXPECT_EQ(f.scroll->ScrollOffset(), 5);
}

TEST(ScrollingPicture, NewPictureStopsScrollingAndKeepsTheOffset) {
  Form f;
  f.Load([](ScrollingPicture& s) { s.SetBitmap(Band(100)); });
  f.Show();
  Tick(*f.scroll, 9);
  f.scroll->SetBitmap(Band(200));
  EXPECT_FALSE(f.scroll->ScrollIt());
  EXPECT_FALSE(f.scroll->Timer().isActive());
  EXPECT_EQ(f.scroll->ScrollOffset(), 9);
  EXPECT_EQ(f.scroll->Bitmap().height(), 200);
}

TEST(ScrollingPicture, SoundFollowsScrollingAndTheSoundSettings) {
  TempDir dir;
  const std::string first = dir.Write("first.wav", SilentWave());
  const std::string second = dir.Write(std::string(150, 's') + ".wav", SilentWave());
  Form f;
  f.Load([&](ScrollingPicture& s) {
    s.SetBitmap(Band(100));
    s.SetSoundFile(first);
    s.SetSoundLoop(false);
  });
  EXPECT_EQ(f.scroll->Sound().Playing(), "");
  f.Show();
  EXPECT_EQ(f.scroll->Sound().Playing(), first);
  EXPECT_FALSE(f.scroll->Sound().Looping());
  // A name longer than 129 bytes is handed over whole.
  f.scroll->SetSoundFile(second);
  EXPECT_EQ(f.scroll->SoundFile(), second);
  EXPECT_EQ(f.scroll->Sound().Playing(), second);
  f.scroll->SetSoundFile("");
  EXPECT_EQ(f.scroll->Sound().Playing(), "");
  f.scroll->SetSoundFile(dir.Write("bad.wav", "no sound in here"));
  EXPECT_EQ(f.scroll->Sound().Playing(), "");
  f.scroll->SetSoundFile(first);
  f.scroll->SetScrollIt(false);
  EXPECT_EQ(f.scroll->Sound().Playing(), "");
  // While stopped a new name is only stored.
  f.scroll->SetSoundFile(second);
  EXPECT_EQ(f.scroll->Sound().Playing(), "");
  f.scroll->SetSoundLoop(true);
  f.scroll->SetScrollIt(true);
  EXPECT_EQ(f.scroll->Sound().Playing(), second);
  EXPECT_TRUE(f.scroll->Sound().Looping());
  ASSERT_TRUE(WaitUntilRead(f.scroll->Sound()));
  EXPECT_TRUE(f.scroll->Sound().Ready());
}

TEST(ScrollingPicture, SoundFileIsCutLikeEveryPath) {
  ScrollingPicture scroll;
  scroll.SetSoundFile("/" + std::string(5000, 'x'));
  EXPECT_EQ(scroll.SoundFile().size(), 4095u);
}

TEST(ScrollingPicture, PaintsTheBandFromTheOffsetAndWrapsToItsStart) {
  ScrollingPicture scroll;
  scroll.SetBorderStyle(FrameStyle::None);
  scroll.SetBitmap(Band(100));
  const QRect client = scroll.contentsRect();
  EXPECT_TRUE(ShowsBand(Grab(scroll), client, 0, 100));
  Tick(scroll, 50);
  EXPECT_TRUE(ShowsBand(Grab(scroll), client, 50, 100));
  Tick(scroll, 49);
  EXPECT_TRUE(ShowsBand(Grab(scroll), client, 99, 100));
}

TEST(ScrollingPicture, BorderIsOnePixelAroundTheBand) {
  ScrollingPicture scroll;
  scroll.SetBitmap(Band(100));
  Tick(scroll, 60);
  const QImage shown = Grab(scroll);
  EXPECT_TRUE(ShowsBand(shown, QRect(1, 1, 78, 78), 60, 100));
  for (int i = 0; i < 80; ++i) {
    for (QPoint p : {QPoint(i, 0), QPoint(i, 79), QPoint(0, i), QPoint(79, i)}) {
      EXPECT_EQ(shown.pixel(p), qRgb(0, 0, 0)) << p.x() << "," << p.y();
    }
  }
}

TEST(ScrollingPicture, ShortPictureRepeatsAndNarrowPictureLeavesTheColour) {
  ScrollingPicture scroll;
  scroll.SetBorderStyle(FrameStyle::None);
  scroll.SetColor(QColor(1, 2, 3));
  scroll.SetBitmap(Band(30, 50));
  Tick(scroll, 25);
  const QImage shown = Grab(scroll);
  EXPECT_TRUE(ShowsBand(shown, QRect(0, 0, 80, 80), 25, 30, 50));
  for (int y = 0; y < 80; ++y) {
    EXPECT_EQ(shown.pixel(50, y), qRgb(1, 2, 3)) << y;
    EXPECT_EQ(shown.pixel(79, y), qRgb(1, 2, 3)) << y;
  }
}

TEST(ScrollingPicture, WithoutPictureShowsItsColourAndTicksDoNothing) {
  ScrollingPicture scroll;
  scroll.SetColor(QColor(200, 10, 10));
  scroll.SetScrollIt(true);
  Tick(scroll, 5);
  EXPECT_EQ(scroll.ScrollOffset(), 0);
  EXPECT_TRUE(scroll.ScrollIt());
  const QImage shown = Grab(scroll);
  EXPECT_EQ(shown.pixel(1, 1), qRgb(200, 10, 10));
  EXPECT_EQ(shown.pixel(40, 40), qRgb(200, 10, 10));
  EXPECT_EQ(shown.pixel(78, 78), qRgb(200, 10, 10));
}

// Records the area of every paint the control receives.
class PaintLog : public QObject {
 public:
  std::vector<QRect> rects;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      rects.push_back(static_cast<QPaintEvent*>(event)->rect());
    }
    return false;
  }
};

TEST(ScrollingPicture, EachTickPaintsOnlyTheUncoveredStripAndTheScreenShowsTheBand) {
  for (int step : {1, 3, 7}) {
    for (FrameStyle border : {FrameStyle::None, FrameStyle::Single}) {
      Form f;
      f.Load([&](ScrollingPicture& s) {
        s.SetBitmap(Band(100));
        s.SetBorderStyle(border);
        s.SetScrollStep(static_cast<std::int16_t>(step));
      });
      f.Show();
      QCoreApplication::processEvents();
      PaintLog log;
      f.scroll->installEventFilter(&log);
      const QRect client = f.scroll->contentsRect();
      for (int tick = 1; tick <= 40; ++tick) {
        log.rects.clear();
        f.scroll->Tick();
        ASSERT_EQ(log.rects.size(), 1u) << "step " << step << " tick " << tick;
        EXPECT_EQ(log.rects[0],
                  QRect(client.left(), client.bottom() + 1 - step, client.width(), step))
            << "step " << step << " tick " << tick;
      }
      QCoreApplication::processEvents();
      // What reached the window's surface, moved and patched strip by strip, is the band at
      // its new offset.
      const QImage screen = f.form.screen()
                                ->grabWindow(f.form.winId())
                                .toImage()
                                .convertToFormat(QImage::Format_RGB32);
      ASSERT_FALSE(screen.isNull());
      EXPECT_TRUE(
          ShowsBand(screen, client.translated(f.scroll->pos()), f.scroll->ScrollOffset(), 100))
          << "step " << step;
      EXPECT_EQ(f.scroll->ScrollOffset(), 40 * step % 100);
    }
  }
}

}  // namespace
}  // namespace veskor
