// The seven property Lets of the control shell: store, change report, the property's own rule,
// re-render; and the report each member shows when the surface refuses a value.
#include <vector>

#include "control_fixture.h"

namespace scrivet::testing {
namespace {

using Lines = std::vector<std::string>;

TEST_F(ControlTest, LetsReportThenReRenderEvenForTheSameValue) {
  control.LetCaption(u"x");
  struct Case {
    const char* name;
    std::function<void()> let;
    std::string key;
  };
  const Case cases[] = {
      {"DrawX", [&] { control.LetDrawX(0); }, "DrawX"},
      {"DrawY", [&] { control.LetDrawY(0); }, "DrawY"},
      {"BackColor", [&] { control.LetBackColor(0xFFFFFF); }, "BackColor"},
      {"ForeColor", [&] { control.LetForeColor(0); }, "ForeColor"},
      {"Rotate", [&] { control.LetRotate(0); }, "Rotate"},
      {"WrapText", [&] { control.LetWrapText(false); }, "WrapText"},
  };
  for (const Case& c : cases) {
    trace.Clear();
    c.let();
    EXPECT_EQ(trace.lines,
              (Lines{"Changed " + c.key, "Changed Caption", "Cls", "Font#1 -13 0 400 000 Arial",
                     "Select #1", "Print 'x'", "Delete #1"}))
        << c.name;
  }
  // The border is no part of the caption: it is reported and never re-renders.
  trace.Clear();
  control.LetBorderStyle(Fixed_Single);
  EXPECT_EQ(trace.lines, (Lines{"Changed BorderStyle"}));
  EXPECT_EQ(control.BorderStyle(), Fixed_Single);
}

TEST_F(ControlTest, GetsReturnWhatWasStored) {
  control.LetDrawX(-5);
  control.LetDrawY(70000);
  control.LetBackColor(0x123456);
  control.LetForeColor(0x00FF00);
  control.LetRotate(-32768);
  control.LetCaption(u"<b>");
  EXPECT_EQ(control.DrawX(), -5);
  EXPECT_EQ(control.DrawY(), 70000);
  EXPECT_EQ(control.BackColor(), 0x123456u);
  EXPECT_EQ(control.ForeColor(), 0x00FF00u);
  EXPECT_EQ(control.Rotate(), -32768);
  EXPECT_EQ(control.Caption(), u"<b>");
}

TEST_F(ControlTest, WrapRuleOfRotate) {
  struct Step {
    enum { kWrap, kRotate } what;
    int value;
    bool wrap_after;
  };
  const std::vector<std::vector<Step>> sequences = {
      // Wrapping switched off by a rotation comes back when the text turns level.
      {{Step::kWrap, 1, true}, {Step::kRotate, 900, false}, {Step::kRotate, 0, true}},
      // A rotation the other way switches it off as well.
      {{Step::kWrap, 1, true}, {Step::kRotate, -900, false}, {Step::kRotate, 0, true}},
      // Wrapping that was never asked for stays off.
      {{Step::kWrap, 0, false}, {Step::kRotate, 900, false}, {Step::kRotate, 0, false}},
      // WrapText does not look at the rotation.
      {{Step::kRotate, 900, false}, {Step::kWrap, 1, true}, {Step::kRotate, 0, true}},
  };
  for (const auto& sequence : sequences) {
    control.LetWrapText(false);
    control.LetRotate(0);
    for (const Step& step : sequence) {
      if (step.what == Step::kWrap) {
        control.LetWrapText(step.value != 0);
      } else {
        control.LetRotate(static_cast<std::int16_t>(step.value));
      }
      EXPECT_EQ(control.WrapText(), step.wrap_after);
    }
  }
}

TEST_F(ControlTest, RotatedCaptionIsWrappedWhenWrapTextComesAfterRotate) {
  control.LetRotate(900);
  control.LetWrapText(true);
  trace.Clear();
  control.LetCaption(u"one two");
  // Word by word: the printer ran.
  ASSERT_EQ(trace.prints.size(), 2u);
  EXPECT_EQ(trace.prints[0].text, u"one");
  EXPECT_EQ(trace.prints[1].text, u" two");
}

TEST_F(ControlTest, ColourTagBecomesForeColorWithoutASecondPass) {
  control.LetCaption(u"before<t=rgb(255,0,0)>after");
  trace.Clear();
  control.LetForeColor(0xFF0000);  // blue
  EXPECT_EQ(trace.Count("Cls"), 1);
  EXPECT_EQ(trace.lines,
            (Lines{"Changed ForeColor", "Changed Caption", "Cls", "Font#1 -13 0 400 000 Arial",
                   "Select #1", "Print 'before'", "Changed ForeColor", "Delete #1",
                   "Font#2 -13 0 400 000 Arial", "Select #2", "Print 'after'", "Delete #2"}));
  EXPECT_EQ(control.ForeColor(), 0x0000FFu);  // red
}

TEST_F(ControlTest, RenderPassClearsColourTagGuard) {
  // Each colour tag fails after the guard is set and before its colour reaches ForeColor.
  for (const std::u16string caption : {u"<t=qbcolor(16)>x", u"<t=qbcolor(x)>x", u"<t=red>x"}) {
    control.LetCaption(caption);
    ASSERT_EQ(trace.boxes.back(), "Error in Scrivet1.Caption. Aborting...");
    trace.Clear();
    control.LetForeColor(0x00FF00);
    // The host's colour write still re-renders.
    EXPECT_EQ(trace.Count("Cls"), 1) << Utf8(caption);
  }
}

TEST_F(ControlTest, ColourTheSurfaceRefusesIsForeColorsReportAndThePassGoesOn) {
  control.LetForeColor(0x00FF00);
  trace.Clear();
  control.LetCaption(u"a<t=-1>b");
  EXPECT_EQ(trace.boxes, (std::vector<std::string>{"Error in Scrivet1.Forecolor. Aborting..."}));
  ASSERT_EQ(trace.prints.size(), 2u);
  EXPECT_EQ(trace.prints[1].text, u"b");
  EXPECT_EQ(control.ForeColor(), 0x00FF00u);
  EXPECT_EQ(trace.Count("Changed ForeColor"), 0);
  // The pass is over, so the guard is too: the host's next write re-renders.
  trace.Clear();
  control.LetForeColor(0);
  EXPECT_EQ(trace.Count("Cls"), 1);
}

TEST_F(ControlTest, RefusedValuesShowTheMembersReportAndChangeNothing) {
  control.LetBorderStyle(Fixed_Single);
  control.LetBackColor(0x0000FF);
  control.LetForeColor(0x00FF00);
  struct Case {
    std::function<void()> let;
    std::string box;
  };
  const Case cases[] = {
      {[&] { control.LetBorderStyle(2); }, "Error in Scrivet1.BorderStyle. Aborting..."},
      {[&] { control.LetBorderStyle(70000); }, "Error in Scrivet1.BorderStyle. Aborting..."},
      {[&] { control.LetBorderStyle(-40000); }, "Error in Scrivet1.BorderStyle. Aborting..."},
      {[&] { control.LetBackColor(0x1000000); }, "Error in Scrivet1.Backcolor. Aborting..."},
      {[&] { control.LetForeColor(0x80000000u); }, "Error in Scrivet1.Forecolor. Aborting..."},
  };
  for (const Case& c : cases) {
    trace.Clear();
    c.let();
    EXPECT_EQ(trace.lines, (Lines{"Box " + c.box}));
    EXPECT_EQ(trace.box_buttons, (std::vector<int>{16}));
    EXPECT_EQ(trace.box_titles, (std::vector<std::string>{"Error"}));
  }
  EXPECT_EQ(control.BorderStyle(), Fixed_Single);
  EXPECT_EQ(control.BackColor(), 0x0000FFu);
  EXPECT_EQ(control.ForeColor(), 0x00FF00u);
}

TEST_F(ControlTest, DrawXCompletesWhenTheCaptionHasAMalformedTag) {
  control.LetCaption(u"a<w=0>b");
  trace.Clear();
  control.LetDrawX(120);
  EXPECT_EQ(trace.boxes, (std::vector<std::string>{"Invalid weight value in Scrivet1.Caption"}));
  EXPECT_EQ(control.DrawX(), 120);
  EXPECT_EQ(trace.prints.at(0).x, 120);
}

TEST(UnsitedControl, NothingEscapesAMemberWithoutAContainer) {
  const std::size_t fonts = host::LiveFontCount();
  Scrivet control;
  // The change report needs a site, and so does the report's name: both fail quietly.
  EXPECT_NO_THROW(control.LetCaption(u"a<i>b"));
  EXPECT_NO_THROW(control.LetDrawX(5));
  EXPECT_NO_THROW(control.LetPicture(u"/nonexistent.png"));
  EXPECT_EQ(control.DrawX(), 5);
  EXPECT_EQ(control.Caption(), u"a<i>b");
  EXPECT_EQ(host::LiveFontCount(), fonts);
}

}  // namespace
}  // namespace scrivet::testing
