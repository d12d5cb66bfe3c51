#include "desktop/windowplacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMetaObject>
#include <QObject>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <optional>
#include <vector>

#include "settingsfile/inifile.h"
#include "settingsfile/storedplacement.h"

namespace veskor {

namespace {

constexpr std::size_t kDosIniNameMax = 100;
constexpr std::size_t kWindowNameMax = 80;

constexpr int kMinimised = 1;
constexpr int kNormal = 2;
constexpr int kMaximised = 3;

PlacementRect ToPlacement(const QRect& r) {
  return {r.left(), r.top(), r.width(), r.height()};
}

QRect ToRect(const PlacementRect& r) {
  return {r.Left, r.Top, r.Width, r.Height};
}

// The outer sizes form may take with a frame of frameSize around it.
SizeLimits OuterLimits(const QWidget& form, QSize frameSize) {
  const QSize least = form.minimumSize() + frameSize;
  const QSize most =
      form.maximumSize().boundedTo(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX) - frameSize) + frameSize;
  return {least.width(), least.height(), most.width(), most.height()};
}

// outer with the size form takes, wholly on the nearest screen's available area.
QRect OntoNearestScreen(const QRect& outer, const QWidget& form, QSize frameSize) {
  std::vector<PlacementRect> areas;
  for (const QScreen* screen : QGuiApplication::screens()) {
    areas.push_back(ToPlacement(screen->availableGeometry()));
  }
  return ToRect(FitOntoAreas(ToPlacement(outer), OuterLimits(form, frameSize), areas));
}

// The outer bounds a window last had in normal state. A window system may report anything
// for a minimised window (openbox, a point on the way of its minimising animation, often off
// the screen); a minimised window is stored as it would come back.
class NormalBounds : public QObject {
 public:
  static constexpr const char* kName = "veskorNormalBounds";

  static NormalBounds& Of(QWidget& form) {
    if (auto* bounds = Find(form)) {
      return *bounds;
    }
    return *new NormalBounds(form);
  }
  static NormalBounds* Find(const QWidget& form) {
    return form.findChild<NormalBounds*>(kName, Qt::FindDirectChildrenOnly);
  }

  QRect Bounds() const { return bounds_; }
  void SetBounds(QRect bounds) { bounds_ = bounds; }

  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::Move && type != QEvent::Resize && type != QEvent::Show &&
        type != QEvent::WindowStateChange) {
      return false;
    }
    const auto& form = static_cast<const QWidget&>(*watched);
    if (form.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) {
      return false;
    }
    bounds_ = form.frameGeometry();
    return false;
  }

 private:
  explicit NormalBounds(QWidget& form) : QObject(&form), bounds_(form.frameGeometry()) {
    setObjectName(kName);
    form.installEventFilter(this);
  }

  QRect bounds_;
};

// A window that has not been shown has no frame yet, so its stored outer bounds cannot become
// inner ones; and a window shown minimised before it has a frame comes up misplaced, or not
// minimised at all, under some window managers (openbox among them). So such a window is shown
// in normal state, takes its bounds once it is on the screen and framed (again when the frame
// comes only later), and only then is minimised. Without this a window restored before it is shown
// creeps by its frame at every start.
class PlaceOnceShown : public QObject {
 public:
  static constexpr const char* kName = "veskorPlaceOnceShown";

