// The harness's own image comparison: a failed comparison leaves the three pictures behind.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include "image_comparison.h"

namespace scrivet_test {
namespace {

// Two pixels are changed by very different amounts, so the threshold and the shades of the
// difference picture are both put to the test.
TEST(ImageComparison, FailureWritesActualExpectedAndDifference) {
  QTemporaryDir dir;
  const QByteArray before = qgetenv("SCRIVET_TEST_OUTPUT_DIR");
  qputenv("SCRIVET_TEST_OUTPUT_DIR", dir.path().toUtf8());
  QImage expected(4, 3, QImage::Format_RGB32);
  expected.fill(Qt::white);
  QImage actual = expected;
  actual.setPixel(1, 2, qRgb(0, 0, 0));
  actual.setPixel(3, 0, qRgb(250, 250, 250));
  // The black pixel is off by 255 and counts; the other is off by 5, within 10, and does not.
  EXPECT_EQ(CountDifferences(actual, expected, 10), 1);
  // The macro catches the expected failure, so this test still passes.
  EXPECT_NONFATAL_FAILURE(WriteComparisonImages("run", actual, expected), "images written to");
  // If the variable was unset it is now empty, which the writer treats alike.
  qputenv("SCRIVET_TEST_OUTPUT_DIR", before);

  const QString base =
      dir.filePath(QStringLiteral("ImageComparison.FailureWritesActualExpectedAndDifference/run"));
  EXPECT_EQ(QImage(base + "-actual.png").pixel(1, 2), qRgb(0, 0, 0));
  EXPECT_EQ(QImage(base + "-expected.png").pixel(1, 2), qRgb(255, 255, 255));
  const QImage difference(base + "-difference.png");
  EXPECT_EQ(difference.pixel(1, 2), qRgb(0, 0, 0));        // differs most: black
  EXPECT_EQ(difference.pixel(3, 0), qRgb(250, 250, 250));  // differs a little: nearly white
  EXPECT_EQ(difference.pixel(0, 0), qRgb(255, 255, 255));  // agrees: white
}

}  // namespace
}  // namespace scrivet_test
