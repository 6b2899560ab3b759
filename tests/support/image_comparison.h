// Comparing pictures in tests: how many pixels differ, and, when a comparison fails, the actual,
// expected and difference images written where a developer can look at them.
#pragma once

#include <QImage>

#include <string_view>

namespace scrivet_test {

// How many pixels differ by more than `threshold` in some channel (images of one size).
int CountDifferences(const QImage& a, const QImage& b, int threshold);

// The mean over all pixels of the largest difference of their channels (images of one size).
double MeanDifference(const QImage& a, const QImage& b);

// Of the image's aligned 2 x 2 blocks that hold ink (a pixel other than `background`), the share
// whose four pixels are all one colour: every one of them in a picture enlarged pixel for pixel,
// few in one drawn at twice the resolution.
double UniformInkBlockShare(const QImage& image, QRgb background = 0xFFFFFFFF);

// A picture of where two images differ: each pixel the largest difference of its channels, dark
// where they differ most, white where they agree.
QImage DifferenceImage(const QImage& actual, const QImage& expected);

// Writes NAME-actual.png, and with an expected image NAME-expected.png and NAME-difference.png,
// into the test-output folder ($SCRIVET_TEST_OUTPUT_DIR/<suite>.<test>/, else the temporary
// folder), and records a failure that names them. Call it when the comparison has failed.
void WriteComparisonImages(std::string_view name, const QImage& actual,
                           const QImage& expected = QImage());

}  // namespace scrivet_test
