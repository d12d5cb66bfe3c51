// Draws the program's own pictures: the 32 lamps of the light control, the About box's logo
// and text band, and the main window's tool-button pictures. The PNG files under resources/ are
// made by this code (see picturegen.cpp).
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

// All 32 lamps: round, transparent around the round, with a white highlight; 15 by 15 with a
// heavy black and dark red rim for the names ending in "_LITE", else 17 by 17 with a dark grey
// outline, each side times scale. Indexed images over StandardColours() and, 17th, transparent
// (DARK_CYAN with a 256-entry table).
std::vector<NamedPicture> DrawLamps(int scale = 1);

// The product logo: 263 by 66 on black, in the 16 standard colours; each side times scale.
QImage DrawLogo(int scale = 1);

// The About box's text band: 169 by 644, white text centred on black, two colours, starting
// with the version line ("V " and the version) and followed by the acknowledgements.
QImage DrawBand();

// The ten tool-button pictures, 20 by 20 on a transparent ground: EXIT, OPEN, GO, SAVE, SAVE_AS,
// CUT, COPY, PASTE, FIND, FIND_AGAIN, each but GO followed by its disabled look, <name>_GREY
// (every visible pixel a light grey of its own brightness). Each side times scale.
std::vector<NamedPicture> DrawToolPictures(int scale = 1);

// Writes every picture as a PNG into dir: lights/<name>.png, about/LOGO.png, about/BAND.png,
// tools/<name>.png, and the lamps, the logo and the tool pictures at twice the size as
// <name>@2x.png.
// False when a directory or a file cannot be written.
bool WriteAll(const QString& dir);

}  // namespace veskor::pictures
