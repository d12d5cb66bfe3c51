// Draws the program's own pictures: the 32 lamps of the light control and the About box's logo
// and text band. The PNG files under resources/ are made by this code (see picturegen.cpp).
#pragma once

#include <QImage>
#include <QString>
#include <vector>

namespace veskor::pictures {

struct NamedPicture {
  QString Name;  // the resource name, such as "GREEN_LITE"
  QImage Image;
};

// The 16 standard colours every lamp and the logo are drawn in.
const QList<QRgb>& StandardColours();

// All 32 lamps: round, on light grey (192, 192, 192), with a white highlight; 15 by 15 with a
// heavy black and dark red rim for the names ending in "_LITE", else 17 by 17 with a dark grey
// outline. Indexed images over StandardColours() (DARK_CYAN with a 256-entry table).
std::vector<NamedPicture> DrawLamps();

// The product logo: 263 by 66 on black, in the 16 standard colours.
QImage DrawLogo();

// The About box's text band: 169 by 644, white text centred on black, two colours, starting
// with the version line ("V " and the version) and followed by the acknowledgements.
QImage DrawBand();

// Writes every picture as a PNG into dir: lights/<name>.png, about/LOGO.png, about/BAND.png.
// False when a directory or a file cannot be written.
bool WriteAll(const QString& dir);

}  // namespace veskor::pictures
