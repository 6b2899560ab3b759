// The pure parts of the renderer: the scan of a caption, the tags and their values, and the
// face name's 8-bit text.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "render/caption_scan.h"
#include "render/tag_values.h"
#include "render/utf8.h"

namespace scrivet::render {
namespace {

// Positions are one-based and the start itself is searched, so from 2 the bracket at 2 is found
// and from 3 the one at 4. That leaves 0 free to mean none. A start one past the end (6 in a text
// of five) is allowed and finds nothing.
TEST(CaptionScan, FindFromCountsFromOneAndAnswersZeroForNone) {
  EXPECT_EQ(FindFrom(u"a<b<c", u'<', 1), 2u);
  EXPECT_EQ(FindFrom(u"a<b<c", u'<', 2), 2u);
  EXPECT_EQ(FindFrom(u"a<b<c", u'<', 3), 4u);
  EXPECT_EQ(FindFrom(u"a<b<c", u'<', 5), 0u);
  EXPECT_EQ(FindFrom(u"a<b<c", u'<', 6), 0u);
  EXPECT_EQ(FindFrom(u"", u'<', 1), 0u);
}

// The search goes four characters at a time: the bracket at every place of every length, from
// every start, among characters that differ from it in one bit, in the other byte alone, or in all.
TEST(CaptionScan, FindFromFindsTheFirstBracketAtEveryPlace) {
  // '<' is U+003C: '=' differs in the lowest bit, U+013C and U+803C share its low byte, and U+FFC3
  // is its complement, with every bit turned.
  for (const char16_t other : {u'=', u'\u013C', u'\u803C', u'\uFFC3', u'\uFFFF', u'\0'}) {
    // Up to 13, so that there are texts shorter than one group of four, exact multiples, and three
    // groups with one character left over.
    for (std::size_t length = 1; length <= 13; ++length) {
      for (std::size_t at = 1; at <= length; ++at) {
        std::u16string text(length, other);
        text[at - 1] = u'<';
        if (at + 2 <= length) text[at + 1] = u'<';  // a second one after it is not the first
        for (std::size_t from = 1; from <= length; ++from) {
          // With length 5 and at 2, brackets stand at 2 and 4: starts 1 and 2 expect 2, starts 3
          // and 4 expect 4, and start 5 expects 0.
          const std::size_t expected =
              from <= at ? at : (at + 2 <= length && from <= at + 2 ? at + 2 : 0);
          EXPECT_EQ(FindFrom(text, u'<', from), expected)
              << "length " << length << ", '<' at " << at << ", from " << from << ", other "
              << int(other);
        }
      }
    }
  }
}

// Both arguments are one-based positions, not a start and a length: 2 to 4 gives three characters.
// A last position beyond the end is cut back to the end, and a first one beyond it gives an empty
// text.
TEST(CaptionScan, MidIsInclusiveAndEmptyWhenReversed) {
  EXPECT_EQ(Mid(u"abcdef", 2, 4), u"bcd");
  EXPECT_EQ(Mid(u"abcdef", 4, 3), u"");
  EXPECT_EQ(Mid(u"abcdef", 6, 6), u"f");
  EXPECT_EQ(Mid(u"abcdef", 7, 9), u"");
  EXPECT_EQ(Mid(u"abcdef", 5, 99), u"ef");
}

// Positions are one-based. A tag_opener of 0 means that no tag follows, so the run is the
// caption's last.
struct CutCase {
  const char* name;
  std::u16string caption;
  std::size_t start;
  EscapeCase escape;
  std::u16string text;
  std::size_t tag_opener;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CutCase.
void PrintTo(const CutCase& c, std::ostream* os) {
  *os << c.name;
}

class CutRunTable : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutRunTable, CutsTheRunBeforeTheOpener) {
  const CutCase& c = GetParam();
  // The first bracket may turn out to be escaped; CutRun then looks for a later one. In "a\<b<i>c"
  // the opener passed in is 3 and the tag_opener that comes back is 5.
  const std::size_t opener = FindFrom(c.caption, u'<', c.start);
  const RunCut cut = CutRun(c.caption, c.start, opener);
  EXPECT_EQ(cut.escape, c.escape);
  // The painted text, its two parts joined.
  EXPECT_EQ(std::u16string(cut.text) + std::u16string(cut.rest), c.text);
  // Only an escaped opener's run is cut in two.
  if (cut.escape != EscapeCase::kEscapedOpener) {
    // Painting "a\<b" as "a<b" skips a backslash in the middle, which one unbroken stretch of the
    // caption cannot do; the other cases need no second part.
    EXPECT_TRUE(cut.rest.empty());
  }
  EXPECT_EQ(cut.tag_opener, c.tag_opener);
}

// The names become part of the test names, so they must be unique and hold no blanks or
// punctuation. RunAfterATag starts at 4, just past the ">" of its first tag.
INSTANTIATE_TEST_SUITE_P(
    Escapes, CutRunTable,
    ::testing::Values(
        CutCase{"Plain", u"ab<i>c", 1, EscapeCase::kPlainTag, u"ab", 3},
        CutCase{"EscapedOpenerRunsToNextOpener", u"a\\<b<i>c", 1, EscapeCase::kEscapedOpener,
                u"a<b", 5},
        CutCase{"EscapedBackslashKeepsOne", u"a\\\\<i>b", 1, EscapeCase::kEscapedBackslash, u"a\\",
                4},
        CutCase{"EscapedAtCaptionStart", u"\\<b", 1, EscapeCase::kEscapedOpener, u"<b", 0},
        CutCase{"EscapedWithNoOpenerAfterIsLast", u"x\\<y", 1, EscapeCase::kEscapedOpener, u"x<y",
                0},
        // The "<" after an escaped one opens a tag with no escape test of its own.
        CutCase{"SecondBackslashIsPainted", u"a\\<b\\<c<i>d", 1, EscapeCase::kEscapedOpener,
                u"a<b\\", 6},
        CutCase{"RunAfterATag", u"<i>ab\\<c", 4, EscapeCase::kEscapedOpener, u"ab<c", 0},
        CutCase{"CloserIsPlainText", u"a>b<i>c", 1, EscapeCase::kPlainTag, u"a>b", 4}),
    [](const auto& info) { return std::string(info.param.name); });

struct TagCase {
  std::u16string tag;
  TagKind kind;
};

// The on and off tags must match whole, so "S=1" and "ITALIC" are unknown. The tags with a value
// go by their first letter alone: "Z" is a size even with no value behind it. Blanks are not
// trimmed.
TEST(TagValues, ClassifiesWholeWordsFirstThenTheFirstLetter) {
  const TagCase cases[] = {
      {u"I", TagKind::kItalicOn},      {u"/I", TagKind::kItalicOff}, {u"U", TagKind::kUnderlineOn},
      {u"/U", TagKind::kUnderlineOff}, {u"S", TagKind::kStrikeOn},   {u"/S", TagKind::kStrikeOff},
      {u"F=ARIAL", TagKind::kFace},    {u"Z=12", TagKind::kSize},    {u"X=1", TagKind::kPenX},
      {u"Y=1", TagKind::kPenY},        {u"T=12", TagKind::kColour},  {u"W=7", TagKind::kWeight},
      {u"R=900", TagKind::kRotate},    {u"Z", TagKind::kSize},       {u"ITALIC", TagKind::kUnknown},
      {u"U2", TagKind::kUnknown},      {u"S=1", TagKind::kUnknown},  {u" I", TagKind::kUnknown},
      {u"/B", TagKind::kUnknown},      {u"", TagKind::kUnknown},     {u"B", TagKind::kUnknown},
      {u"C<I", TagKind::kUnknown},
  };
  for (const TagCase& c : cases) {
    EXPECT_EQ(ClassifyTag(c.tag), c.kind) << std::string(c.tag.begin(), c.tag.end());
  }
}

// No "=" is looked for, so "FARIAL" loses its first A. An empty value ("Z=") is kept apart from a
// tag too short to have one ("Z").
TEST(TagValues, ValueDropsTwoCharactersWhateverTheyAre) {
  EXPECT_EQ(TagValue(u"Z=12"), u"12");
  EXPECT_EQ(TagValue(u"FARIAL"), u"RIAL");
  EXPECT_EQ(TagValue(u"Z="), u"");
  EXPECT_EQ(TagValue(u"Z"), std::nullopt);
}

// Only the opening characters decide, and the bracket is not needed. Whatever matches neither
// word, such as "QBCOLO" or a colon in place of "=", falls through to a number.
TEST(TagValues, ColourFormsAreTestedInOrder) {
  EXPECT_EQ(ClassifyColour(u"T=RGB(1,2,3)"), ColourForm::kRgb);
  EXPECT_EQ(ClassifyColour(u"T=RGB"), ColourForm::kRgb);
  EXPECT_EQ(ClassifyColour(u"T=QBCOLOR(13)"), ColourForm::kQbColor);
  EXPECT_EQ(ClassifyColour(u"T=QBCOLO(1)"), ColourForm::kNumber);
  EXPECT_EQ(ClassifyColour(u"T:RGB(1,2,3)"), ColourForm::kNumber);
  EXPECT_EQ(ClassifyColour(u"T=12"), ColourForm::kNumber);
}

TEST(TagValues, RgbSplitsAtTheFirstTwoCommas) {
  // Six characters go from the front and one from the back, leaving "255, 0, 7"; the blanks after
  // the commas stay in the parts.
  const auto plain = SplitRgb(u"T=RGB(255, 0, 7)");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->red, u"255");
  EXPECT_EQ(plain->green, u" 0");
  EXPECT_EQ(plain->blue, u" 7");

