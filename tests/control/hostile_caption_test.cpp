// Captions of every bad kind end in a message or a report, never in a crash or a leaked font;
// the fixture checks the font count after each.
#include <optional>
#include <string>
#include <vector>

#include "control_fixture.h"

namespace scrivet::testing {
namespace {

// Sets one damaging caption after another on a live control, first unwrapped and then wrapped, and
// compares the last message box with the expected one. Each row of the table at the end becomes a
// test of its own, named after the row. The caption must be kept even when drawing it fails, and
// the count of live fonts must return to its starting value.
struct Hostile {
  const char* name;
  std::u16string caption;
  // The last box shown, or empty when none may be.
  std::string last_box;
  // When wrapping shows another.
  std::optional<std::string> wrapped_box = std::nullopt;
};

// Googletest calls this to describe a row; the name alone keeps megabyte captions out of the
// output.
void PrintTo(const Hostile& c, std::ostream* os) {
  *os << c.name;
}

std::u16string Repeat(std::u16string_view piece, std::size_t times) {
  std::u16string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

const std::string kCaptionError = "Error in Scrivet1.Caption. Aborting...";

class HostileCaptions : public ControlTest, public ::testing::WithParamInterface<Hostile> {};

TEST_P(HostileCaptions, EndInTheirMessageAndReleaseEveryFont) {
  const Hostile& c = GetParam();
  for (const bool wrap : {false, true}) {
    control.LetWrapText(wrap);
    // Switching the wrapping may draw the previous caption again, so its boxes are dropped before
    // the caption under test is set.
    trace.Clear();
    control.LetCaption(c.caption);
    EXPECT_EQ(control.Caption(), c.caption);
    const std::string& box = wrap && c.wrapped_box ? *c.wrapped_box : c.last_box;
    if (box.empty()) {
      // front() is evaluated only when this check fails, and then the list has an element.
      EXPECT_TRUE(trace.boxes.empty()) << (wrap ? "wrapped: " : "") << trace.boxes.front();
    } else {
      ASSERT_FALSE(trace.boxes.empty()) << (wrap ? "wrapped" : "");
      EXPECT_EQ(trace.boxes.back(), box);
    }
    EXPECT_EQ(host::LiveFontCount(), fonts_before);
  }
}

// Built by count, because a literal passed as a plain pointer would end at the NUL and give an
// empty string.
const std::u16string kNul(1, u'\0');
const std::u16string kLoneHigh(1, static_cast<char16_t>(0xD800));

// Row names become test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Bad, HostileCaptions,
    ::testing::Values(
        Hostile{"Unbalanced", u"<<<>>><<", "Missing '>' in Scrivet1.Caption"},
        Hostile{"OnlyClosers", u">>>>", ""}, Hostile{"HugeSize", u"<z=1e308>x", kCaptionError},
        Hostile{"SizeAboveTheLargest", u"<z=3000>x", kCaptionError},
        Hostile{"NegativeSize", u"<z=-5>x", kCaptionError},
        Hostile{"HugePen", u"<x=99999999999>x", kCaptionError},
        Hostile{"NotANumber", u"<x=nan>x<y=inf>", kCaptionError},
        Hostile{"HugeRotation", u"<r=1e9>x", kCaptionError},
        Hostile{"PenAtTheEdgeOfThirtyTwoBits", u"<r=900><x=2147483647>ab<i>c", kCaptionError},
        Hostile{"NulInTextAndFace", u"a" + kNul + u"b<f=a" + kNul + u"b>c" + kNul, ""},
        Hostile{"OutsideTheBmp", u"\U0001F600<f=\U0001F600>\U0001F600<i>\U00010400", ""},
        Hostile{"LoneSurrogates", kLoneHigh + u"<f=" + kLoneHigh + u">" + kLoneHigh, ""},
        // Printed whole; wrapped, its blanks lie beyond the printer's 16-bit positions.
        Hostile{"MegabyteWithoutTags", Repeat(u"abc ", 262144), "", kCaptionError},
        Hostile{"MegabyteOfEscapes", Repeat(u"\\<", 524288), "Missing '>' in Scrivet1.Caption"},
        Hostile{"ManyTags", Repeat(u"a\\<b<i>", 20000), ""},
        Hostile{"MegabyteTag", u"<" + Repeat(u"q", 1 << 20) + u">",
                "Unknown Tag in Scrivet1.Caption: <" + std::string(1 << 20, 'Q') + ">"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace scrivet::testing
