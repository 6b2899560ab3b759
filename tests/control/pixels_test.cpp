// Pixels where pixels are the point: where a rotated run stands, the colour a tag paints in,
// and an underline that follows a rotated baseline. On failure the surface is written out.
#include <QColor>
#include <QImage>
#include <QLocale>
#include <QRect>

#include <cmath>
#include <functional>

#include "control_fixture.h"
#include "image_comparison.h"
#include "surface/control_hosting.h"
#include "surface/surface.h"

namespace scrivet::testing {
namespace {

constexpr int kPx = host::kTwipsPerPixel;

QImage Drawing(Scrivet& control) {
  return host::SurfaceOf(control).Drawing().convertToFormat(QImage::Format_RGB32);
}

// The box around every pixel for which keep(pixel) holds.
QRect Box(const QImage& image, const std::function<bool(QRgb)>& keep) {
  QRect box;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (keep(line[x])) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

bool Inked(QRgb p) {
  return qRed(p) < 200 || qGreen(p) < 200 || qBlue(p) < 200;
}

TEST_F(ControlTest, RunAt900StandsUprightAtThePen) {
  control.LetDrawX(100 * kPx);
  control.LetDrawY(200 * kPx);
  control.LetRotate(900);
  control.LetCaption(u"HHHHHHHH");
  const QImage image = Drawing(control);
  const QRect ink = Box(image, Inked);
  const int length = static_cast<int>(std::lround(RunWidth(u"HHHHHHHH") / kPx));
  ASSERT_FALSE(ink.isEmpty());
  // The run goes straight up from the pen. The pen is the top of the text cell, which the
  // quarter turn puts on the left: the letters stand to the right of the pen's X.
  EXPECT_NEAR(ink.height(), length, 3);
  EXPECT_LT(ink.width(), 14);
  EXPECT_NEAR(ink.bottom(), 200, 3);
  EXPECT_GE(ink.left(), 99);
  EXPECT_LE(ink.right(), 100 + 16);
  if (HasFailure()) scrivet_test::WriteComparisonImages("upright", image);
}

TEST_F(ControlTest, ColourTagPaintsInItsColour) {
  control.LetDrawY(100 * kPx);
  control.LetCaption(u"<z=20><t=rgb(255,0,0)>HHH<x=2400><t=qbcolor(9)>HHH");
  const QImage image = Drawing(control);
  const auto reddish = [](QRgb p) { return qRed(p) > 200 && qGreen(p) < 90 && qBlue(p) < 90; };
  const auto bluish = [](QRgb p) { return qBlue(p) > 200 && qGreen(p) < 90 && qRed(p) < 90; };
  const QRect red = Box(image, reddish);
  const QRect blue = Box(image, bluish);
  ASSERT_FALSE(red.isEmpty());
  ASSERT_FALSE(blue.isEmpty());
  EXPECT_LT(red.right(), 160);
  EXPECT_GE(blue.left(), 160);
  // Nothing is painted in any other colour than the two and their anti-aliased blends.
  const QRect dark = Box(image, [](QRgb p) { return qRed(p) < 90 && qBlue(p) < 90; });
  EXPECT_TRUE(dark.isEmpty());
  if (HasFailure()) scrivet_test::WriteComparisonImages("colour", image);
}

TEST_F(ControlTest, UnderlineFollowsTheRotatedRun) {
  control.LetDrawX(100 * kPx);
  control.LetDrawY(220 * kPx);
  control.LetRotate(900);
  control.LetCaption(u"HHHHHHHH");
  const QImage plain = Drawing(control);
  control.LetCaption(u"<u>HHHHHHHH");
  const QImage underlined = Drawing(control);
  QImage difference(plain.size(), QImage::Format_RGB32);
  for (int y = 0; y < plain.height(); ++y) {
    for (int x = 0; x < plain.width(); ++x) {
      const int d = std::abs(qGray(plain.pixel(x, y)) - qGray(underlined.pixel(x, y)));
      difference.setPixel(x, y, d > 60 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    }
  }
  const QRect line = Box(difference, Inked);
  const int length = static_cast<int>(std::lround(RunWidth(u"HHHHHHHH") / kPx));
  ASSERT_FALSE(line.isEmpty());
  // A thin vertical line along the whole run, just below the turned baseline: at the letters'
  // right-hand edge, where their feet are.
  const QRect letters = Box(plain, Inked);
  EXPECT_LE(line.width(), 3);
  EXPECT_GE(line.height(), length * 8 / 10);
  EXPECT_GE(line.left(), letters.right() - 2);
  EXPECT_LE(line.right(), letters.right() + 4);
  EXPECT_NEAR(line.bottom(), 220, 3);
  if (HasFailure()) scrivet_test::WriteComparisonImages("underline", underlined, plain);
}

// Captions that must paint exactly alike: a face that names no font is the default face, and
// under a Turkish locale the mark-up means what it means everywhere.
TEST_F(ControlTest, CaptionsThatMustPaintAlike) {
  const struct {
    const char* name;
    std::u16string caption;
    const char* locale;
    std::u16string same_as;
  } cases[] = {
      {"unknown-face", u"<z=20><f=Tahoma>Hello <i>world", "C", u"<z=20>Hello <i>world"},
      {"misspelt-face", u"<z=20><f=Arail>Hello", "C", u"<z=20>Hello"},
      {"old-face", u"<z=20><f=MS Sans Serif>Hello", "C", u"<z=20>Hello"},
      {"turkish", u"<z=20><f=arial><i>Hello</i> <w=7>igloo", "tr_TR",
       u"<z=20><f=arial><i>Hello</i> <w=7>igloo"},
  };
  control.LetDrawX(10 * kPx);
  control.LetDrawY(100 * kPx);
  for (const auto& c : cases) {
    QLocale::setDefault(QLocale::c());
    control.LetCaption(c.same_as);
    const QImage expected = Drawing(control);
    QLocale::setDefault(QLocale(c.locale));
    control.LetCaption(c.caption);
    QLocale::setDefault(QLocale::system());
    const QImage actual = Drawing(control);
    EXPECT_FALSE(Box(actual, Inked).isEmpty()) << c.name;
    EXPECT_TRUE(actual == expected) << c.name;
    if (actual != expected) scrivet_test::WriteComparisonImages(c.name, actual, expected);
  }
  EXPECT_TRUE(trace.boxes.empty()) << trace.boxes.front();
  // The face is no mere name: another face that exists paints otherwise.
  control.LetCaption(u"<z=20><f=Times New Roman>Hello");
  const QImage serif = Drawing(control);
  control.LetCaption(u"<z=20>Hello");
  EXPECT_FALSE(serif == Drawing(control));
}

}  // namespace
}  // namespace scrivet::testing