  PlaceOnceShown(QWidget& form, std::optional<QPoint> topLeft, std::optional<QSize> size,
                 bool minimise)
      : QObject(&form), form_(form), topLeft_(topLeft), size_(size), minimise_(minimise) {
    setObjectName(kName);
    form.installEventFilter(this);
  }
  static QObject* Find(const QWidget& form) {
    return form.findChild<PlaceOnceShown*>(kName, Qt::FindDirectChildrenOnly);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    QWindow* window = form_.windowHandle();
    const QEvent::Type type = event->type();
    if (!applied_ && watched == &form_ && type == QEvent::Show && window) {
      // The show event comes before the window is mapped: it maps in normal state.
      if (minimise_) {
        form_.setWindowState(form_.windowState() & ~Qt::WindowMinimized);
      }
      form_.removeEventFilter(this);
      window->installEventFilter(this);
    } else if (!applied_ && watched == window && type == QEvent::Expose && window->isExposed()) {
      // A window manager mostly maps a window once it has framed it.
      window->removeEventFilter(this);
      Apply();
      if (minimise_) {
        form_.setWindowState(form_.windowState() | Qt::WindowMinimized);
      }
      if (!Frame().isNull()) {
        deleteLater();
      } else {
        // Not framed yet (a window manager that frames a window after mapping it, or one that
        // starts later): the bounds follow the frame when it comes.
        form_.installEventFilter(this);
        window->installEventFilter(this);
      }
    } else if (applied_ &&
               ((watched == &form_ && (type == QEvent::Move || type == QEvent::Resize)) ||
                (watched == window && type == QEvent::Expose)) &&
               !Frame().isNull()) {
      // Before the frame came the user could neither move nor resize the window; a window that
      // changed its size meanwhile was resized by the program, and keeps that size.
      Finish();
      if (form_.size() == *applied_) {
        Apply();
      }
    }
    return false;
  }

 private:
  QMargins Frame() const { return form_.windowHandle()->frameMargins(); }

  // Outer bounds become inner ones by the frame the window system reports now. With the frame
  // known, the size limits count it: the bounds are fitted onto the screen again after them.
  void Apply() {
    const QMargins frame = Frame();
    const QSize frameSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QRect outer(form_.geometry().topLeft() - QPoint(frame.left(), frame.top()),
                      form_.size() + frameSize);
    if (topLeft_ || size_) {
      const QRect fitted =
          OntoNearestScreen(QRect(topLeft_.value_or(outer.topLeft()), size_.value_or(outer.size())),
                            form_, frameSize);
      const QSize innerSize = fitted.size() - frameSize;
      if (topLeft_) {
        form_.setGeometry(QRect(fitted.topLeft() + QPoint(frame.left(), frame.top()), innerSize));
      } else {
        form_.resize(innerSize);
      }
      NormalBounds::Of(form_).SetBounds(
          QRect(topLeft_ ? fitted.topLeft() : outer.topLeft(), fitted.size()));
    }
    applied_ = form_.size();
  }

  void Finish() {
    form_.removeEventFilter(this);
    if (QWindow* window = form_.windowHandle()) {
      window->removeEventFilter(this);
    }
    deleteLater();
  }

  QWidget& form_;
  std::optional<QPoint> topLeft_;
  std::optional<QSize> size_;
  bool minimise_;
  // The inner size the window was given.
  std::optional<QSize> applied_;
};

// Minimises a window that is not shown yet, once it has its bounds. Leaving the minimised state
// maps the native window at once (as PlaceOnceShown does at the showing), and so does a change of
// a minimised native window's bounds, both ahead of the bounds set while the window was hidden: a
// window manager then frames the window at its old bounds and applies the new ones only after the
// placement, and the window comes back framed twice. So the native window takes the form's bounds
// while it is not minimised.
void MinimiseUnshown(QWidget& form) {
  QWindow* window = form.windowHandle();
  if (window && !(form.windowState() & Qt::WindowMinimized) &&
      window->geometry() != form.geometry()) {
    if (form.testAttribute(Qt::WA_Moved)) {
      window->setGeometry(form.geometry());
    } else {
      window->resize(form.size());
    }
  }
  form.setWindowState(Qt::WindowMinimized);
}

PlacementItems Resolve(PlacementItems items, PlacementItems defaults) {
  return items.Contains(PlacementItem::Default) ? defaults : items;
}

// A Wayland client can neither learn nor set where its window stands: the position it reads is
// made up and one it sets is ignored. There the stored position is neither read nor written, so
// that the same file still places the window under X11.
PlacementItems WithoutUnknownLocation(PlacementItems items) {
  if (!items.Contains(PlacementItem::Location) ||
      !QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
    return items;
  }
  const bool size = items.Contains(PlacementItem::Size);
  const bool state = items.Contains(PlacementItem::State);
  if (size && state) {
    return {PlacementItem::Size, PlacementItem::State};
  }
  if (size || state) {
    return {size ? PlacementItem::Size : PlacementItem::State};
  }
  return {};
}

