// scrivet-render's pictures that replay the drawing: SVG and PDF documents read back (their text
// is text), and images at other scales whose layout is the same as at the surface's own size.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <cmath>

#include "component_test_env.h"
#include "tool_process.h"

namespace {

using component_test::Finished;

// The demonstration caption at one tick, with a border and a picture behind it.
const QString kCaption = QStringLiteral(
    "Caption=<t=12><r=900><y=3000>Scrivet credit line<r=200><x=1537.5><y=1680><w=7>This<w=4> "
    "<i>is</i> <u>a</u> <t=qbcolor(13)>demo!");

class ReplayedOutput : public component_test::RegisteredToolTest {
 protected:
  void SetUp() override {
    RegisteredToolTest::SetUp();
    if (HasFatalFailure()) return;
    // A small picture in the top-left corner: yellow, so that its pixels are told from text.
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(qRgb(255, 255, 0));
    ASSERT_TRUE(picture.save(Path("picture.png")));
  }
  // Renders the caption into the file; the run must succeed without a message.
  void Render(const QString& out, const QStringList& more = {}) {
    const Finished run =
        component_test::RunTool(SCRIVET_RENDER,
                                QStringList{"--set", kCaption, "--set", "BorderStyle=1", "--set",
                                            "Picture=" + Path("picture.png"), "--out", Path(out)} +
                                    more,
                                registry_.path());
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
  }
  QString Path(const QString& name) const { return registry_.folder() + "/" + name; }
};

// The box around the text's ink: pixels that are neither background, picture nor the border
// (`border` pixels wide).
QRect TextInk(const QImage& picture, int border = 1) {
  const QImage image = picture.convertToFormat(QImage::Format_RGB32);
  QRect box;
  for (int y = border + 1; y < image.height() - border - 1; ++y) {
    for (int x = border + 1; x < image.width() - border - 1; ++x) {
      const QRgb p = image.pixel(x, y);
      const bool yellowish = qRed(p) > 200 && qGreen(p) > 200;
      if (qGray(p) < 200 && !yellowish) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

void ExpectSameLayout(const QRect& actual, const QRect& expected, double scale, int slack,
                      const char* what) {
  EXPECT_NEAR(actual.left(), expected.left() * scale, slack) << what;
  EXPECT_NEAR(actual.top(), expected.top() * scale, slack) << what;
  EXPECT_NEAR(actual.right() + 1, (expected.right() + 1) * scale, slack) << what;
  EXPECT_NEAR(actual.bottom() + 1, (expected.bottom() + 1) * scale, slack) << what;
}

TEST_F(ReplayedOutput, SvgHoldsTheRunsAsTextAndDrawsLikeThePicture) {
  Render("shown.png");
  Render("caption.svg");
  QFile file(Path("caption.svg"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray svg = file.readAll();

  QXmlStreamReader xml(svg);
  QStringList texts;
  QString view_box;
  int images = 0;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (xml.name() == QLatin1String("svg")) view_box = xml.attributes().value("viewBox").toString();
    if (xml.name() == QLatin1String("image")) ++images;
    if (xml.name() == QLatin1String("text")) texts << xml.readElementText();
  }
  ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_EQ(view_box, "0 0 320 240");
  EXPECT_EQ(texts, (QStringList{"Scrivet credit line", "This", " ", "is", " ", "a", " ", "demo!"}));
  EXPECT_EQ(images, 1);  // the picture, embedded

  // Drawn by another renderer, the document puts its text where the surface's picture has it.
  QSvgRenderer renderer(svg);
  ASSERT_TRUE(renderer.isValid());
  QImage drawn(320, 240, QImage::Format_RGB32);
  drawn.fill(Qt::white);
  {
    QPainter painter(&drawn);
    renderer.render(&painter);
  }
  const QImage shown(Path("shown.png"));
  ExpectSameLayout(TextInk(drawn), TextInk(shown), 1, 2, "svg");
  EXPECT_EQ(drawn.pixel(10, 10), qRgb(255, 255, 0));  // the picture
  EXPECT_EQ(drawn.pixel(100, 0), qRgb(0, 0, 0));      // the border
}

// A caption may hold characters that XML does not allow (control characters, U+FFFE), in its text
// or in a face name: the document stays well-formed, each shown as U+FFFD.
TEST_F(ReplayedOutput, SvgStaysWellFormedWhateverTheCaptionHolds) {
  QFile caption(Path("caption.txt"));
  ASSERT_TRUE(caption.open(QIODevice::WriteOnly));
  caption.write(QByteArray("A\x01"
                           "B") +
                '\0' + "C\x0b<f=Ar\x02ial>D\xEF\xBF\xBE");
  caption.close();
  const Finished run = component_test::RunTool(
      SCRIVET_RENDER, {"--set-file", "Caption=" + caption.fileName(), "--out", Path("odd.svg")},
      registry_.path());
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  QFile file(Path("odd.svg"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(file.readAll());
  QStringList texts;
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("text")) {
      texts << xml.readElementText();
    }
  }
  ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_EQ(texts, (QStringList{QString::fromUtf8("A\uFFFDB\uFFFDC\uFFFD"),
                                QString::fromUtf8("D\uFFFD")}));
}

TEST_F(ReplayedOutput, PdfTextCanBeExtracted) {
  // The demonstration caption leaves its turn in Rotate: a level line for the words.
  Render("caption.pdf",
         {"--set", "Caption=<x=300><y=600>Hello <i>world</i>, <w=7>again", "--set", "Rotate=0"});
  QProcess text;
  text.start("pdftotext", {Path("caption.pdf"), "-"});
  ASSERT_TRUE(text.waitForFinished(30000));
  ASSERT_EQ(text.exitCode(), 0) << text.readAllStandardError().toStdString();
  const QString extracted = QString::fromUtf8(text.readAllStandardOutput());
  EXPECT_TRUE(extracted.contains("Hello world, again")) << extracted.toStdString();
  QProcess info;
  info.start("pdfinfo", {Path("caption.pdf")});
  ASSERT_TRUE(info.waitForFinished(30000));
  // 320 x 240 pixels at 96 to the inch are 240 x 180 points.
  EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains("240 x 180 pts"));
}

// The size an SVG document declares, in CSS pixels (96 to the inch, as browsers take a
// millimetre; Qt SVG's own default size takes 90).
QSize DeclaredSize(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(&file);
  while (xml.readNextStartElement()) {
    if (xml.name() != QLatin1String("svg")) break;
    const auto pixels = [&](const char* name) {
      QString length = xml.attributes().value(QLatin1String(name)).toString();
      EXPECT_TRUE(length.endsWith("mm")) << length.toStdString();
      length.chop(2);
      return static_cast<int>(std::lround(length.toDouble() * 96 / 25.4));
    };
    return QSize(pixels("width"), pixels("height"));
  }
  ADD_FAILURE() << "no svg element in " << path.toStdString();
  return {};
}

// The picture a file holds, as pixels: an SVG drawn by Qt SVG at the size it declares, a PDF by
// poppler at 96 dots to the inch.
QImage Drawn(const QString& path) {
  if (path.endsWith(".svg")) {
    QSvgRenderer renderer(path);
    EXPECT_TRUE(renderer.isValid()) << path.toStdString();
    QImage drawn(DeclaredSize(path), QImage::Format_RGB32);
    drawn.fill(Qt::white);
    QPainter painter(&drawn);
    renderer.render(&painter);
    return drawn;
  }
  if (path.endsWith(".pdf")) {
    QProcess raster;
    raster.start("pdftoppm", {"-r", "96", "-png", "-singlefile", path, path});
    EXPECT_TRUE(raster.waitForFinished(30000));
    EXPECT_EQ(raster.exitCode(), 0) << raster.readAllStandardError().toStdString();
    return QImage(path + ".png");
  }
  return QImage(path);
}

// At another scale the picture has that many times the pixels and the text stands where it
// stood, that many times further from the corner: the same layout, drawn afresh, in every
// format. The ends of the scale's range are taken too.
TEST_F(ReplayedOutput, OtherScalesKeepTheLayout) {
  Render("one.png");
  const QImage one(Path("one.png"));
  const QRect ink = TextInk(one);
  ASSERT_TRUE(ink.isValid());
  const struct {
    const char* suffix;
    double scale;
    bool layout;  // whether the text's place is compared; a JPEG's blur or 80 x 60 pixels are not
  } cases[] = {
      {"png", 2, true},     {"png", 0.5, true}, {"png", 3, true},   {"png", 8, true},
      {"png", 0.25, false}, {"jpg", 2, false},  {"svg", 2, true},   {"svg", 0.5, true},
      {"svg", 8, true},     {"pdf", 2, true},   {"pdf", 0.5, true}, {"pdf", 0.25, false},
  };
  for (const auto& c : cases) {
    const QString name = QString("scaled-%1.%2").arg(c.scale).arg(c.suffix);
    SCOPED_TRACE(name.toStdString());
    Render(name, {"--scale", QString::number(c.scale)});
    const QImage scaled = Drawn(Path(name));
    EXPECT_EQ(scaled.size(), QSize(std::lround(320 * c.scale), std::lround(240 * c.scale)));
    if (!c.layout) continue;
    // Within a pixel of the surface: a cached run at scale 1 lands within an eighth of a pixel.
    const int slack = static_cast<int>(std::ceil(c.scale));
    ExpectSameLayout(TextInk(scaled, slack), ink, c.scale, slack + 1, name.toUtf8().constData());
    const int corner = static_cast<int>(10 * c.scale);
    EXPECT_EQ(scaled.pixel(corner, corner), qRgb(255, 255, 0));  // the picture, scaled
  }
}

TEST_F(ReplayedOutput, AScaleOutsideItsRangeIsABadCommandLine) {
  for (const char* scale : {"0.1", "0.2499", "8.001", "9", "x", "", "2x", "nan", "-1"}) {
    const Finished run = component_test::RunTool(
        SCRIVET_RENDER, {"--set", "Caption=a", "--scale", scale, "--out", Path("a.png")},
        registry_.path());
    EXPECT_EQ(run.status, 2) << scale;
    EXPECT_TRUE(run.err.contains("--scale takes a number from 0.25 to 8")) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(Path("a.png"))) << scale;
  }
}

// A batch line says its scale as a number; one outside the range is that line's bad command.
TEST_F(ReplayedOutput, ABatchLineTakesItsScale) {
  const QByteArray lines = "{\"set\": [[\"Caption\", \"<z=20>Hi\"]], \"out\": \"" +
                           Path("big.png").toUtf8() +
                           "\", \"scale\": 2}\n"
                           "{\"set\": [[\"Caption\", \"x\"]], \"out\": \"" +
                           Path("huge.png").toUtf8() + "\", \"scale\": 9}\n";
  const Finished run =
      component_test::RunTool(SCRIVET_RENDER, {"--batch", "-"}, registry_.path(), {lines});
  const QStringList results = run.out.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(results.size(), 2) << run.out.toStdString();
  EXPECT_TRUE(results[0].contains("\"status\":0")) << results[0].toStdString();
  EXPECT_EQ(QImage(Path("big.png")).size(), QSize(640, 480));
  EXPECT_TRUE(results[1].contains("\"status\":2")) << results[1].toStdString();
  EXPECT_TRUE(results[1].contains("a number from 0.25 to 8, not 9")) << results[1].toStdString();
  EXPECT_FALSE(QFile::exists(Path("huge.png")));
}

}  // namespace
