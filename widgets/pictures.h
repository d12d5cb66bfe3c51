// The pictures of the controls library: the lamps under their own names and the About box's
// logo and band, all under the resource prefix ":/bitmaps/".
#pragma once

namespace veskor {

// Makes the pictures available as resources; any number of calls register them once.
void RegisterControlPictures();

}  // namespace veskor