// What the stored state did to the window: nothing, a window to minimise once it has its
// bounds, or a maximised window, whose bounds are left alone.
enum class RestoredState { Unchanged, MinimiseOnceShown, Maximised };

RestoredState RestoreState(const StoredPlacement& values, QWidget& form) {
  switch (values.WindowState) {
    case kMinimised:
      if (!form.isVisible()) {
        // Minimised once it has its bounds. Its native window is made now: a frame the window
        // system gives before the showing counts in those bounds.
        form.winId();
        return RestoredState::MinimiseOnceShown;
      }
      form.setWindowState(Qt::WindowMinimized);
      break;
    case kNormal:
      form.setWindowState(Qt::WindowNoState);
      break;
    case kMaximised:
      form.setWindowState(Qt::WindowMaximized);
      return RestoredState::Maximised;
    default:
      break;
  }
  return RestoredState::Unchanged;
}

// Outer bounds to restore: the stored ones where the file holds them, the window's own else.
struct StoredBounds {
  QRect bounds;
  bool sized = false;
  bool placed = false;
};

StoredBounds ReadBounds(const StoredPlacement& values, PlacementItems items, const QRect& frame) {
  int left = frame.x();
  int top = frame.y();
  int width = frame.width();
  int height = frame.height();
  StoredBounds stored;
  const auto take = [](std::initializer_list<std::pair<const std::optional<int>*, int*>> keys) {
    bool any = false;
    for (auto [number, value] : keys) {
      if (*number) {
        *value = **number;
        any = true;
      }
    }
    return any;
  };
  if (items.Contains(PlacementItem::Size)) {
    stored.sized = take({{&values.Width, &width}, {&values.Height, &height}});
  }
  if (items.Contains(PlacementItem::Location)) {
    stored.placed = take({{&values.Top, &top}, {&values.Left, &left}});
  }
  stored.bounds = QRect(left, top, width, height);
  return stored;
}

// Stored bounds off every screen (another monitor, a smaller screen, a window system that
// moved it) would bring the window back where the user cannot reach it; so would bounds that
// the window's size limits grow after they were fitted. A size changed by either counts as
// stored.
void FitOntoScreen(StoredBounds& stored, const QWidget& form, QSize frameSize) {
  const QRect fitted = OntoNearestScreen(stored.bounds, form, frameSize);
  if (stored.placed) {
    stored.bounds.moveTopLeft(fitted.topLeft());
  }
  stored.sized = stored.sized || fitted.size() != stored.bounds.size();
  stored.bounds.setSize(fitted.size());
}

// Outer bounds become inner ones by the frame the window system draws.
void ApplyFramed(QWidget& form, const StoredBounds& stored, const QRect& frame, const QRect& inner,
                 bool minimise) {
  const QRect& b = stored.bounds;
  const int innerWidth = b.width() - (frame.width() - inner.width());
  const int innerHeight = b.height() - (frame.height() - inner.height());
  if (stored.placed) {
    form.setGeometry(b.left() + inner.left() - frame.left(), b.top() + inner.top() - frame.top(),
                     innerWidth, innerHeight);
  } else {
    form.resize(innerWidth, innerHeight);
  }
  if (minimise) {
    MinimiseUnshown(form);
  }
}

// Not framed yet: the outer bounds stand for the inner ones until the frame is known.
void ApplyUnframed(QWidget& form, const StoredBounds& stored, bool minimise) {
  const QRect& b = stored.bounds;
  if (stored.placed) {
    form.move(b.left(), b.top());
  }
  if (stored.sized) {
    form.resize(b.width(), b.height());
  }
  if (minimise) {
    MinimiseUnshown(form);
  }
  new PlaceOnceShown(form, stored.placed ? std::optional(b.topLeft()) : std::nullopt,
                     stored.sized ? std::optional(b.size()) : std::nullopt, minimise);
}

}  // namespace

