// The render pass: which run fonts it makes, what it prints, which messages it shows, and where
// the pen goes, read from the platform-call trace of one Caption assignment.
#include <cmath>
#include <string>
#include <vector>

#include "control_fixture.h"

namespace scrivet::testing {
namespace {

using Lines = std::vector<std::string>;

// The run font of a fresh pass: Arial 10 points (13 pixels), weight 400, no styles.
const std::string kArial = "Font#1 -13 0 400 000 Arial";

// A row of the tables below. Googletest builds a new fixture for each row, so no state carries
// over from one caption to the next and the font numbers in the expected lines start at #1.
struct PassCase {
  // It becomes the last part of the test's name through the lambda that closes each table, so it
  // must be unique within its table and hold only letters and digits; googletest rejects blanks
  // and punctuation.
  const char* name;
  std::u16string caption;
  // The lines in call order, without the change reports and the Cls: the empty caption expects an
  // empty list although it clears the surface, and a colour tag's "Changed ForeColor" does not
  // appear either.
  Lines expected;
};

// Googletest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// PassCase. Without it a failing row would be shown as a dump of the struct's bytes.
void PrintTo(const PassCase& c, std::ostream* os) {
  *os << c.name;
}

class RenderPassTable : public ControlTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(RenderPassTable, TracesRunsFontsAndMessages) {
  const PassCase& c = GetParam();
  control.LetCaption(c.caption);
  // These two lines are checked by position, so nothing may be traced before the assignment. The
  // report to the host comes first and the clearing second, whatever the caption holds.
  EXPECT_EQ(trace.lines.front(), "Changed Caption");
  EXPECT_EQ(trace.lines.at(1), "Cls");
  EXPECT_EQ(trace.PassLines(), c.expected);
  // The getter must give back the text as assigned, with its tags and backslashes, even when the
  // pass stopped at an error.
  EXPECT_EQ(control.Caption(), c.caption);
}

// This box is shown from within the pass, while the run font still exists, so in the expected
// lines it stands before the Delete.
const std::string kMissing = "Box Missing '>' in Scrivet1.Caption";
// This report follows the Delete instead, because the error first leaves the pass, which releases
// the font. A row that puts the two in the other order describes a different path through the
// code.
const std::string kCaptionError = "Box Error in Scrivet1.Caption. Aborting...";

INSTANTIATE_TEST_SUITE_P(
    Scan, RenderPassTable,
    ::testing::Values(
        PassCase{"Empty", u"", {}},
        PassCase{"NoTagIsOneRun", u"Hello", {kArial, "Select #1", "Print 'Hello'", "Delete #1"}},
        PassCase{"NoTagKeepsBackslashAndCloser",
                 u"a\\b>c",
                 {kArial, "Select #1", "Print 'a\\b>c'", "Delete #1"}},
        PassCase{"LoneOpener", u"<", {kArial, "Select #1", kMissing, "Delete #1"}},
        PassCase{"MissingCloserKeepsRunBefore",
                 u"ab<i",
                 {kArial, "Select #1", "Print 'ab'", kMissing, "Delete #1"}},
        PassCase{"EndingWithTagPrintsEmptyFinalRun",
                 u"ab<i>",
                 {kArial, "Select #1", "Print 'ab'", "Delete #1", "Font#2 -13 0 400 100 Arial",
                  "Select #2", "Print ''", "Delete #2"}},
        PassCase{"StartingWithTagStillMakesAFont",
                 u"<i>ab",
                 {kArial, "Select #1", "Delete #1", "Font#2 -13 0 400 100 Arial", "Select #2",
                  "Print 'ab'", "Delete #2"}},
        PassCase{"EscapedOpener",
                 u"a\\<b<i>c",
                 {kArial, "Select #1", "Print 'a<b'", "Delete #1", "Font#2 -13 0 400 100 Arial",
                  "Select #2", "Print 'c'", "Delete #2"}},
        PassCase{"EscapedBackslash",
                 u"a\\\\<i>b",
                 {kArial, "Select #1", "Print 'a\\'", "Delete #1", "Font#2 -13 0 400 100 Arial",
                  "Select #2", "Print 'b'", "Delete #2"}},
        PassCase{"EscapedOpenerFirst", u"\\<b", {kArial, "Select #1", "Print '<b'", "Delete #1"}},
        PassCase{"EscapedOpenerLast", u"x\\<y", {kArial, "Select #1", "Print 'x<y'", "Delete #1"}},
        PassCase{
            "SecondEscapeIsPaintedAndTagHoldsOpener",
            u"a\\<b\\<c<i>d",
            {kArial, "Select #1", "Print 'a<b\\'", "Box Unknown Tag in Scrivet1.Caption: <C<I>",
             "Delete #1", "Font#2 -13 0 400 000 Arial", "Select #2", "Print 'd'", "Delete #2"}},
        PassCase{"CloserOutsideTagIsText",
                 u"a>b<i>c",
                 {kArial, "Select #1", "Print 'a>b'", "Delete #1", "Font#2 -13 0 400 100 Arial",
                  "Select #2", "Print 'c'", "Delete #2"}},
        PassCase{
            "OpenerInsideTagIsTagText",
            u"a<b<i>c",
            {kArial, "Select #1", "Print 'a'", "Box Unknown Tag in Scrivet1.Caption: <B<I>",
             "Delete #1", "Font#2 -13 0 400 000 Arial", "Select #2", "Print 'c'", "Delete #2"}}),
    [](const auto& info) { return std::string(info.param.name); });

// What each tag does to the fonts after it. Settings add up until changed, so the weight from
// <w=7> is still 700 two tags later. Halves go to the even neighbour: size 10.5 becomes 10 and
// gives height -13, 11.5 becomes 12 and gives -16, and weight 4.5 becomes 4 and gives 400. Tag
// text is upper-cased, hence TIMES NEW ROMAN, while the default Arial keeps its spelling. An
// unknown tag shows a box, changes no setting, and the pass goes on with a new font.
INSTANTIATE_TEST_SUITE_P(
    Tags, RenderPassTable,
    ::testing::Values(
        PassCase{"CaseInsensitive",
                 u"<I>a<u>b",
                 {kArial, "Select #1", "Delete #1", "Font#2 -13 0 400 100 Arial", "Select #2",
                  "Print 'a'", "Delete #2", "Font#3 -13 0 400 110 Arial", "Select #3", "Print 'b'",
                  "Delete #3"}},
        PassCase{"OffWithoutOnIsHarmless",
                 u"</i></u></s>a",
                 {kArial, "Select #1", "Delete #1", "Font#2 -13 0 400 000 Arial", "Select #2",
                  "Delete #2", "Font#3 -13 0 400 000 Arial", "Select #3", "Delete #3",
                  "Font#4 -13 0 400 000 Arial", "Select #4", "Print 'a'", "Delete #4"}},
        PassCase{"StrikeOnAndOff",
                 u"<s>a</s>b",
                 {kArial, "Select #1", "Delete #1", "Font#2 -13 0 400 001 Arial", "Select #2",
                  "Print 'a'", "Delete #2", "Font#3 -13 0 400 000 Arial", "Select #3", "Print 'b'",
                  "Delete #3"}},
        PassCase{"WeightFaceAndSize",
                 u"<w=7>B<f=times new roman>t<z= 12>z",
                 {kArial, "Select #1", "Delete #1", "Font#2 -13 0 700 000 Arial", "Select #2",
                  "Print 'B'", "Delete #2", "Font#3 -13 0 700 000 TIMES NEW ROMAN", "Select #3",
                  "Print 't'", "Delete #3", "Font#4 -16 0 700 000 TIMES NEW ROMAN", "Select #4",
                  "Print 'z'", "Delete #4"}},
        PassCase{"FaceDropsTwoCharactersWhateverTheyAre",
                 u"<fArial>x",
                 {kArial, "Select #1", "Delete #1", "Font#2 -13 0 400 000 RIAL", "Select #2",
                  "Print 'x'", "Delete #2"}},
        PassCase{"SizeRoundsHalfToEven",
                 u"<z=10.5>a<z=11.5>b",
                 {kArial, "Select #1", "Delete #1", "Font#2 -13 0 400 000 Arial", "Select #2",
                  "Print 'a'", "Delete #2", "Font#3 -16 0 400 000 Arial", "Select #3", "Print 'b'",
                  "Delete #3"}},
        PassCase{"WeightRoundsHalfToEven",
                 u"<w=4.5>a",
                 {kArial, "Select #1", "Delete #1", "Font#2 -13 0 400 000 Arial", "Select #2",
                  "Print 'a'", "Delete #2"}},
        PassCase{"WeightOneAndNineAreTheEnds",
                 u"<w=1>a<w=9>b",
                 {kArial, "Select #1", "Delete #1", "Font#2 -13 0 100 000 Arial", "Select #2",
                  "Print 'a'", "Delete #2", "Font#3 -13 0 900 000 Arial", "Select #3", "Print 'b'",
                  "Delete #3"}},
        PassCase{"ColourAsAPlainNumberWiderThan16Bits",
                 u"<t=65280>a",
                 {kArial, "Select #1", "Delete #1", "Font#2 -13 0 400 000 Arial", "Select #2",
                  "Print 'a'", "Delete #2"}},
        PassCase{"RotationTagTurnsLaterRuns",
                 u"<r=-450>a",
                 {kArial, "Select #1", "Delete #1", "Font#2 -13 -450 400 000 Arial", "Select #2",
                  "Print 'a'", "Delete #2"}},
        PassCase{
            "UnknownWordsAndBlanks",
            u"<italic>a< i><>b",
            {kArial, "Select #1", "Box Unknown Tag in Scrivet1.Caption: <ITALIC>", "Delete #1",
             "Font#2 -13 0 400 000 Arial", "Select #2", "Print 'a'",
             "Box Unknown Tag in Scrivet1.Caption: < I>", "Delete #2", "Font#3 -13 0 400 000 Arial",
             "Select #3", "Box Unknown Tag in Scrivet1.Caption: <>", "Delete #3",
             "Font#4 -13 0 400 000 Arial", "Select #4", "Print 'b'", "Delete #4"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every failing tag ends the pass at once: nothing after it is painted, and its font is released
// as the pass unwinds, before the report is shown.
INSTANTIATE_TEST_SUITE_P(
    Failures, RenderPassTable,
    ::testing::Values(
        PassCase{"WeightZero",
                 u"a<w=0>b",
                 {kArial, "Select #1", "Print 'a'", "Box Invalid weight value in Scrivet1.Caption",
                  "Delete #1"}},
        PassCase{
            "WeightTen",
            u"<w=10>b",
            {kArial, "Select #1", "Box Invalid weight value in Scrivet1.Caption", "Delete #1"}},
        PassCase{
            "WeightNineAndAHalfRoundsToTen",
            u"<w=9.5>b",
            {kArial, "Select #1", "Box Invalid weight value in Scrivet1.Caption", "Delete #1"}},
        PassCase{"WeightNoNumber", u"<w=x>b", {kArial, "Select #1", "Delete #1", kCaptionError}},
        PassCase{"BareLetter", u"<z>b", {kArial, "Select #1", "Delete #1", kCaptionError}},
        PassCase{"EmptyValue", u"<z=>b", {kArial, "Select #1", "Delete #1", kCaptionError}},
        PassCase{
            "SizeOutOfRange", u"<z=40000>b", {kArial, "Select #1", "Delete #1", kCaptionError}},
        PassCase{
            "SizeTheSurfaceRefuses", u"<z=0>b", {kArial, "Select #1", "Delete #1", kCaptionError}},
        PassCase{"PenBeyond32Bits",
                 u"<x=3000000000>b",
                 {kArial, "Select #1", "Delete #1", kCaptionError}},
        PassCase{"RotationBeyond16Bits",
                 u"<r=32768>b",
                 {kArial, "Select #1", "Delete #1", kCaptionError}},
        PassCase{
            "RgbTwoParts", u"<t=rgb(255,0)>b", {kArial, "Select #1", "Delete #1", kCaptionError}},
        PassCase{"RgbByteOverflow",
                 u"<t=rgb(256,0,0)>b",
                 {kArial, "Select #1", "Delete #1", kCaptionError}},
        PassCase{"RgbTooShort", u"<t=rgb>b", {kArial, "Select #1", "Delete #1", kCaptionError}},
        PassCase{"QbColorSixteen",
                 u"<t=qbcolor(16)>b",
                 {kArial, "Select #1", "Delete #1", kCaptionError}},
        PassCase{"ColourNoNumber", u"<t=red>b", {kArial, "Select #1", "Delete #1", kCaptionError}},
        PassCase{"ColourBareLetter", u"<t>b", {kArial, "Select #1", "Delete #1", kCaptionError}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControlTest, RunFontCarriesAllFourteenArguments) {
  control.LetRotate(-900);
  trace.Clear();
  control.LetCaption(u"<w=3><i><u><s><f=caf\u00e9>x");
  // Five tags make six fonts; only the last one carries every setting, so that is the one to look
  // at.
  const host::CreateFontArgs& last = trace.fonts_created.back();
  // Thirteen numbers here and the face name make fourteen. The rotation goes into the third number
  // only and the fourth stays 0. The weight digit 3 arrives as 300, and the three style flags
  // arrive as -1, not 1.
  const std::array<std::int32_t, 13> expected{-13, 0, -900, 0, 300, -1, -1, -1, 1, 7, 16, 2, 0};
  EXPECT_EQ(last.numbers, expected);
  // Upper-cased, then handed on as UTF-8.
  EXPECT_EQ(last.face_name, "CAF\xc3\x89");
}

TEST_F(ControlTest, EmptyCaptionKeepsWhatThePreviousPassLeft) {
  control.LetDrawX(300);
  control.LetCaption(u"<w=7><i><z=20>ab");
  // Read after the pass, so this is where printing "ab" left the pen, not the DrawX of 300.
  const float x = control.CurrentX();
  trace.Clear();
  control.LetCaption(u"");
  // No font is made for an empty caption, and the checks that follow show that the pass ends
  // before it resets the font description or moves the pen back to DrawX.
  EXPECT_EQ(trace.lines, (Lines{"Changed Caption", "Cls"}));
  EXPECT_TRUE(control.Font().Italic());
  EXPECT_EQ(control.Font().Size(), 20);
  EXPECT_EQ(control.CurrentX(), x);
  // The next pass resets the font description.
  control.LetCaption(u"a");
  // The fifth number is the weight: 400 again, where a weight left over from <w=7> would give 700.
  EXPECT_EQ(trace.fonts_created.back().numbers[4], 400);
  EXPECT_FALSE(control.Font().Italic());
  EXPECT_EQ(control.Font().Name(), u"Arial");
}

TEST_F(ControlTest, LevelRunsFollowEachOtherAndPenTagsMoveThePen) {
  control.LetDrawX(300);
  control.LetDrawY(200);
  trace.Clear();
  // Three tags make four runs but only three prints, since nothing stands between the X tag and
  // the Y tag.
  control.LetCaption(u"ab<i>cd<x=1000><y=50>ef");
  ASSERT_EQ(trace.prints.size(), 3u);
  EXPECT_EQ(trace.prints[0].x, 300);
  EXPECT_EQ(trace.prints[0].y, 200);
  // No rotation: the pen is never corrected, each run starts where the last one ended.
  EXPECT_EQ(trace.prints[1].x, trace.prints[0].x_after);
  EXPECT_EQ(trace.prints[1].y, 200);
  EXPECT_EQ(trace.prints[2].x, 1000);
  EXPECT_EQ(trace.prints[2].y, 50);
}

// The pen after a rotated run: from (intLineStartX, CurrentY) by the run's width along the angle,
// with the base carried from run to run rounded half to even.
struct Pen {
  // The pen position on the surface, in the units of DrawX and DrawY, with y growing downwards.
  double x, y;
  // The whole-number X from which the next advance starts. It is kept apart from x because x may
  // have a fraction, which is lost here and not carried on.
  std::int32_t base;
};
// Works out the expected pen independently of the control. X starts from the base but Y from the
// pen itself, so rounding affects X alone. A width of 300 at 900 tenths from (600, 3000) leads to
// (600, 2700) with base 600.
Pen Advance(Pen pen, float width, int tenths) {
  // Tenths of a degree to degrees, then to radians. The division must be by 10.0: an integer
  // division would turn 455 into 45 and hide the half degree.
  const double a = tenths / 10.0 * 0.017453292519944444;
  // The sum is formed in double and then narrowed to float, and the base is rounded from the
  // narrowed value. The callers compare for exact equality, so these steps are part of the
  // expected result.
  const float x = static_cast<float>(width * std::cos(a) + pen.base);
  const float y = static_cast<float>(pen.y - width * std::sin(a));
  return {x, y, static_cast<std::int32_t>(std::nearbyint(x))};
}

TEST_F(ControlTest, RotatedRunAdvancesAlongTheBaselineUpwards) {
  control.LetDrawX(600);
  control.LetDrawY(3000);
  control.LetRotate(900);
  trace.Clear();
  control.LetCaption(u"ab<u>cd");
  ASSERT_EQ(trace.prints.size(), 2u);
  EXPECT_EQ(trace.prints[0].x, 600);
  EXPECT_EQ(trace.prints[0].y, 3000);
  // At a right angle the cosine is practically zero, so X stays at the base while Y falls by the
  // run's width, which is up on the surface.
  EXPECT_EQ(trace.prints[1].x, 600);
  EXPECT_FLOAT_EQ(trace.prints[1].y, 3000 - RunWidth(u"ab"));
  EXPECT_EQ(trace.Count("Font#2 -13 900 400 010 Arial"), 1);
}

TEST_F(ControlTest, RotationTagTurnsTheAdvanceOfTheRunBeforeIt) {
  control.LetDrawX(600);
  control.LetDrawY(3000);
  trace.Clear();
  // The run "ab" is drawn level, yet the pen then moves straight up: the advance is worked out
  // after the tag has been applied and so uses the new angle.
  control.LetCaption(u"ab<r=900>cd");
  ASSERT_EQ(trace.prints.size(), 2u);
  EXPECT_EQ(trace.prints[1].x, 600);
  EXPECT_FLOAT_EQ(trace.prints[1].y, 3000 - RunWidth(u"ab"));
  // The tag writes the control's own property, so the rotation outlasts the pass.
  EXPECT_EQ(control.Rotate(), 900);
}

TEST_F(ControlTest, RotatedAdvanceCarriesTheLineStartFromRunToRun) {
  // Tenths of a degree count: 45.5 degrees moves the pen otherwise than 45.
  for (const std::int16_t tenths : {450, 455, -450}) {
    // From the second round on, this and the next two Lets paint the previous round's caption
    // again. Without the Clear after them there would be twelve prints instead of three.
    control.LetDrawX(600);
    control.LetDrawY(3000);
    control.LetRotate(tenths);
    trace.Clear();
    // The second <i> changes no style; it only splits the text so that there are two advances to
    // follow.
    control.LetCaption(u"Wide<i>Mm<i>x");
    ASSERT_EQ(trace.prints.size(), 3u) << tenths;
    const Pen second = Advance({600, 3000, 600}, RunWidth(u"Wide"), tenths);
    // Passing on the whole Pen makes the rounded base count. If the first advance at 45 degrees
    // ended at X 953.55, the second would start from 954, so a width of 100 would lead to about
    // 1024.71 and not 1024.26.
    const Pen third = Advance(second, RunWidth(u"Mm"), tenths);
    EXPECT_EQ(trace.prints[1].x, static_cast<float>(second.x)) << tenths;
    EXPECT_EQ(trace.prints[1].y, static_cast<float>(second.y)) << tenths;
    EXPECT_EQ(trace.prints[2].x, static_cast<float>(third.x)) << tenths;
    EXPECT_EQ(trace.prints[2].y, static_cast<float>(third.y)) << tenths;
    // The surface's own advance is level: the pass, not the print, turned the pen.
    EXPECT_NE(trace.prints[1].x, trace.prints[0].x_after) << tenths;
  }
}

TEST_F(ControlTest, XTagMovesTheBaseOfTheRotatedAdvance) {
  control.LetDrawY(3000);
  control.LetRotate(900);
  trace.Clear();
  // The <i> ends the run "cd" and advances the pen up by its width. The Y tag then replaces that
  // height with 500, and a second advance for the same run would show as a smaller Y.
  control.LetCaption(u"ab<x=1000>cd<i><y=500>ef");
  ASSERT_EQ(trace.prints.size(), 3u);
  // The advance after the X tag starts from the tag's X, not from the end of the run.
  EXPECT_EQ(trace.prints[1].x, 1000);
  EXPECT_FLOAT_EQ(trace.prints[1].y, 3000 - RunWidth(u"ab"));
  // A Y tag directly after another tag: there is no run between them to advance.
  EXPECT_EQ(trace.prints[2].x, 1000);
  EXPECT_EQ(trace.prints[2].y, 500);
}

TEST_F(ControlTest, EscapedRunIsMeasuredForTheAdvance) {
  control.LetDrawY(3000);
  control.LetRotate(900);
  trace.Clear();
  control.LetCaption(u"a\\<b<i>c");
  ASSERT_EQ(trace.prints.size(), 2u);
  // The width is that of the three characters painted, not of the four in the caption; counting
  // the backslash would move the pen too far up.
  EXPECT_FLOAT_EQ(trace.prints[1].y, 3000 - RunWidth(u"a<b"));
}

TEST_F(ControlTest, EscapedBackslashCaptionPaintsTheSameTwice) {
  control.LetCaption(u"a\\\\<i>b");
  const Lines first = trace.PassLines();
  EXPECT_EQ(control.Caption(), u"a\\\\<i>b");
  trace.Clear();
  // Feeds the getter's text back in. Had the pass stored its unescaped text, the backslash would
  // now stand directly before <i> and escape it, and the caption would paint as a single run.
  control.LetCaption(control.Caption());
  // The same calls, the same runs, the same fonts, numbered afresh from the cleared trace.
  EXPECT_EQ(trace.PassLines(), first);
  EXPECT_EQ(trace.prints.at(0).text, u"a\\");
  EXPECT_EQ(trace.prints.at(1).text, u"b");
}

TEST_F(ControlTest, DemoCaptionAppliesEveryTag) {
  trace.Clear();
  // The <r=0> after "Scrivet" turns that run's advance level, but the Y and X tags behind it then
  // set both coordinates, so the second line starts at (200, 400) however wide the word is.
  control.LetCaption(
      u"<t=12><r=900><y=3000>Scrivet<r=0><y=400><x=200>"
      u"<w=7>This<w=4> <i>is</i> <u>a</u> <t=qbcolor(13)>demo!");
  EXPECT_TRUE(trace.boxes.empty());
  std::vector<std::u16string> texts;
  for (const auto& p : trace.prints) {
    if (!p.text.empty()) texts.push_back(p.text);
  }
  // Each blank between two tags is a run of its own and must be painted, or the words would touch.
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"Scrivet", u"This", u" ", u"is", u" ", u"a", u" ",
                                                u"demo!"}));
  // The last colour tag wins over the <t=12> at the start.
  EXPECT_EQ(control.ForeColor(), 0xFF00FFu);
  EXPECT_EQ(control.Rotate(), 0);
  // "Scrivet" stands upright; "This" is bold.
  const auto& fonts = trace.fonts_created;
  ASSERT_EQ(fonts.size(), 14u);  // thirteen tags plus one
  // The index is the number of tags before the run: three before "Scrivet", seven before "This",
  // and eight before the blank that follows <w=4>.
  EXPECT_EQ(fonts[3].numbers[2], 900);
  EXPECT_EQ(fonts[7].numbers[4], 700);
  EXPECT_EQ(fonts[8].numbers[4], 400);
}

}  // namespace
}  // namespace scrivet::testing
