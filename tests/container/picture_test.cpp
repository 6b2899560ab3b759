// LoadPicture on real files of each format, and on files that must be refused without a crash.
#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <string>

#include "host/errors.h"
#include "host/picture.h"
#include "picture/picture_image.h"

namespace {

std::u16string U(const QString& text) {
  return text.toStdU16String();
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

void WriteAll(const QString& path, const QByteArray& data) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(data);
}

// Left half red, right half green: enough to see orientation and colour survive decoding.
QImage TwoColours() {
  QImage image(20, 10, QImage::Format_RGB32);
  image.fill(Qt::red);
  for (int y = 0; y < 10; ++y) {
    for (int x = 10; x < 20; ++x) image.setPixel(x, y, qRgb(0, 255, 0));
  }
  return image;
}

host::ErrorNumber ErrorOf(const QString& path, std::string* message = nullptr) {
  try {
    host::LoadPicture(U(path));
  } catch (const host::PlatformError& error) {
    if (message) *message = error.what();
    return error.number();
  }
  ADD_FAILURE() << "loaded " << path.toStdString();
  return {};
}

class PictureTest : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return dir_.filePath(name); }
  QTemporaryDir dir_;
};

TEST_F(PictureTest, EachFormatDecodesToPremultipliedPixels) {
  for (const char* format : {"png", "bmp", "jpg"}) {
    SCOPED_TRACE(format);
    const QString path = Path(QStringLiteral("picture.%1").arg(format));
    ASSERT_TRUE(TwoColours().save(path, format));
    const host::Picture picture = host::LoadPicture(U(path));
    ASSERT_FALSE(picture.IsEmpty());
    EXPECT_EQ(picture.WidthPixels(), 20);
    EXPECT_EQ(picture.HeightPixels(), 10);
    const QImage& pixels = picture.image()->pixels;
    EXPECT_EQ(pixels.format(), QImage::Format_ARGB32_Premultiplied);
    // JPEG is lossy: the colours only need to be near.
    const QColor left = pixels.pixelColor(3, 5), right = pixels.pixelColor(16, 5);
    EXPECT_GT(left.red(), 220);
    EXPECT_LT(left.green(), 40);
    EXPECT_GT(right.green(), 220);
    EXPECT_LT(right.red(), 40);
  }
}

// Only the top-left 320 x 240 pixels of a picture can show; the picture keeps its whole size.
TEST_F(PictureTest, ALargerPictureKeepsItsSizeAndOnlyTheShownPart) {
  QImage large(400, 300, QImage::Format_RGB32);
  large.fill(Qt::blue);
  for (int y = 200; y < 300; ++y) {
    for (int x = 280; x < 400; ++x) large.setPixel(x, y, qRgb(255, 0, 0));
  }
  for (const char* format : {"png", "bmp", "jpg"}) {
    SCOPED_TRACE(format);
    const QString path = Path(QStringLiteral("large.%1").arg(format));
    ASSERT_TRUE(large.save(path, format));
    const host::Picture picture = host::LoadPicture(U(path));
    EXPECT_EQ(picture.WidthPixels(), 400);
    EXPECT_EQ(picture.HeightPixels(), 300);
    const QImage& pixels = picture.image()->pixels;
    EXPECT_EQ(pixels.size(), QSize(320, 240));
    EXPECT_EQ(pixels.format(), QImage::Format_ARGB32_Premultiplied);
    // JPEG is lossy: the colours only need to be near.
    const QColor corner = pixels.pixelColor(310, 230), above = pixels.pixelColor(310, 180);
    EXPECT_GT(corner.red(), 220);
    EXPECT_LT(corner.blue(), 40);
    EXPECT_GT(above.blue(), 220);
    EXPECT_LT(above.red(), 40);
  }
}