  // The brackets are never looked at, and a third comma belongs to blue.
  const auto odd = SplitRgb(u"T=RGBx1,2,3,4y");
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->red, u"1");
  EXPECT_EQ(odd->green, u"2");
  EXPECT_EQ(odd->blue, u"3,4");

  // Two commas are enough: parts with nothing in them are empty texts, not a failed split.
  const auto empties = SplitRgb(u"T=RGB(,,)");
  ASSERT_TRUE(empties);
  EXPECT_EQ(empties->red, u"");
  EXPECT_EQ(empties->blue, u"");

  EXPECT_EQ(SplitRgb(u"T=RGB(255,0)"), std::nullopt);
  EXPECT_EQ(SplitRgb(u"T=RGB("), std::nullopt);
  EXPECT_EQ(SplitRgb(u"T=RGB"), std::nullopt);
  // The last character is dropped before the commas are sought.
  EXPECT_EQ(SplitRgb(u"T=RGB(1,2,"), std::nullopt);
}

// Ten characters go from the front and one from the back: 13 characters leave "13", 11 leave an
// empty index, and with 10 the cuts overlap, so there is no index at all.
TEST(TagValues, QbColorIndexIsBetweenTheCuts) {
  EXPECT_EQ(QbColorIndexText(u"T=QBCOLOR(13)"), u"13");
  EXPECT_EQ(QbColorIndexText(u"T=QBCOLOR()"), u"");
  EXPECT_EQ(QbColorIndexText(u"T=QBCOLOR("), std::nullopt);
  EXPECT_EQ(QbColorIndexText(u"T=QBCOLOR"), std::nullopt);
}

