// The word-wrapping printer: what it prints for a run and where it breaks lines. Widths are
// written as measured text, so the cases hold whatever the font's metrics.
#include <cmath>
#include <string>
#include <vector>

#include "control_fixture.h"

namespace scrivet::testing {
namespace {

using Texts = std::vector<std::u16string>;

// Long texts are written as their length, so that a failing case stays readable.
std::u16string Short(const std::u16string& text) {
  if (text.size() <= 40) return text;
  const std::string n = "[" + std::to_string(text.size()) + "]";
  return std::u16string(n.begin(), n.end());
}

class PrintWrappedTest : public ControlTest {
 protected:
  PrintWrappedTest() { control.LetWrapText(true); }

  // Prints of one pass of the caption, with the pen starting at x.
  Texts Prints(const std::u16string& caption, float x) {
    // DrawX is whole twips; a pen between them comes from an X tag's rounding-free store.
    control.LetDrawX(static_cast<std::int32_t>(x));
    trace.Clear();
    control.LetCaption(caption);
    Texts texts;
    for (const auto& p : trace.prints) texts.push_back(Short(p.text));
    return texts;
  }
  float right() const { return control.Width(); }
};

TEST_F(PrintWrappedTest, WordsGetALeadingBlankExceptAtTheLeftEdge) {
  EXPECT_EQ(Prints(u"the quick fox", 0), (Texts{u"the", u" quick", u" fox"}));
  // Not at X = 0: the first word gets a blank whether or not the caption has one.
  EXPECT_EQ(Prints(u"the quick fox", 100), (Texts{u" the", u" quick", u" fox"}));
  // Two blanks make an empty word, printed as one blank.
  EXPECT_EQ(Prints(u"a  b", 0), (Texts{u"a", u" ", u" b"}));
  // A word without blanks is printed as it is, wherever the pen stands.
  EXPECT_EQ(Prints(u"fox", 100), (Texts{u"fox"}));
}

TEST_F(PrintWrappedTest, LeadingBlanksAndSingleBlankRuns) {
  // One leading blank is dropped; the empty first word is then a blank off the left edge.
  EXPECT_EQ(Prints(u"  a", 100), (Texts{u" ", u" a"}));
  EXPECT_EQ(Prints(u"  a", 0), (Texts{u"", u"a"}));
  // A run that is one blank is printed once, with an empty separator after it.
  EXPECT_EQ(Prints(u" ", 100), (Texts{u" ", u""}));
  EXPECT_EQ(Prints(u" ", 0), (Texts{u"", u""}));
  // The stored caption keeps its blank.
  EXPECT_EQ(Prints(u" hello", 0), (Texts{u"hello"}));
  EXPECT_EQ(control.Caption(), u" hello");
}

TEST_F(PrintWrappedTest, BreaksBeforeAWordThatWouldCrossTheRightEdge) {
  // " the" ends one twip short of where "quick " would still fit.
  const float start = right() - RunWidth(u" the") - RunWidth(u"quick ") + 1;
  EXPECT_EQ(Prints(u"the quick fox", start), (Texts{u" the", u"\r\n", u"quick", u" fox"}));
  ASSERT_EQ(trace.prints.size(), 4u);
  EXPECT_EQ(trace.prints[2].x, 0);
  EXPECT_GT(trace.prints[2].y, trace.prints[0].y);
}

TEST_F(PrintWrappedTest, FitIsStrict) {
  // An empty run with the pen exactly at the right edge: the sum equals Width, so it fits.
  EXPECT_EQ(Prints(u"<i>", right()), (Texts{u""}));
  EXPECT_EQ(Prints(u"<i>", right() + 1), (Texts{u"\r\n", u""}));
  // The width of "quick" from the last whole twip before the edge fits, one twip more does not.
  const float last_fit = std::floor(right() - RunWidth(u"quick"));
  EXPECT_EQ(Prints(u"quick", last_fit), (Texts{u"quick"}));
  EXPECT_EQ(Prints(u"quick", last_fit + 1), (Texts{u"\r\n", u"quick"}));
}

TEST_F(PrintWrappedTest, EmptyRunBreaksOnlyBeyondTheRightEdge) {
  EXPECT_EQ(Prints(u"", 0), (Texts{}));  // an empty caption paints nothing at all
  EXPECT_EQ(Prints(u"<i>", 100), (Texts{u""}));
}

TEST_F(PrintWrappedTest, AWordWiderThanTheSurfaceBreaksEvenAtTheLeftEdge) {
  const std::u16string wide(60, u'W');
  ASSERT_GT(RunWidth(wide), right());
  EXPECT_EQ(Prints(u"a " + wide, 0), (Texts{u"a", u"\r\n", Short(wide)}));
  EXPECT_EQ(Prints(wide, 0), (Texts{u"\r\n", Short(wide)}));
}

TEST_F(PrintWrappedTest, EscapedRunReachesThePrinterWhole) {
  EXPECT_EQ(Prints(u"a\\<b c<i>d", 0), (Texts{u"a<b", u" c", u"d"}));
}

TEST_F(PrintWrappedTest, RunsBetweenTagsAreEachWrapped) {
  // A blank and one word between two tags: the blank is dropped and the word touches the text
  // before it.
  EXPECT_EQ(Prints(u"This<i> is", 0), (Texts{u"This", u"is"}));
}

TEST_F(PrintWrappedTest, BlankPositionsOverflowPast32767AndThePassGoesOn) {
  const std::u16string far(32767, u'a');
  // A blank at 32768 overflows at once: nothing of the run is printed, the next run is.
  EXPECT_EQ(Prints(far + u" b<i>c", 0), (Texts{u"c"}));
  EXPECT_EQ(trace.boxes, (std::vector<std::string>{"Error in Scrivet1.Caption. Aborting..."}));
  // A blank at exactly 32767: the word before it is printed first.
  const std::u16string near(32766, u'a');
  EXPECT_EQ(Prints(near + u" b<i>c", 0), (Texts{u"\r\n", u"[32766]", u"\r\n", u"c"}));
  EXPECT_EQ(trace.boxes, (std::vector<std::string>{"Error in Scrivet1.Caption. Aborting..."}));
  // Without blanks there is no limit.
  EXPECT_EQ(Prints(far + u"aa", 0), (Texts{u"\r\n", u"[32769]"}));
  EXPECT_TRUE(trace.boxes.empty());
}

}  // namespace
}  // namespace scrivet::testing
