// picturegen DIR: writes the lamp, logo, band and tool-button pictures and the program's icon as
// PNG files under DIR (the repository's resources/ folder; the build's remake_pictures target
// runs it so).
#include <QFile>
#include <QGuiApplication>
#include <cstdio>

#include "resources/generator/appicon.h"
#include "resources/generator/pictures.h"

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: picturegen DIR\n");
    return 2;
  }
  const QString dir = QFile::decodeName(argv[1]);
  if (!veskor::pictures::WriteAll(dir) || !veskor::pictures::WriteAppIcons(dir)) {
    std::fprintf(stderr, "picturegen: cannot write the pictures under %s\n", argv[1]);
    return 1;
  }
  return 0;
}
