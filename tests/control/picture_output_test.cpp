// Pictures of the control for hosts: cut to what the caption painted, and on a transparent
// ground, each checked against the whole opaque picture drawn as a window shows it.
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <climits>
#include <cmath>
#include <optional>

#include "control_fixture.h"
#include "host/snapshot.h"
#include "image_comparison.h"

namespace scrivet::testing {
namespace {

QImage Decoded(const std::string& bytes) {
  return QImage::fromData(QByteArray::fromStdString(bytes))
      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage Picture(const Scrivet& control, double scale, std::optional<int> trim = std::nullopt,
               bool transparent = false, host::ImageFormat format = host::ImageFormat::kPng) {
  host::PictureOptions options;
  options.scale = scale;
  options.trim_margin = trim;
  options.transparent = transparent;
  return Decoded(host::EncodeSurface(control, format, options));
}

// The box of the pixels where two pictures of one size differ.
QRect Differing(const QImage& a, const QImage& b) {
  QRect box;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

QImage Over(const QImage& image, QColor ground) {
  QImage over(image.size(), QImage::Format_ARGB32_Premultiplied);
  over.fill(ground);
  QPainter(&over).drawImage(0, 0, image);
  return over;
}

class PictureOutputTest : public ControlTest {
 protected:
  PictureOutputTest() {
    // Pictures at other scales replay the drawing, recorded from the first pass on.
    host::RecordDrawing(control);
    QImage yellow(60, 40, QImage::Format_RGB32);
    yellow.fill(qRgb(255, 255, 0));
    picture_path = dir.filePath("yellow.png");
    EXPECT_TRUE(yellow.save(picture_path));
  }
  QTemporaryDir dir;
  QString picture_path;
};

struct Captioned {
  const char* name;
  std::u16string caption;
  bool picture = false;
  bool border = false;
};

const Captioned kCaptions[] = {
    {"Plain", u"<x=600><y=900><z=14>Hello <i>world</i> <u>under</u> <s>struck</s>"},
    // A turned run that leaves the surface on the right: the box stops at the edge.
    {"TurnedToTheEdge", u"<x=3300><y=3000><r=300><z=24>A long turned line"},
    {"OverAPicture", u"<x=300><y=150><z=20>Over the picture", true},
    {"WithABorder", u"<x=900><y=1500><w=7>Bold <t=rgb(200,0,0)>red", false, true},
};

// The picture cut to the caption's ink is the whole picture's part around what the caption
// changed: at either scale, with or without a margin, over a picture and at the surface's edge.
TEST_F(PictureOutputTest, TrimCutsToWhatTheCaptionPainted) {
  for (const Captioned& c : kCaptions) {
    control.LetPicture(c.picture ? picture_path.toStdU16String() : u"");
    control.LetBorderStyle(c.border ? 1 : 0);
    for (const double scale : {1.0, 2.0}) {
      control.LetCaption(u"");
      const QImage bare = Picture(control, scale);
      control.LetCaption(c.caption);
      const QImage whole = Picture(control, scale);
      const QRect ink = Differing(whole, bare);
      ASSERT_FALSE(ink.isEmpty()) << c.name;
      if (c.name == std::string("TurnedToTheEdge")) {
        EXPECT_EQ(ink.right(), whole.width() - 1) << scale;
      }
      for (const int margin : {0, 5}) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(scale) + " margin " +
                     std::to_string(margin));
        const QRect kept = ink.adjusted(-margin, -margin, margin, margin) & whole.rect();
        const QImage trimmed = Picture(control, scale, margin);
        EXPECT_EQ(trimmed.size(), kept.size());
        EXPECT_TRUE(trimmed == whole.copy(kept));
        if (HasFailure()) {
          scrivet_test::WriteComparisonImages(c.name, trimmed, whole.copy(kept));
          return;
        }
      }
      // A margin wider than the picture keeps all of it.
      EXPECT_TRUE(Picture(control, scale, INT_MAX) == whole) << c.name;
      // A document is cut the same way: its view box and its page are the box.
      const host::PixelBox box = host::PaintedBox(control, scale);
      EXPECT_EQ(QRect(box.left, box.top, box.width, box.height), ink) << c.name;
      host::PictureOptions trim;
      trim.scale = scale;
      trim.trim_margin = 0;
      const QString svg =
          QString::fromStdString(host::EncodeSurface(control, host::ImageFormat::kSvg, trim));
      const QRegularExpressionMatch view =
          QRegularExpression(R"re(viewBox="([\d.]+) ([\d.]+) ([\d.]+) ([\d.]+)")re").match(svg);
      ASSERT_TRUE(view.hasMatch()) << c.name;
      EXPECT_NEAR(view.captured(1).toDouble() * scale, ink.x(), 1e-3) << c.name;
      EXPECT_NEAR(view.captured(3).toDouble() * scale, ink.width(), 1e-3) << c.name;
      const QString pdf = QString::fromLatin1(
          QByteArray::fromStdString(host::EncodeSurface(control, host::ImageFormat::kPdf, trim)));
      const QRegularExpressionMatch page =
          QRegularExpression(R"re(/MediaBox \[\s*0 0 ([\d.]+) ([\d.]+)\s*\])re").match(pdf);
      ASSERT_TRUE(page.hasMatch()) << c.name;
      // A page is whole points (three quarters of a pixel each): what is left is made up.
      EXPECT_EQ(page.captured(1).toDouble(), std::ceil(ink.width() * 0.75)) << c.name;
      EXPECT_EQ(page.captured(2).toDouble(), std::ceil(ink.height() * 0.75)) << c.name;
    }
  }
}

TEST_F(PictureOutputTest, NothingPaintedIsNothingToTrimTo) {
  host::PictureOptions trim;
  trim.trim_margin = 3;
  for (const std::u16string caption : {u"", u"   ", u"<x=-9000>far off the left"}) {
    control.LetCaption(caption);
    EXPECT_TRUE(host::PaintedBox(control).IsEmpty());
    EXPECT_THROW(host::EncodeSurface(control, host::ImageFormat::kPng, trim), host::PlatformError);
    EXPECT_THROW(host::EncodeSurface(control, host::ImageFormat::kSvg, trim), host::PlatformError);
  }
}

// Laid over white, the transparent picture is the opaque one on a white BackColor, and over
// black the one on black, within a level per channel; the picture and the border stay opaque.
TEST_F(PictureOutputTest, TransparentPicturesLayOverAnyGround) {
  for (const Captioned& c : kCaptions) {
    control.LetPicture(c.picture ? picture_path.toStdU16String() : u"");
    control.LetBorderStyle(c.border ? 1 : 0);
    control.LetCaption(c.caption);
    for (const double scale : {1.0, 2.0}) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(scale));
      control.LetBackColor(0xFFFFFF);
      const QImage transparent = Picture(control, scale, std::nullopt, true);
      const QImage on_white = Picture(control, scale);
      control.LetBackColor(0x000000);
      const QImage on_black = Picture(control, scale);
      EXPECT_EQ(scrivet_test::CountDifferences(Over(transparent, Qt::white), on_white, 1), 0);
      EXPECT_EQ(scrivet_test::CountDifferences(Over(transparent, Qt::black), on_black, 1), 0);
      const QPoint inside(static_cast<int>(30 * scale), static_cast<int>(200 * scale));
      EXPECT_EQ(qAlpha(transparent.pixel(inside)), 0);
      EXPECT_EQ(qAlpha(transparent.pixel(0, 0)), c.picture || c.border ? 255 : 0);
      // WebP keeps the alpha, and loses nothing.
      EXPECT_TRUE(Picture(control, scale, std::nullopt, true, host::ImageFormat::kWebp) ==
                  transparent);
      if (HasFailure()) {
        scrivet_test::WriteComparisonImages(c.name, Over(transparent, Qt::white), on_white);
        return;
      }
    }
  }
  control.LetBackColor(0xFFFFFF);
  host::PictureOptions transparent;
  transparent.transparent = true;
  EXPECT_THROW(host::EncodeSurface(control, host::ImageFormat::kJpeg, transparent),
               host::PlatformError);
  EXPECT_THROW(host::EncodeSurface(control, host::ImageFormat::kBmp, transparent),
               host::PlatformError);
}

}  // namespace
}  // namespace scrivet::testing
