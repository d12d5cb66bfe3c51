#include "ui/mainwindow/toolicons.h"

#include <QPixmap>

// The resources live in a static library: nothing pulls their registration into a program
// unless something calls it, and the call must stand outside any namespace.
static void InitToolResources() {
  Q_INIT_RESOURCE(tools);
}

namespace veskor {

QString ToolPictureName(ToolPicture picture) {
  switch (picture) {
    case ToolPicture::Exit:
      return QStringLiteral("EXIT");
    case ToolPicture::Open:
      return QStringLiteral("OPEN");
    case ToolPicture::Go:
      return QStringLiteral("GO");
    case ToolPicture::Save:
      return QStringLiteral("SAVE");
    case ToolPicture::SaveAs:
      return QStringLiteral("SAVE_AS");
    case ToolPicture::Cut:
      return QStringLiteral("CUT");
    case ToolPicture::Copy:
      return QStringLiteral("COPY");
    case ToolPicture::Paste:
      return QStringLiteral("PASTE");
    case ToolPicture::Find:
      return QStringLiteral("FIND");
    case ToolPicture::FindAgain:
      return QStringLiteral("FIND_AGAIN");
  }
  return {};
}

QIcon ToolIcon(ToolPicture picture) {
  static const bool registered = (InitToolResources(), true);
  (void)registered;
  const QString name = QStringLiteral(":/tools/") + ToolPictureName(picture);
  QIcon icon;
  // Each look at 1x and at 2x; the icon picks by the screen's ratio.
  const auto add = [&icon](const QString& file, QIcon::Mode mode) {
    icon.addPixmap(QPixmap(file), mode);
    QPixmap large(file + QStringLiteral("@2x"));
    large.setDevicePixelRatio(2.0);
    icon.addPixmap(large, mode);
  };
  add(name, QIcon::Normal);
  // The burst has one picture only; Qt's own greying serves for it.
  if (picture != ToolPicture::Go) {
    add(name + QStringLiteral("_GREY"), QIcon::Disabled);
  }
  return icon;
}

}  // namespace veskor
