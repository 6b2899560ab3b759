// scrivet-render's picture options from the outside: a format named for standard output or a
// name without a suffix, the same bytes every time, transparent documents, and the batch keys
// for them; each refused combination a clear error that writes nothing.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QSvgRenderer>

#include "component_test_env.h"
#include "tool_process.h"

namespace {

using component_test::Finished;

// Faces and styles enough that a document writing its fonts in a changing order shows it.
const QString kCaption = QStringLiteral(
    "Caption=<x=300><y=600><z=16>Sans <i>italic</i> <w=7>bold <f=Liberation Serif>serif "
    "<f=Liberation Mono>mono<w=4> <u>under</u>");

class PictureOptions : public component_test::RegisteredToolTest {
 protected:
  Finished Render(const QStringList& args, const QByteArray& input = {},
                  const QString& source_date = QString()) {
    QProcessEnvironment env = component_test::ToolEnvironment(registry_.path());
    env.remove("SOURCE_DATE_EPOCH");
    if (!source_date.isNull()) env.insert("SOURCE_DATE_EPOCH", source_date);
    return component_test::RunProgram(QString::fromLocal8Bit(SCRIVET_RENDER), args, env, 60000,
                                      {input, -1});
  }
  QString Path(const QString& name) const { return registry_.folder() + "/" + name; }
  QByteArray Read(const QString& name) const {
    QFile file(Path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  QString PdfInfo(const QString& name) const {
    QProcess info;
    info.start("pdfinfo", {"-isodates", Path(name)});
    EXPECT_TRUE(info.waitForFinished(30000));
    return QString::fromUtf8(info.readAllStandardOutput());
  }
};

// What a document's bytes are, as a reader tells from their start.
QString KindOf(const QByteArray& bytes) {
  if (bytes.startsWith("%PDF-")) return "pdf";
  if (bytes.startsWith("<?xml") && bytes.contains("<svg")) return "svg";
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  return QString::fromLatin1(QImageReader::imageFormat(&buffer));
}

TEST_F(PictureOptions, FormatNamesWhatStandardOutputAndANameWithoutASuffixTake) {
  const struct {
    const char* name;
    const char* kind;
  } cases[] = {{"png", "png"},   {"jpg", "jpeg"}, {"JPEG", "jpeg"}, {"bmp", "bmp"},
               {"webp", "webp"}, {"svg", "svg"},  {"pdf", "pdf"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Finished run = Render({"-s", kCaption, "--format", c.name, "-o", "-"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(KindOf(run.raw_out), c.kind);
    const Finished named = Render({"-s", kCaption, "--format", c.name, "-o", Path("picture")});
    ASSERT_EQ(named.status, 0) << named.err.toStdString();
    EXPECT_EQ(KindOf(Read("picture")), c.kind);
  }
  // Without --format standard output is PNG, and a suffix that agrees with it is no conflict.
  EXPECT_EQ(KindOf(Render({"-s", kCaption, "-o", "-"}).raw_out), "png");
  EXPECT_EQ(Render({"-s", kCaption, "--format", "jpeg", "-o", Path("a.JPG")}).status, 0);
}

TEST_F(PictureOptions, RefusedCombinationsAreClearErrorsAndWriteNothing) {
  const QString kTry = "Try 'scrivet-render --help' for more information.\n";
  const struct {
    QStringList args;
    int status;
    QString err;
  } cases[] = {
      {{"--format", "jpg", "-o", Path("a.png")},
       2,
       "scrivet-render: --out '" + Path("a.png") + "': its suffix names png, not jpg\n" + kTry},
      {{"-o", Path("a")},
       2,
       "scrivet-render: --out '" + Path("a") +
           "': the name has no suffix to name a format (give one, or --format: png, jpg, jpeg, "
           "bmp, webp, svg, pdf)\n" +
           kTry},
      {{"--format", "tiff", "-o", "-"},
       2,
       "scrivet-render: --format takes png, jpg, jpeg, bmp, webp, svg, pdf, not 'tiff'\n" + kTry},
      {{"--transparent", "-o", Path("a.jpg")},
       2,
       "scrivet-render: --transparent: a jpg picture cannot be transparent (png, webp, svg and "
       "pdf can)\n" +
           kTry},
      {{"--transparent", "--format", "bmp", "-o", "-"},
       2,
       "scrivet-render: --transparent: a bmp picture cannot be transparent (png, webp, svg and "
       "pdf can)\n" +
           kTry},
      {{"--trim"}, 2, "scrivet-render: --format, --trim and --transparent need --out\n" + kTry},
      {{"--trim=-1", "-o", Path("a.png")},
       2,
       "scrivet-render: --trim takes a margin of at least 0 pixels, not '-1'\n" + kTry},
      {{"--trim=x", "-o", Path("a.png")},
       2,
       "scrivet-render: --trim takes a margin of at least 0 pixels, not 'x'\n" + kTry},
      // An empty caption paints nothing to cut the picture to: a failure, not an empty file.
      {{"-s", "Caption=", "--trim", "-o", Path("a.png")},
       1,
       "scrivet-render: There is nothing to trim the picture to: the caption painted nothing\n"},
      {{"-s", "Caption=", "--trim=4", "--format", "svg", "-o", "-"},
       1,
       "scrivet-render: There is nothing to trim the picture to: the caption painted nothing\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const Finished run = Render(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    EXPECT_TRUE(run.raw_out.isEmpty());
    EXPECT_FALSE(QFile::exists(Path("a.png")) || QFile::exists(Path("a")) ||
                 QFile::exists(Path("a.jpg")));
  }
  // "--trim N" gives the margin as "--trim=N" does.
  const QString short_caption = "Caption=<x=300><y=600>Hi";
  ASSERT_EQ(Render({"-s", short_caption, "--trim", "4", "-o", Path("four.png")}).status, 0);
  ASSERT_EQ(Render({"-s", short_caption, "--trim=0", "-o", Path("none.png")}).status, 0);
  EXPECT_EQ(QImage(Path("four.png")).size(), QImage(Path("none.png")).size() + QSize(8, 8));
}

// Run after run, in separate processes, a command writes the same bytes; a PDF's date is
// SOURCE_DATE_EPOCH's when it is set, and there is none otherwise.
TEST_F(PictureOptions, TheSameCommandWritesTheSameBytes) {
  for (const char* suffix : {"png", "jpg", "bmp", "webp", "svg", "pdf"}) {
    SCOPED_TRACE(suffix);
    for (const char* run : {"1", "2"}) {
      const QString name = QString("same-%1.%2").arg(run, suffix);
      const Finished rendered = Render({"-s", kCaption, "--scale", "1.5", "-o", Path(name)});
      ASSERT_EQ(rendered.status, 0) << rendered.err.toStdString();
    }
    const QByteArray first = Read(QString("same-1.%1").arg(suffix));
    EXPECT_FALSE(first.isEmpty());
    EXPECT_TRUE(first == Read(QString("same-2.%1").arg(suffix)));
  }
  EXPECT_FALSE(PdfInfo("same-1.pdf").contains("CreationDate"))
      << PdfInfo("same-1.pdf").toStdString();

  const Finished dated = Render({"-s", kCaption, "-o", Path("dated.pdf")}, {}, "1700000000");
  ASSERT_EQ(dated.status, 0) << dated.err.toStdString();
  EXPECT_TRUE(PdfInfo("dated.pdf")
                  .contains(QRegularExpression("CreationDate: +2023-11-14T22:13:20(Z|\\+00)")))
      << PdfInfo("dated.pdf").toStdString();
  const Finished bad = Render({"-s", kCaption, "-o", Path("bad.pdf")}, {}, "yesterday");
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err.toStdString(),
            "scrivet-render: SOURCE_DATE_EPOCH is not a whole number of seconds since 1970: "
            "'yesterday'\n");
  EXPECT_FALSE(QFile::exists(Path("bad.pdf")));
}

// A transparent document has nothing under the caption: drawn over nothing, its corner stays
// empty, where the opaque one has its background.
TEST_F(PictureOptions, TransparentDocumentsHaveNoBackground) {
  const auto corner_alpha = [&](const QStringList& more) {
    const Finished run = Render(QStringList{"-s", kCaption, "--format", "svg", "-o", "-"} + more);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    QSvgRenderer renderer(run.raw_out);
    QImage drawn(320, 240, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    renderer.render(&painter);
    return qAlpha(drawn.pixel(5, 230));
  };
  EXPECT_EQ(corner_alpha({}), 255);
  EXPECT_EQ(corner_alpha({"--transparent"}), 0);

  for (const bool transparent : {false, true}) {
    QStringList args{"-s", kCaption, "-o", Path("page.pdf")};
    if (transparent) args << "--transparent";
    ASSERT_EQ(Render(args).status, 0);
    QProcess cairo;
    cairo.start("pdftocairo",
                {"-png", "-transp", "-r", "96", "-singlefile", Path("page.pdf"), Path("page")});
    ASSERT_TRUE(cairo.waitForFinished(30000));
    ASSERT_EQ(cairo.exitCode(), 0) << cairo.readAllStandardError().toStdString();
    EXPECT_EQ(qAlpha(QImage(Path("page.png")).pixel(5, 230)), transparent ? 0 : 255);
  }
}

QJsonObject JsonOf(const QString& line) {
  return QJsonDocument::fromJson(line.toUtf8()).object();
}

// Batch lines take the same options as keys, and a trace file of their own.
TEST_F(PictureOptions, BatchLinesTakeTrimTransparentFormatAndTrace) {
  const QByteArray c = "[[\"Caption\", \"<x=300><y=600>Hi <q>\"]]";
  const QByteArray lines =
      "{\"set\": " + c + ", \"out\": \"" + Path("t.png").toUtf8() +
      "\", \"trim\": 2, \"transparent\": true, \"trace\": \"" + Path("t.jsonl").toUtf8() + "\"}\n" +
      "{\"set\": " + c + ", \"out\": \"" + Path("p").toUtf8() + "\", \"format\": \"webp\", " +
      "\"trim\": true}\n" + "{\"set\": " + c + ", \"out\": \"" + Path("x.jpg").toUtf8() +
      "\", \"transparent\": true}\n" + "{\"set\": " + c + ", \"trim\": false}\n" +
      "{\"set\": " + c + ", \"trim\": -1, \"out\": \"" + Path("y.png").toUtf8() + "\"}\n" +
      "{\"set\": " + c + ", \"trace\": \"-\"}\n" + "{\"set\": " + c + ", \"format\": \"png\"}\n" +
      "{\"set\": [[\"Caption\", \"\"]], \"trim\": true, \"out\": \"" + Path("z.png").toUtf8() +
      "\"}\n";
  const Finished run = Render({"--batch", "-"}, lines);
  const QStringList results = run.out.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(results.size(), 8) << run.out.toStdString();
  // Each line's status and error; the caption's unknown tag is every ran line's message.
  const auto status = [&](int i) { return JsonOf(results[i])["status"].toInt(); };
  const auto error = [&](int i) { return JsonOf(results[i])["error"].toString().toStdString(); };
  EXPECT_EQ(status(0), 3);
  EXPECT_EQ(JsonOf(results[0])["messages"][0]["at"].toInt(), 18);
  const QImage trimmed(Path("t.png"));
  EXPECT_TRUE(trimmed.hasAlphaChannel());
  EXPECT_LT(trimmed.width(), 60);
  EXPECT_EQ(qAlpha(trimmed.pixel(0, 0)), 0);
  EXPECT_EQ(status(1), 3);
  EXPECT_EQ(KindOf(Read("p")), "webp");
  EXPECT_EQ(QImage(Path("p")).width() + 4, trimmed.width());
  EXPECT_EQ(status(2), 2);
  EXPECT_EQ(error(2),
            "\"transparent\": a jpg picture cannot be transparent (png, webp, svg and pdf can)");
  EXPECT_EQ(status(3), 3);  // no trim asked for, no picture: the line runs
  EXPECT_EQ(error(4), "\"trim\": a whole number of pixels of at least 0, not -1");
  EXPECT_EQ(error(5), "\"trace\": a file name, not '-'");
  EXPECT_EQ(error(6), "\"format\", \"trim\" and \"transparent\" need \"out\"");
  EXPECT_EQ(status(7), 1);
  EXPECT_EQ(error(7), "There is nothing to trim the picture to: the caption painted nothing");
  EXPECT_FALSE(QFile::exists(Path("x.jpg")) || QFile::exists(Path("y.png")) ||
               QFile::exists(Path("z.png")));

  // The line's trace has the events a process of its own traces with --trace, its font
  // handles aside (each surface numbers its own).
  const Finished alone = Render({"-s", "Caption=<x=300><y=600>Hi <q>", "--trace"});
  const QRegularExpression handle("\"font\":\\d+");
  EXPECT_EQ(QString::fromUtf8(Read("t.jsonl")).replace(handle, "H"),
            QString(alone.out).replace(handle, "H"));
  EXPECT_TRUE(alone.out.contains("{\"op\":\"Error\",\"at\":18}"));
}

}  // namespace
