// Where an image has ink (platform-internal): a run image is cut to it, a picture trimmed to it.
#pragma once

#include <QImage>
#include <QRect>

namespace host {

// The box of the pixels with any alpha in an image of 32-bit pixels with alpha; null when none
// has any.
QRect InkBox(const QImage& image);

}  // namespace host
