// The decoded pixels behind a host::Picture (platform-internal).
#pragma once

#include <QImage>

#include "host/picture.h"

namespace host {

struct Picture::Image {
  QImage pixels;  // Format_ARGB32_Premultiplied
};

}  // namespace host
