// The decoded pixels behind a host::Picture (platform-internal).
#pragma once

#include <QImage>

#include "host/picture.h"

namespace host {

// The most of a picture that can ever be shown: the control keeps 4800 x 3600 twips, 320 x 240
// pixels, and its surface paints the picture from the top-left corner. A picture is decoded only
// that far, so that a few bytes claiming a huge picture cost no more than a small one.
inline constexpr QSize kShownPictureSize(320, 240);

struct Picture::Image {
  QImage pixels;  // the shown part, at most kShownPictureSize; Format_ARGB32_Premultiplied
  QSize size;     // the whole picture's, as the file declares it
};

}  // namespace host