TEST(FaceName, Utf8IsLosslessAndReplacesUnpairedSurrogates) {
  EXPECT_EQ(Utf8FromUtf16(u"Arial"), "Arial");
  EXPECT_EQ(Utf8FromUtf16(u"Caf\u00e9"), "Caf\xc3\xa9");
  EXPECT_EQ(Utf8FromUtf16(u"\u6f22"), "\xe6\xbc\xa2");
  // Two UTF-16 units, a surrogate pair, become a single four-byte sequence.
  EXPECT_EQ(Utf8FromUtf16(u"\U0001F600"), "\xf0\x9f\x98\x80");
  const std::u16string lone_high{u'a', char16_t(0xD83D), u'b'};
  // An unpaired half becomes U+FFFD and the "b" after it is kept. The literal is in two pieces
  // because "b" is a hex digit and would be read as part of \xbd.
  EXPECT_EQ(Utf8FromUtf16(lone_high),
            "a\xef\xbf\xbd"
            "b");
  const std::u16string lone_low{char16_t(0xDE00)};
  EXPECT_EQ(Utf8FromUtf16(lone_low), "\xef\xbf\xbd");
  // A high surrogate as the last unit has nothing after it to pair with.
  const std::u16string high_at_end{u'x', char16_t(0xD800)};
  EXPECT_EQ(Utf8FromUtf16(high_at_end), "x\xef\xbf\xbd");
}

}  // namespace
}  // namespace scrivet::render
