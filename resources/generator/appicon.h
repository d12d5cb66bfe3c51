// Draws the program's icon, shown by the desktop's menus and as the window icon: a page whose
// upper half holds the angle brackets of markup and whose lower half holds lines of text, with
// the red burst of the Convert button on its lower right corner.
#pragma once

#include <QImage>
#include <QString>
#include <vector>

namespace veskor::pictures {

// The sizes of the icon theme's fixed-size folders that the icon is drawn in.
const std::vector<int>& AppIconSizes();

// The icon at size by size pixels, ARGB with a transparent background.
QImage DrawAppIcon(int size);

// Writes icons/veskor-<size>.png under dir for every size; false when a file cannot be written.
bool WriteAppIcons(const QString& dir);

}  // namespace veskor::pictures
