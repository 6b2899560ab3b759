#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include "picture/png_writer.h"

namespace host {
namespace {

// What Qt's own reader makes of the encoded file, in the straight-alpha format.
QImage Decoded(const QByteArray& png) {
  QBuffer buffer;
  buffer.setData(png);
  QImageReader reader(&buffer, "png");
  return reader.read().convertToFormat(QImage::Format_ARGB32);
}

// A picture with text, a gradient and (when `alpha` is below 255) translucent ink, in a
// premultiplied image whose width pads its RGB rows.
QImage Sample(int alpha) {
  QImage image(37, 21, QImage::Format_ARGB32_Premultiplied);
  image.fill(alpha == 255 ? QColor(Qt::white) : QColor(0, 0, 0, 0));
  QPainter painter(&image);
  QLinearGradient gradient(0, 0, 37, 21);
  gradient.setColorAt(0, QColor(255, 0, 0, alpha));
  gradient.setColorAt(1, QColor(0, 0, 255, alpha));
  painter.fillRect(QRect(0, 0, 20, 21), gradient);
  painter.setPen(QColor(12, 200, 7, alpha));
  painter.drawText(QPointF(3, 15), QStringLiteral("Wg"));
  return image;
}

TEST(PngWriterTest, DecodesToTheSamePixelsWithTheColourTypeTheAlphaNeeds) {
  struct Case {
    const char* name;
    int alpha;
    char colour_type;  // byte 25 of the file: 2 RGB, 6 RGBA
  };
  for (const Case& c : {Case{"opaque", 255, 2}, Case{"translucent", 128, 6}}) {
    SCOPED_TRACE(c.name);
    const QImage image = Sample(c.alpha);
    const std::optional<QByteArray> png = EncodePng(image);
    ASSERT_TRUE(png);
    ASSERT_GT(png->size(), 33);
    EXPECT_TRUE(png->startsWith("\x89PNG\r\n\x1a\n"));
    EXPECT_EQ(png->at(25), c.colour_type);
    const QImage decoded = Decoded(*png);
    EXPECT_EQ(decoded, image.convertToFormat(QImage::Format_ARGB32));
  }
}

// Pixels that do not compress (the deflated rows outgrow the raw ones), flat runs of a colour
// other than white, a width that is no multiple of four, and a translucent pixel found only in
// the last row, after the rows were already written as RGB.
TEST(PngWriterTest, DecodesNoiseRunsAndALateTranslucentPixelToTheSamePixels) {
  QImage image(1001, 301, QImage::Format_ARGB32_Premultiplied);
  std::uint32_t seed = 1;
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      seed = seed * 1664525u + 1013904223u;
      line[x] = y < 150 ? (seed | 0xFF000000u) : qRgb(12, 0, x < 500 ? 0 : 255);
    }
  }
  for (const bool translucent : {false, true}) {
    SCOPED_TRACE(translucent ? "translucent" : "opaque");
    if (translucent) image.setPixel(1000, 300, qPremultiply(qRgba(200, 100, 50, 128)));
    const std::optional<QByteArray> png = EncodePng(image);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->at(25), translucent ? 6 : 2);
    EXPECT_EQ(Decoded(*png), image.convertToFormat(QImage::Format_ARGB32));
  }
}

TEST(PngWriterTest, EncodesAnyImageFormatAndRefusesANullImage) {
  // Opaque 32-bit pixels are written row by row from the image; other formats are converted.
  for (const QImage::Format format : {QImage::Format_Indexed8, QImage::Format_RGB32,
                                      QImage::Format_ARGB32, QImage::Format_RGB888}) {
    SCOPED_TRACE(format);
    const QImage image = Sample(255).convertToFormat(format);
    const std::optional<QByteArray> png = EncodePng(image);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->at(25), 2);
    EXPECT_EQ(Decoded(*png), image.convertToFormat(QImage::Format_ARGB32));
  }
  EXPECT_FALSE(EncodePng(QImage()));
}

}  // namespace
}  // namespace host