// A PNG's shown part is decoded row by row, not by Qt's reader: it must give the pixels Qt's
// reader gives, in every kind of PNG Qt writes.
TEST_F(PictureTest, APngsShownPartHasThePixelsQtsReaderGives) {
  QImage source(400, 260, QImage::Format_ARGB32);
  for (int y = 0; y < source.height(); ++y) {
    for (int x = 0; x < source.width(); ++x) {
      source.setPixel(x, y, qRgba(x % 256, y % 256, (x * y) % 256, (x + y) % 256));
    }
  }
  const struct {
    const char* name;
    QImage image;
  } kinds[] = {
      {"RGBA", source},
      {"RGB", source.convertToFormat(QImage::Format_RGB32)},
      {"grey", source.convertToFormat(QImage::Format_Grayscale8)},
      {"palette", source.convertToFormat(QImage::Format_Indexed8)},
      {"one bit", source.convertToFormat(QImage::Format_Mono)},
      {"16 bits", source.convertToFormat(QImage::Format_RGBA64)},
  };
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    const QString path = Path(QStringLiteral("kind.png"));
    ASSERT_TRUE(kind.image.save(path, "png"));
    const QImage expected =
        QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied).copy(0, 0, 320, 240);
    const host::Picture picture = host::LoadPicture(U(path));
    EXPECT_EQ(picture.WidthPixels(), 400);
    EXPECT_EQ(picture.HeightPixels(), 260);
    EXPECT_EQ(picture.image()->pixels, expected);
  }
}

TEST_F(PictureTest, AnimatedGifShowsItsFirstFrame) {
  // Two 6 x 4 frames: red, then blue.
  const host::Picture picture =
      host::LoadPicture(U(QStringLiteral(SCRIVET_CONTAINER_DATA "/animated.gif")));
  ASSERT_FALSE(picture.IsEmpty());
  EXPECT_EQ(picture.WidthPixels(), 6);
  EXPECT_EQ(picture.HeightPixels(), 4);
  EXPECT_EQ(picture.image()->pixels.pixel(2, 2), qRgb(255, 0, 0));
}

TEST_F(PictureTest, ThePictureIsDecidedByContentNotByName) {
  const QString path = Path(QStringLiteral("really-a-png.bmp"));
  ASSERT_TRUE(TwoColours().save(path, "png"));
  EXPECT_EQ(host::LoadPicture(U(path)).WidthPixels(), 20);
}

TEST_F(PictureTest, EmptyPathGivesAnEmptyPicture) {
  const host::Picture picture = host::LoadPicture(u"");
  EXPECT_TRUE(picture.IsEmpty());
  EXPECT_EQ(picture.WidthPixels(), 0);
}

TEST_F(PictureTest, MissingFileIsFileNotFound) {
  const QString path = Path(QStringLiteral("gone.png"));
  std::string message;
  EXPECT_EQ(ErrorOf(path, &message), host::ErrorNumber::kFileNotFound);
  EXPECT_EQ(message, "File not found: '" + path.toStdString() + "'");
  // A single blank names no file either.
  EXPECT_EQ(ErrorOf(QStringLiteral(" ")), host::ErrorNumber::kFileNotFound);
}

TEST_F(PictureTest, FilesThatAreNoPictureAreInvalidPicture) {
  WriteAll(Path(QStringLiteral("empty.png")), {});
  WriteAll(Path(QStringLiteral("text.png")), "This is no picture at all.\n");
  WriteAll(Path(QStringLiteral("header-only.png")), QByteArray("\x89PNG\r\n\x1a\n", 8));
  for (const char* name : {"empty.png", "text.png", "header-only.png"}) {
    SCOPED_TRACE(name);
    std::string message;
    EXPECT_EQ(ErrorOf(Path(QLatin1String(name)), &message), host::ErrorNumber::kInvalidPicture);
    EXPECT_EQ(message.rfind("Invalid picture", 0), 0u) << message;
  }
  EXPECT_EQ(ErrorOf(dir_.path()), host::ErrorNumber::kInvalidPicture);  // a folder
}

