/*
 * Measures how far two pictures lie apart, pixel by pixel, and saves evidence when a test finds
 * them too different. Colour distance is taken per channel on red, green and blue, so alpha never
 * counts. A test compares first and calls WriteComparisonImages only after a mismatch, since that
 * call itself records a failure; it draws on DifferenceImage for the third picture.
 */
#include "image_comparison.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QString>

#include <algorithm>
#include <cstdlib>

namespace scrivet_test {

// Walks the area of `a` and reads `b` at the same coordinates, so `b` must cover at least that
// area. The limit is exclusive: with a threshold of 8, a channel that is off by 8 passes and one
// off by 9 counts the pixel once.
int CountDifferences(const QImage& a, const QImage& b, int threshold) {
  int count = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      if (std::abs(qRed(p) - qRed(q)) > threshold || std::abs(qGreen(p) - qGreen(q)) > threshold ||
          std::abs(qBlue(p) - qBlue(q)) > threshold) {
        ++count;
      }
    }
  }
  return count;
}

double MeanDifference(const QImage& a, const QImage& b) {
  // Unequal sizes or null images score 255, the largest mean possible, so they fail a sensible
  // limit; this also keeps the division below from meeting zero pixels.
  if (a.size() != b.size() || a.isNull()) return 255;
  double total = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      total += std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                         std::abs(qBlue(p) - qBlue(q))});
    }
  }
  return total / (double(a.width()) * a.height());
}

double UniformInkBlockShare(const QImage& image, QRgb background) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  // RGB32 pixels read back with alpha 0xFF, and whole values are compared below, so a background
  // given without alpha must gain it to match.
  background |= 0xFF000000;
  int inked = 0;
  int uniform = 0;
  // Blocks start at even coordinates and must fit whole: a picture 5 pixels wide gives blocks at x
  // = 0 and 2, and its last column is ignored.
  for (int y = 0; y + 1 < rgb.height(); y += 2) {
    const auto* top = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    const auto* bottom = reinterpret_cast<const QRgb*>(rgb.constScanLine(y + 1));
    for (int x = 0; x + 1 < rgb.width(); x += 2) {
      const QRgb block[4] = {top[x], top[x + 1], bottom[x], bottom[x + 1]};
      if (std::all_of(block, block + 4, [&](QRgb p) { return p == background; })) continue;
      ++inked;
      if (std::all_of(block, block + 4, [&](QRgb p) { return p == block[0]; })) ++uniform;
    }
  }
  // A picture without ink yields 0 rather than a division by zero.
  return inked == 0 ? 0 : double(uniform) / inked;
}

QImage DifferenceImage(const QImage& actual, const QImage& expected) {
  QImage difference(actual.size(), QImage::Format_RGB32);
  difference.fill(Qt::white);
  // Only the shared area is compared; whatever `actual` has beyond it stays white.
  const int width = std::min(actual.width(), expected.width());
  const int height = std::min(actual.height(), expected.height());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const QRgb p = actual.pixel(x, y);
      const QRgb q = expected.pixel(x, y);
      const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
      // Inverted so that agreement is white: a largest difference of 10 gives grey 245, one of 255
      // gives black.
      difference.setPixel(x, y, qRgb(255 - d, 255 - d, 255 - d));
    }
  }
  return difference;
}

void WriteComparisonImages(std::string_view name, const QImage& actual, const QImage& expected) {
  const QByteArray root = qgetenv("SCRIVET_TEST_OUTPUT_DIR");
  // Null outside a running test, in which case the folder is "images". Parameterized tests have
  // slashes in their names, which would nest folders, so "Sizes/Paint.Draws/0" becomes
  // "Sizes_Paint.Draws_0".
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const QString folder = (root.isEmpty() ? QDir::tempPath() : QString::fromUtf8(root)) +
                         QLatin1Char('/') +
                         (test ? QStringLiteral("%1.%2")
                                     .arg(test->test_suite_name(), test->name())
                                     .replace(QLatin1Char('/'), QLatin1Char('_'))
                               : QStringLiteral("images"));
  QDir().mkpath(folder);
  const QString base =
      folder + QLatin1Char('/') + QString::fromUtf8(name.data(), qsizetype(name.size()));
  actual.save(base + QStringLiteral("-actual.png"));
  if (!expected.isNull()) {
    expected.save(base + QStringLiteral("-expected.png"));
    DifferenceImage(actual, expected).save(base + QStringLiteral("-difference.png"));
  }
  // Not fatal: the calling test runs on after it.
  ADD_FAILURE() << "images written to " << base.toStdString() << "-*.png";
}

}  // namespace scrivet_test
