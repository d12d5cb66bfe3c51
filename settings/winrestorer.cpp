#include "settings/winrestorer.h"

#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QRect>
#include <QWidget>
#include <optional>

#include "platform/inifile.h"

namespace veskor {

namespace {

constexpr std::size_t kDosIniNameMax = 100;
constexpr std::size_t kClassNameMax = 80;

constexpr int kMinimised = 1;
constexpr int kNormal = 2;
constexpr int kMaximised = 3;

// The keys carry the class name as written in the program, without its namespace.
std::string KeyPrefix(const QWidget& form) {
  std::string_view name = form.metaObject()->className();
  if (const std::size_t colon = name.rfind("::"); colon != std::string_view::npos) {
    name.remove_prefix(colon + 2);
  }
  return CutText(name, kClassNameMax);
}

// Placement values are 16-bit numbers: only the low 16 bits of what the file holds count.
int Cut16(std::int32_t value) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

// The stored value cut to 16 bits, or nothing when it is absent or no integer: a read with two
// different defaults gives one answer only when the file holds the value.
std::optional<int> ReadStored(const IniFile& ini, const std::string& section,
                              const std::string& key) {
  const std::int32_t zero = ini.ReadInteger(section, key, 0);
  if (zero != ini.ReadInteger(section, key, 1)) {
    return std::nullopt;
  }
  return Cut16(zero);
}

// A window that has not been shown has no frame yet, so its outer size cannot become an inner
// one. This waits until the window system has framed the window and then takes the frame off
// the stored outer size, so that a window restored before it is shown does not grow by its
// frame at every start.
class OuterSizeOnceFramed : public QObject {
 public:
  static constexpr const char* kName = "veskorOuterSizeOnceFramed";

  OuterSizeOnceFramed(QWidget& form, QSize outer) : QObject(&form), outer_(outer) {
    setObjectName(kName);
    form.installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize) {
      auto& form = static_cast<QWidget&>(*watched);
      const QSize frame = form.frameGeometry().size() - form.size();
      if (!frame.isNull()) {
        form.removeEventFilter(this);
        deleteLater();
        form.resize(outer_ - frame);
      }
    }
    return false;
  }

 private:
  QSize outer_;
};

TRestoreItems Resolve(TRestoreItems items, TRestoreItems defaults) {
  return items.Contains(TRestoreItem::default_) ? defaults : items;
}

}  // namespace

TWinRestorer::TWinRestorer(std::string_view programPath, bool besideProgram,
                           TRestoreItems defaultItems, PathStyle style)
    : defaultItems_(defaultItems) {
  if (defaultItems.Contains(TRestoreItem::default_)) {
    throw EWinRestorer(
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

void TWinRestorer::Restore(TRestoreItems items, QWidget& form) const {
  const IniFile ini(iniName_);
  items = Resolve(items, defaultItems_);
  const std::string prefix = KeyPrefix(form);

  if (items.Contains(TRestoreItem::state)) {
    switch (Cut16(ini.ReadInteger(section_, prefix + "_WindowState", 0))) {
      case kMinimised:
        form.setWindowState(Qt::WindowMinimized);
        break;
      case kNormal:
        form.setWindowState(Qt::WindowNoState);
        break;
      case kMaximised:
        form.setWindowState(Qt::WindowMaximized);
        return;
      default:
        break;
    }
  }

  const QRect frame = form.frameGeometry();
  int left = frame.x();
  int top = frame.y();
  int width = frame.width();
  int height = frame.height();
  bool sized = false;
  bool placed = false;
  if (items.Contains(TRestoreItem::size)) {
    for (auto [key, value] : {std::pair{"_Width", &width}, std::pair{"_Height", &height}}) {
      if (const std::optional<int> stored = ReadStored(ini, section_, prefix + key)) {
        *value = *stored;
        sized = true;
      }
    }
  }
  if (items.Contains(TRestoreItem::location)) {
    for (auto [key, value] : {std::pair{"_Top", &top}, std::pair{"_Left", &left}}) {
      if (const std::optional<int> stored = ReadStored(ini, section_, prefix + key)) {
        *value = *stored;
        placed = true;
      }
    }
  }

  // A window none of whose bounds were stored is left alone: setting its bounds would pin a
  // window that is not shown yet where it stands, instead of where the window system would
  // place it.
  if (!placed && !sized) {
    return;
  }
  // Outer bounds become inner ones by the frame the window system draws.
  const QRect inner = form.geometry();
  if (inner != frame || form.isVisible()) {
    const int innerWidth = width - (frame.width() - inner.width());
    const int innerHeight = height - (frame.height() - inner.height());
    if (placed) {
      form.setGeometry(left + inner.left() - frame.left(), top + inner.top() - frame.top(),
                       innerWidth, innerHeight);
    } else {
      form.resize(innerWidth, innerHeight);
    }
    return;
  }
  // Not framed yet: a window's position counts its frame, so move() places it right now; the
  // size waits for the frame.
  if (placed) {
    form.move(left, top);
  }
  if (sized) {
    form.resize(width, height);
    delete form.findChild<QObject*>(OuterSizeOnceFramed::kName, Qt::FindDirectChildrenOnly);
    new OuterSizeOnceFramed(form, QSize(width, height));
  }
}

void TWinRestorer::Save(TRestoreItems items, const QWidget& form) const {
  IniFile ini(iniName_);
  items = Resolve(items, defaultItems_);
  const std::string prefix = KeyPrefix(form);
  const QRect frame = form.frameGeometry();
  if (items.Contains(TRestoreItem::size)) {
    ini.WriteInteger(section_, prefix + "_Width", frame.width());
    ini.WriteInteger(section_, prefix + "_Height", frame.height());
  }
  if (items.Contains(TRestoreItem::location)) {
    ini.WriteInteger(section_, prefix + "_Top", frame.y());
    ini.WriteInteger(section_, prefix + "_Left", frame.x());
  }
  if (items.Contains(TRestoreItem::state)) {
    const int state = form.isMinimized() ? kMinimised : form.isMaximized() ? kMaximised : kNormal;
    ini.WriteInteger(section_, prefix + "_WindowState", state);
  }
}

}  // namespace veskor
