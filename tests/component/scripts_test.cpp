// Every script and emoji through scrivet-render's documents and pictures: a PDF reader copies
// back each run's text, the SVG document holds it as one text element, and emoji keep their
// colour upright, turned and scaled.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>

#include "component_test_env.h"
#include "script_samples.h"
#include "tool_process.h"

namespace {

using component_test::Finished;

class Scripts : public component_test::RegisteredToolTest {
 protected:
  QString Path(const QString& name) const { return registry_.folder() + "/" + name; }
  // Runs one batch line a job, each {"set": [["Caption", CAPTION]], "out": FILE, "scale": K};
  // every job must succeed.
  void RenderAll(const QList<std::tuple<QString, QString, double>>& jobs) {
    QByteArray lines;
    for (const auto& [caption, out, scale] : jobs) {
      QString escaped = caption;
      escaped.replace('\\', "\\\\").replace('"', "\\\"");
      lines += QString("{\"set\": [[\"Caption\", \"%1\"]], \"out\": \"%2\", \"scale\": %3}\n")
                   .arg(escaped, Path(out))
                   .arg(scale)
                   .toUtf8();
    }
    const Finished run =
        component_test::RunTool(SCRIVET_RENDER, {"--batch", "-"}, registry_.path(), {lines});
    const QStringList results = run.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(results.size(), jobs.size()) << run.err.toStdString();
    for (const QString& result : results) {
      ASSERT_TRUE(result.contains("\"status\":0")) << result.toStdString();
    }
  }
};

// The text pdftotext copies out of a PDF, without the bidirectional marks it wraps right-to-left
// words in and without the page's white space around it.
QString CopiedText(const QString& pdf) {
  QProcess text;
  text.start("pdftotext", {pdf, "-"});
  if (!text.waitForFinished(30000) || text.exitCode() != 0) return "(pdftotext failed)";
  QString copied = QString::fromUtf8(text.readAllStandardOutput());
  copied.removeIf([](QChar c) {
    return (c >= u'\u202A' && c <= u'\u202E') || (c >= u'\u2066' && c <= u'\u2069') ||
           c == u'\u200E' || c == u'\u200F' || c == u'\f';
  });
  return copied.trimmed().normalized(QString::NormalizationForm_C);
}

QStringList SvgTexts(const QString& svg) {
  QFile file(svg);
  if (!file.open(QIODevice::ReadOnly)) return {"(no document)"};
  QXmlStreamReader xml(file.readAll());
  QStringList texts;
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("text")) {
      texts << xml.readElementText();
    }
  }
  if (xml.hasError()) return {xml.errorString()};
  return texts;
}

// Each sample, level and turned a quarter: the PDF gives its text back exactly and the SVG holds
// it whole in one text element, emoji sequences, conjuncts and right-to-left words included.
TEST_F(Scripts, EveryRunComesBackFromThePdfAndTheSvg) {
  const QString turns[] = {"", "<y=3000><r=900>"};
  QList<std::tuple<QString, QString, double>> jobs;
  for (std::size_t i = 0; i < std::size(kScriptSamples); ++i) {
    for (int turn = 0; turn < 2; ++turn) {
      const QString caption = turns[turn] + QString::fromUtf8(kScriptSamples[i].text);
      jobs.append({caption, QString("%1-%2.pdf").arg(i).arg(turn), 1.0});
      jobs.append({caption, QString("%1-%2.svg").arg(i).arg(turn), 1.0});
    }
  }
  RenderAll(jobs);
  for (std::size_t i = 0; i < std::size(kScriptSamples); ++i) {
    const QString text =
        QString::fromUtf8(kScriptSamples[i].text).normalized(QString::NormalizationForm_C);
    for (int turn = 0; turn < 2; ++turn) {
      EXPECT_EQ(CopiedText(Path(QString("%1-%2.pdf").arg(i).arg(turn))), text)
          << kScriptSamples[i].name << (turn ? ", turned" : "");
      EXPECT_EQ(SvgTexts(Path(QString("%1-%2.svg").arg(i).arg(turn))), QStringList{text})
          << kScriptSamples[i].name << (turn ? ", turned" : "");
    }
  }
}