TEST_F(PictureTest, CutOffFilesAreRefusedNotFilledIn) {
  // Qt's readers of bitmaps, GIFs and JPEGs decode half a file as a half-grey picture.
  QImage photo(64, 48, QImage::Format_RGB32);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) photo.setPixel(x, y, qRgb(x * 4, y * 5, (x * y) & 255));
  }
  struct Case {
    const char* name;
    QByteArray whole;
  };
  std::vector<Case> cases;
  for (const char* format : {"png", "bmp", "jpg"}) {
    const QString path = Path(QStringLiteral("whole.%1").arg(format));
    ASSERT_TRUE(photo.save(path, format));
    cases.push_back({format, ReadAll(path)});
  }
  cases.push_back({"gif", ReadAll(QStringLiteral(SCRIVET_CONTAINER_DATA "/animated.gif"))});
  for (const Case& c : cases) {
    for (const double part : {0.25, 0.5, 0.9}) {
      SCOPED_TRACE(std::string(c.name) + " cut to " + std::to_string(part));
      const QString path = Path(QStringLiteral("cut.%1").arg(QLatin1String(c.name)));
      // The GIF's first frame ends before the last few bytes; cut into it.
      const qsizetype keep = std::string_view(c.name) == "gif"
                                 ? qsizetype(c.whole.size() * part * 0.6)
                                 : qsizetype(c.whole.size() * part);
      WriteAll(path, c.whole.left(keep));
      EXPECT_EQ(ErrorOf(path), host::ErrorNumber::kInvalidPicture);
    }
  }
}

TEST_F(PictureTest, HugeDeclaredDimensionsAreRefusedBeforeDecoding) {
  // A 200000 x 200000 PNG header (valid checksums) over a few bytes of data.
  std::string message;
  EXPECT_EQ(ErrorOf(QStringLiteral(SCRIVET_CONTAINER_DATA "/huge.png"), &message),
            host::ErrorNumber::kInvalidPicture);
  EXPECT_NE(message.find("200000 x 200000 pixels is larger than 16384 x 16384"), std::string::npos)
      << message;

  // Bitmap headers of 24 bits over a few bytes: one past the largest side, and one whose sides
  // are within it but whose pixels alone would pass the memory bound, said as such.
  const auto bitmap_header = [&](quint32 side) {
    QByteArray bitmap(54, '\0');
    auto put32 = [&](int at, quint32 value) {
      for (int i = 0; i < 4; ++i) bitmap[at + i] = char((value >> (8 * i)) & 0xFF);
    };
    bitmap[0] = 'B', bitmap[1] = 'M';
    put32(2, 54 + 16);
    put32(10, 54);
    put32(14, 40);
    put32(18, side);
    put32(22, side);
    bitmap[26] = 1, bitmap[28] = 24;
    bitmap.append(16, '\x7f');
    const QString path = Path(QStringLiteral("huge%1.bmp").arg(side));
    WriteAll(path, bitmap);
    return path;
  };
  EXPECT_EQ(ErrorOf(bitmap_header(70000)), host::ErrorNumber::kInvalidPicture);
  EXPECT_EQ(ErrorOf(bitmap_header(9000), &message), host::ErrorNumber::kInvalidPicture);
  EXPECT_NE(message.find("9000 x 9000 pixels would take more than 256 MB"), std::string::npos)
      << message;
}

// Each bound at its limit is taken and one pixel past it refused: a side alone (a wide picture,
// a tall one), and the memory bound (four bytes a pixel) with both sides within theirs.
TEST_F(PictureTest, EachSizeBoundTakesItsLimitAndRefusesOnePixelMore) {
  const struct {
    int width, height;
    const char* refusal;  // nullptr: loaded
  } cases[] = {
      {16384, 1, nullptr},    {16385, 1, "16385 x 1 pixels is larger than 16384 x 16384"},
      {1, 16384, nullptr},    {1, 16385, "1 x 16385 pixels is larger than 16384 x 16384"},
      {16384, 4096, nullptr}, {16384, 4097, "16384 x 4097 pixels would take more than 256 MB"},
      {4096, 16384, nullptr}, {4097, 16384, "4097 x 16384 pixels would take more than 256 MB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    // One bit a pixel, so that the files and the writer stay small.
    QImage image(c.width, c.height, QImage::Format_Mono);
    image.fill(1);
    const QString path = Path(QStringLiteral("bound.png"));
    ASSERT_TRUE(image.save(path, "png"));
    if (c.refusal) {
      std::string message;
      EXPECT_EQ(ErrorOf(path, &message), host::ErrorNumber::kInvalidPicture);
      EXPECT_NE(message.find(c.refusal), std::string::npos) << message;
    } else {
      const host::Picture picture = host::LoadPicture(U(path));
      EXPECT_EQ(picture.WidthPixels(), c.width);
      EXPECT_EQ(picture.HeightPixels(), c.height);
    }
  }
}

}  // namespace
