// Face fallback: which face draws what a run's own family lacks, cut only between grapheme
// clusters, and the colour emoji font for what shows as emoji.
#include <gtest/gtest.h>

#include <QGlyphRun>
#include <QRawFont>
#include <QStringList>

#include <memory>

#include "gdi/face_fallback.h"
#include "gdi/font_resolution.h"
#include "gdi/run_layout.h"
#include "gdi/text_advance.h"
#include "script_samples.h"

namespace host::gdi {
namespace {

std::shared_ptr<const ResolvedFont> Font(int weight = 400) {
  return ResolveFont(FontKey{{-20, 0, 0, 0, weight, 0, 0, 0, 1, 7, 16, 2, 0}, "Arial"});
}

struct Drawn {
  QStringList families;  // one for each glyph run
  int glyphs = 0;
  int notdef = 0;
};

Drawn Draw(const ResolvedFont& font, const QString& text) {
  Drawn drawn;
  for (const QGlyphRun& run :
       RunLayout(font, text, FaceSegments(font.font.family(), text)).GlyphRuns()) {
    drawn.families << run.rawFont().familyName();
    for (const quint32 glyph : run.glyphIndexes()) {
      ++drawn.glyphs;
      if (glyph == 0) ++drawn.notdef;
    }
  }
  return drawn;
}

// Every script has its glyphs, upright and turned (a turn changes the font's resolution), and an
// emoji sample is drawn from the colour font.
TEST(FaceFallback, EveryScriptHasItsGlyphs) {
  for (const int escapement : {0, 300}) {
    const auto font =
        ResolveFont(FontKey{{-20, 0, escapement, 0, 400, 0, 0, 0, 1, 7, 16, 2, 0}, "Arial"});
    for (const ScriptSample& sample : kScriptSamples) {
      const Drawn drawn = Draw(*font, QString::fromUtf8(sample.text));
      EXPECT_GT(drawn.glyphs, 0) << sample.name;
      EXPECT_EQ(drawn.notdef, 0) << sample.name << " at " << escapement;
      EXPECT_EQ(drawn.families.contains("Noto Color Emoji"), sample.emoji) << sample.name;
    }
  }
}

// Every emoji sequence is one glyph of the colour font, whatever script stands beside it, and
// at every weight: a skin tone, a family joined by ZWJ, a flag, a keycap, a subdivision flag.
TEST(FaceFallback, EmojiSequencesAreOneColourGlyph) {
  ASSERT_EQ(ColourEmojiFamily(), "Noto Color Emoji");
  const char* sequences[] = {
      "\U0001F600",                                  // grinning face
      "\U0001F44D\U0001F3FD",                        // thumbs up, medium skin tone
      "\U0001F468\u200D\U0001F469\u200D\U0001F467",  // family
      "\U0001F1E9\U0001F1EA",                        // flag of Germany
      "1\uFE0F\u20E3",                               // keycap 1
      "\u2764\uFE0F",                                // red heart, asked for as emoji
      "\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F",  // Scotland
  };
  for (const int weight : {400, 900}) {
    for (const char* sequence : sequences) {
      for (const char* beside : {"", "A ", "\u0928\u092E\u0938\u094D\u0924\u0947 "}) {
        const QString text = QString::fromUtf8(beside) + QString::fromUtf8(sequence);
        const Drawn drawn = Draw(*Font(weight), text);
        const Drawn alone = Draw(*Font(weight), QString::fromUtf8(beside));
        EXPECT_EQ(drawn.glyphs - alone.glyphs, 1) << sequence << " beside '" << beside << "'";
        EXPECT_TRUE(drawn.families.contains("Noto Color Emoji")) << sequence;
        EXPECT_EQ(drawn.notdef, 0) << sequence;
      }
    }
  }
}

// Text that asks for text presentation, and characters without emoji presentation, stay in a
// monochrome face; the family's own characters stay the family's.
TEST(FaceFallback, TextPresentationAndTheFamilysOwnStayMonochrome) {
  for (const char* text : {"\u2764\uFE0E", "\u00A9 2027", "#1", "Hello, world"}) {
    const Drawn drawn = Draw(*Font(), QString::fromUtf8(text));
    EXPECT_FALSE(drawn.families.contains("Noto Color Emoji")) << text;
    EXPECT_EQ(drawn.notdef, 0) << text;
  }
  EXPECT_TRUE(FaceSegments("Liberation Sans", "Hello, world").empty());
  EXPECT_TRUE(FaceSegments("Liberation Sans", QString::fromUtf8("Gr\u00FC\u00DFe \u20AC")).empty());
}

// Faces change only between grapheme clusters: a base with its marks, an emoji sequence and a
// conjunct each lie whole inside one segment, and the segments cover the text end to end.
TEST(FaceFallback, SegmentsCutOnlyBetweenClusters) {
  struct Case {
    const char* text;
    const char* whole;  // a cluster that one segment must hold whole
  };
  const Case cases[] = {
      {"a\U0001F44D\U0001F3FDb", "\U0001F44D\U0001F3FD"},
      {"x\u0928\u092E\u0938\u094D\u0924\u0947y", "\u0938\u094D\u0924\u0947"},
      {"e\u0301\U0001F600", "e\u0301"},
      {"A\u179F\u17D2\u178F\u17B8", "\u179F\u17D2\u178F\u17B8"},
      {"\u05E9\u05C1\U0001F1E9\U0001F1EA\u05DD", "\U0001F1E9\U0001F1EA"},
  };
  for (const Case& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    const QString whole = QString::fromUtf8(c.whole);
    const std::vector<FaceSegment> segments = FaceSegments("Liberation Sans", text);
    ASSERT_FALSE(segments.empty()) << c.text;
    qsizetype next = 0;
    bool held = false;
    for (const FaceSegment& segment : segments) {
      EXPECT_EQ(segment.start, next) << c.text;
      next = segment.start + segment.length;
      held = held || text.mid(segment.start, segment.length).contains(whole);
    }
    EXPECT_EQ(next, text.size()) << c.text;
    EXPECT_TRUE(held) << c.text;
  }
}

// A long line is painted in pieces; a piece ends between clusters, never inside an emoji
// sequence or a conjunct that straddles the piece's length.
TEST(FaceFallback, LongLinesAreCutBetweenClusters) {
  const QString family = QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467");
  const QString conjunct = QString::fromUtf8("\u0938\u094D\u0924\u0947");
  for (const QString& cluster : {family, conjunct}) {
    for (qsizetype before = kPieceLength - cluster.size() + 1; before < kPieceLength; ++before) {
      const QString text = QString(before, u'a') + cluster + QString(600, u'b');
      EXPECT_EQ(PieceLength(text, 0), before) << before;
    }
  }
  EXPECT_EQ(PieceLength(QString(700, u'a'), 0), kPieceLength);
  // A cluster longer than a piece is cut, between surrogate pairs.
  QString marks = QStringLiteral("e");
  while (marks.size() < 2 * kPieceLength) marks += QString::fromUtf8("\U0001D167");
  const qsizetype length = PieceLength(marks, 0);
  EXPECT_GT(length, kPieceLength - 2);
  EXPECT_FALSE(marks.at(length - 1).isHighSurrogate());
}

// Measuring lays the run out as painting does: a run with an emoji is as wide as its pieces.
TEST(FaceFallback, AdvanceIsThePiecesAdvance) {
  const auto font = Font();
  const QString text = QString::fromUtf8("A\U0001F600B");
  const double whole = MeasureAdvance(*font, text);
  const double pieces = MeasureAdvance(*font, "A") +
                        MeasureAdvance(*font, QString::fromUtf8("\U0001F600")) +
                        MeasureAdvance(*font, "B");
  EXPECT_NEAR(whole, pieces, 0.01);
  EXPECT_GT(MeasureAdvance(*font, QString::fromUtf8("\U0001F600")), 15);
}

}  // namespace
}  // namespace host::gdi
