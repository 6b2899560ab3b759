// Writing a surface's picture as PNG (platform-internal).
//
// A headless host saves one picture per process, and a batch thousands a second, so the
// encoder's start-up counts as much as its speed: ISA-L's deflate is linked directly, where Qt's
// image writer first loads every image plug-in it finds, and it deflates a caption's rows several
// times faster than zlib. The settings trade a little size for speed and stay lossless.
#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

namespace host {

// The image as a complete PNG file: 8-bit RGB when every pixel is opaque, otherwise 8-bit RGBA
// with straight (unpremultiplied) alpha. Nothing for a null image or a failed encoding.
std::optional<QByteArray> EncodePng(const QImage& image);

}  // namespace host