// Pixels of strong colour: an emoji's, never black text's anti-aliasing.
int ColourfulPixels(const QImage& picture) {
  const QImage image = picture.convertToFormat(QImage::Format_RGB32);
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      const int high = std::max({qRed(p), qGreen(p), qBlue(p)});
      const int low = std::min({qRed(p), qGreen(p), qBlue(p)});
      if (high - low > 80) ++count;
    }
  }
  return count;
}

// A grinning face in its colours, level, turned 30 degrees and at twice the scale, in a PNG and
// in a PDF; the same heart asked for as text stays black.
TEST_F(Scripts, EmojiKeepTheirColourUprightTurnedAndScaled) {
  const QString face = QString::fromUtf8("<z=20><x=600><y=600>\U0001F600");
  const QString turned = QString::fromUtf8("<z=20><x=600><y=1200><r=300>\U0001F600");
  RenderAll({{face, "level.png", 1.0},
             {turned, "turned.png", 1.0},
             {face, "twice.png", 2.0},
             {face, "level.pdf", 1.0},
             {QString::fromUtf8("<z=20><x=600><y=600>\u2764\uFE0E"), "text.png", 1.0},
             {QString::fromUtf8("<z=20><x=600><y=600>\u2764\uFE0F"), "emoji.png", 1.0}});
  const int level = ColourfulPixels(QImage(Path("level.png")));
  EXPECT_GT(level, 200);
  EXPECT_GT(ColourfulPixels(QImage(Path("turned.png"))), level / 2);
  EXPECT_GT(ColourfulPixels(QImage(Path("twice.png"))), 3 * level);
  EXPECT_EQ(ColourfulPixels(QImage(Path("text.png"))), 0);
  EXPECT_GT(ColourfulPixels(QImage(Path("emoji.png"))), 200);

  QProcess pages;
  pages.start("pdftoppm", {"-r", "96", "-png", "-singlefile", Path("level.pdf"), Path("page")});
  ASSERT_TRUE(pages.waitForFinished(30000));
  ASSERT_EQ(pages.exitCode(), 0) << pages.readAllStandardError().toStdString();
  EXPECT_GT(ColourfulPixels(QImage(Path("page.png"))), level / 2);
}

// On a machine without a colour emoji font, an emoji is drawn as before, in a monochrome face
// that has it, and its text still comes back from the PDF.
TEST_F(Scripts, WithoutAColourFontEmojiStayMonochrome) {
  QFile config(Path("fonts.conf"));
  ASSERT_TRUE(config.open(QIODevice::WriteOnly));
  config.write(("<fontconfig><dir>/usr/share/fonts/truetype/liberation</dir>"
                "<dir>/usr/share/fonts/truetype/dejavu</dir><cachedir>" +
                Path("cache") + "</cachedir></fontconfig>")
                   .toUtf8());
  config.close();
  QProcessEnvironment env = component_test::ToolEnvironment(registry_.path());
  env.insert("FONTCONFIG_FILE", Path("fonts.conf"));
  const QString caption = QString::fromUtf8("Caption=<z=20><x=600><y=600>\U0001F600");
  for (const char* out : {"plain.png", "plain.pdf"}) {
    const Finished run = component_test::RunProgram(
        SCRIVET_RENDER, {"-s", caption, "-o", Path(out)}, env, 60000, {});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
  }
  const QImage picture(Path("plain.png"));
  EXPECT_EQ(ColourfulPixels(picture), 0);
  int inked = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) inked += qGray(picture.pixel(x, y)) < 128;
  }
  EXPECT_GT(inked, 30);  // the face drawn in black, not left out
  EXPECT_EQ(CopiedText(Path("plain.pdf")), QString::fromUtf8("\U0001F600"));
}

}  // namespace