WindowPlacement::WindowPlacement(std::string_view windowName, std::string_view programPath,
                                 bool besideProgram, PlacementItems defaultItems, PathStyle style)
    : keyPrefix_(CutText(windowName, kWindowNameMax)), defaultItems_(defaultItems) {
  if (defaultItems.Contains(PlacementItem::Default)) {
    throw InvalidPlacementItems(
        "Attempt to initialize default window position paramaters with set  containing "
        "[default] item.  Default params may contain only members of [size, location, "
        "state].  ");
  }
  // A path of this platform cut at 100 bytes names another file; only the Dos style keeps
  // the historic limit.
  const std::size_t max = style == PathStyle::Dos ? kDosIniNameMax : PathTextMax(style);
  iniName_ = CutText(ReplaceExtension(FileNamePart(programPath, style), ".INI", style), max);
  if (besideProgram) {
    const std::string dir =
        AddTrailingBackslash(CutText(DirectoryPart(programPath, style), max), style);
    iniName_ = CutText(dir + iniName_, max);
  }
  section_ = "WindowsRestorer";
}

// The steps of a restore:
//
//   step           reads                        goes to
//   RestoreState   _WindowState                 ReadBounds; done for a maximised window
//   ReadBounds     _Width, _Height, _Top, _Left done when none is stored (a window to
//                                               minimise is minimised, and placed once shown),
//                                               else FitOntoScreen
//   FitOntoScreen  the screens' available areas ApplyFramed for a framed or shown window,
//                                               else ApplyUnframed
//   ApplyFramed    the frame the window has     done
//   ApplyUnframed  -                            done; PlaceOnceShown finishes at the showing
void WindowPlacement::Restore(PlacementItems items, QWidget& form) const {
  const IniFile ini(iniName_);
  items = WithoutUnknownLocation(Resolve(items, defaultItems_));

  delete PlaceOnceShown::Find(form);
  NormalBounds& normal = NormalBounds::Of(form);
  const StoredPlacement values = ReadStoredPlacement(ini, section_, keyPrefix_);
  const RestoredState state =
      items.Contains(PlacementItem::State) ? RestoreState(values, form) : RestoredState::Unchanged;
  if (state == RestoredState::Maximised) {
    return;
  }
  const bool minimiseOnceShown = state == RestoredState::MinimiseOnceShown;

  const QRect frame = form.frameGeometry();
  StoredBounds stored = ReadBounds(values, items, frame);
  // A window none of whose bounds were stored is left alone: setting its bounds would pin a
  // window that is not shown yet where it stands, instead of where the window system would
  // place it.
  if (!stored.placed && !stored.sized) {
    if (minimiseOnceShown) {
      MinimiseUnshown(form);
      new PlaceOnceShown(form, std::nullopt, std::nullopt, true);
    }
    return;
  }
  const QRect inner = form.geometry();
  FitOntoScreen(stored, form, frame.size() - inner.size());
  normal.SetBounds(stored.bounds);
  if (inner != frame || form.isVisible()) {
    ApplyFramed(form, stored, frame, inner, minimiseOnceShown);
  } else {
    ApplyUnframed(form, stored, minimiseOnceShown);
  }
}

void WindowPlacement::Save(PlacementItems items, const QWidget& form) const {
  IniFile ini(iniName_);
  items = WithoutUnknownLocation(Resolve(items, defaultItems_));
  const std::string& prefix = keyPrefix_;
  const NormalBounds* normal = form.isMinimized() ? NormalBounds::Find(form) : nullptr;
  const QRect frame = normal ? normal->Bounds() : form.frameGeometry();
  if (items.Contains(PlacementItem::Size)) {
    ini.WriteInteger(section_, prefix + "_Width", frame.width());
    ini.WriteInteger(section_, prefix + "_Height", frame.height());
  }
  if (items.Contains(PlacementItem::Location)) {
    ini.WriteInteger(section_, prefix + "_Top", frame.y());
    ini.WriteInteger(section_, prefix + "_Left", frame.x());
  }
  if (items.Contains(PlacementItem::State)) {
    const int state = form.isMinimized() ? kMinimised : form.isMaximized() ? kMaximised : kNormal;
    ini.WriteInteger(section_, prefix + "_WindowState", state);
  }
}

}  // namespace veskor
