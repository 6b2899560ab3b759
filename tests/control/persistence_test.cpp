// Saving and restoring the nine properties through a property bag: keys, types, defaults, the
// two orders, and what a damaged document costs.
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>
#include <vector>

#include "control_fixture.h"
#include "host/errors.h"
#include "host/form.h"
#include "property_values.h"

namespace scrivet::testing {
namespace {

using Lines = std::vector<std::string>;

// The platform's in-memory bag, recording the order of the calls and failing on a chosen key.
class RecordingBag : public host::StoredPropertyBag {
 public:
  // The key is noted before the lookup, so a value that later fails to convert is still the last
  // key in the list.
  host::Variant ReadProperty(std::u16string_view key, const host::Variant& def) override {
    reads.push_back(Utf8(key));
    return StoredPropertyBag::ReadProperty(key, def);
  }
  void WriteProperty(std::u16string_view key, const host::Variant& value,
                     const host::Variant& def) override {
    // The failure comes before the note, so the list of writes holds only those that reached the
    // bag.
    if (Utf8(key) == fail_on) throw host::PlatformError(host::ErrorNumber::kPermissionDenied, "x");
    // A line such as "DrawX 3/3" gives the type of the value and of its default, which shows a
    // property saved with a type other than its default's.
    writes.push_back(Utf8(key) + " " + std::to_string(value.index()) + "/" +
                     std::to_string(def.index()));
    StoredPropertyBag::WriteProperty(key, value, def);
  }
  std::vector<std::string> reads, writes;
  std::string fail_on;
};

// Variant alternatives: 1 bool, 2 int16, 3 int32, 6 text.
const Lines kWriteOrder = {"Caption 6/6",     "DrawX 3/3",     "DrawY 3/3",
                           "ForeColor 3/3",   "BackColor 3/3", "Rotate 2/2",
                           "BorderStyle 2/2", "WrapText 1/1",  "Picture 6/6"};
// Reading does not follow the writing order. Caption, DrawX, DrawY and WrapText come last and each
// draws the control, so colours, border, picture and rotation are in place before the first
// drawing.
const Lines kReadOrder = {"ForeColor", "BackColor", "BorderStyle", "Picture", "Rotate",
                          "Caption",   "DrawX",     "DrawY",       "WrapText"};

// The control offers all nine properties to the bag even when none was changed. It is the bag that
// leaves out a value equal to its default.
TEST_F(ControlTest, DefaultsAreSavedAsNothingInTheWritingOrder) {
  RecordingBag bag;
  control.UserControl_WriteProperties(bag);
  EXPECT_EQ(bag.writes, kWriteOrder);
  EXPECT_TRUE(bag.entries().empty());
}

// Eight entries are stored because only Picture still has its default. The colour tag gives
// rgb(1,2,3) as 0x030201, with red in the lowest byte, and it is saved as ForeColor although
// LetForeColor was never called; the rotation tag's 450 is saved as Rotate in the same way.
TEST_F(ControlTest, SavedControlComesBackAsItWas) {
  control.LetDrawX(120);
  control.LetDrawY(-30);
  control.LetBackColor(0x00FFFF);
  control.LetBorderStyle(Fixed_Single);
  control.LetWrapText(true);
  // The tags' colour and rotation are the control's own when it is saved.
  control.LetCaption(u"a<t=rgb(1,2,3)>b<r=450>c");
  RecordingBag bag;
  control.UserControl_WriteProperties(bag);
  EXPECT_EQ(bag.entries().size(), 8u);
  EXPECT_EQ(ToLong(*bag.Find(u"ForeColor")), 0x030201);
  EXPECT_EQ(ToInteger(*bag.Find(u"Rotate")), 450);

  Scrivet copy;
  host::Container other;
  other.Place(copy, u"Scrivet2");
  // One observer hears both controls, so the first one's calls are cleared before the copy is
  // restored.
  trace.Clear();
  copy.UserControl_ReadProperties(bag);
  EXPECT_EQ(bag.reads, kReadOrder);
  EXPECT_EQ(copy.Caption(), u"a<t=rgb(1,2,3)>b<r=450>c");
  EXPECT_EQ(copy.DrawX(), 120);
  EXPECT_EQ(copy.DrawY(), -30);
  EXPECT_EQ(copy.BackColor(), 0x00FFFFu);
  EXPECT_EQ(copy.ForeColor(), 0x030201u);
  EXPECT_EQ(copy.BorderStyle(), Fixed_Single);
  EXPECT_EQ(copy.Rotate(), 450);
  EXPECT_TRUE(copy.WrapText());
  // Four renders, and only the four re-rendering properties reported.
  EXPECT_EQ(trace.Count("Cls"), 4);
  Lines changed;
  for (const auto& line : trace.lines) {
    // Reports of ForeColor are left out of the comparison, which is about the properties that draw
    // again.
    if (line.starts_with("Changed ") && line != "Changed ForeColor") changed.push_back(line);
  }
  // Setting Caption reports itself once; DrawX, DrawY and WrapText each report their own name and
  // then Caption. That makes four Caption reports, one for each of the four clears.
  EXPECT_EQ(changed, (Lines{"Changed Caption", "Changed DrawX", "Changed Caption", "Changed DrawY",
                            "Changed Caption", "Changed WrapText", "Changed Caption"}));
  EXPECT_TRUE(trace.boxes.empty());
}

// Colours and rotation are moved away from their defaults first, so the restore has to write the
// defaults back and cannot just skip missing keys. The empty caption prints nothing.
TEST_F(ControlTest, EmptyBagRestoresEveryDefault) {
  control.LetForeColor(0x0000FF);
  control.LetBackColor(0);
  control.LetRotate(900);
  RecordingBag bag;
  trace.Clear();
  control.UserControl_ReadProperties(bag);
  EXPECT_EQ(control.ForeColor(), 0u);
  EXPECT_EQ(control.BackColor(), 0xFFFFFFu);
  EXPECT_EQ(control.BorderStyle(), None);
  EXPECT_EQ(control.Rotate(), 0);
  EXPECT_EQ(control.Caption(), u"");
  EXPECT_FALSE(control.WrapText());
  EXPECT_TRUE(control.GetPicture().IsEmpty());
  EXPECT_TRUE(trace.prints.empty());
}

// While the text is rotated by 900 wrapping is off, and the value saved is that effective false,
// so the bag stays without the key. The wish to wrap is kept all the same: back at rotation 0 it
// is saved as true, and the copy turns it off and on again with its own rotation.
TEST_F(ControlTest, SavedWrapTextIsTheEffectiveSwitch) {
  control.LetWrapText(true);
  control.LetRotate(900);
  RecordingBag bag;
  control.UserControl_WriteProperties(bag);
  EXPECT_EQ(bag.Find(u"WrapText"), nullptr);  // saved as false, the default

  control.LetRotate(0);
  RecordingBag wrapping;
  control.UserControl_WriteProperties(wrapping);
  Scrivet copy;
  host::Container other;
  other.Place(copy, u"Scrivet2");
  copy.UserControl_ReadProperties(wrapping);
  copy.LetRotate(900);
  EXPECT_FALSE(copy.WrapText());
  copy.LetRotate(0);
  EXPECT_TRUE(copy.WrapText());
}

// A caption without its closing bracket does not stop the restore. The boxes come from the
// drawings after Caption, DrawX, DrawY and WrapText.
TEST_F(ControlTest, MalformedCaptionReportsInEachOfTheFourRenders) {
  RecordingBag bag;
  bag.Set(u"Caption", std::u16string(u"a<b"));
  control.UserControl_ReadProperties(bag);
  EXPECT_EQ(trace.Count("Box Missing '>' in Scrivet1.Caption"), 4);
}

// The path lies in a fresh temporary directory and no file is made there. Picture is the fourth
// key read, yet the five after it are still read and applied, and the problem is reported once.
TEST_F(ControlTest, ReadPropertiesSurvivesMissingPicture) {
  QTemporaryDir dir;
  const std::u16string gone = QDir(dir.path()).filePath("gone.png").toStdU16String();
  RecordingBag bag;
  bag.Set(u"Picture", gone);
  bag.Set(u"Caption", std::u16string(u"still here"));
  bag.Set(u"DrawX", std::int32_t{240});
  bag.Set(u"WrapText", true);
  control.UserControl_ReadProperties(bag);
  EXPECT_EQ(trace.boxes,
            (std::vector<std::string>{"Error reading properties in Scrivet1. Aborting..."}));
  EXPECT_EQ(bag.reads, kReadOrder);
  EXPECT_EQ(control.Picture(), gone);
  EXPECT_EQ(control.Caption(), u"still here");
  EXPECT_EQ(control.DrawX(), 240);
  EXPECT_TRUE(control.WrapText());
  // A re-save keeps the path.
  RecordingBag saved;
  control.UserControl_WriteProperties(saved);
  ASSERT_NE(saved.Find(u"Picture"), nullptr);
  EXPECT_EQ(std::get<std::u16string>(*saved.Find(u"Picture")), gone);
}

// Unlike a missing picture, a value that cannot be converted ends the restore where it stands.
// Caption was read before DrawX and keeps its new value, while DrawY comes after and keeps 0
// although the bag holds 99.
TEST_F(ControlTest, ValueOfTheWrongTypeStopsTheRestoreWithTheReadMessage) {
  RecordingBag bag;
  bag.Set(u"Caption", std::u16string(u"shown"));
  bag.Set(u"DrawX", std::u16string(u"left"));
  bag.Set(u"DrawY", std::int32_t{99});
  control.UserControl_ReadProperties(bag);
  EXPECT_EQ(trace.boxes,
            (std::vector<std::string>{"Error reading properties in Scrivet1. Aborting..."}));
  EXPECT_EQ(control.Caption(), u"shown");
  EXPECT_EQ(control.DrawY(), 0);
  EXPECT_EQ(bag.reads.back(), "DrawX");

  // A colour the surface refuses fails at the first entry.
  RecordingBag colours;
  // ForeColor is the first key read, so its failure leaves the other eight unread.
  colours.Set(u"ForeColor", std::int32_t{-1});
  trace.Clear();
  control.UserControl_ReadProperties(colours);
  EXPECT_EQ(trace.boxes,
            (std::vector<std::string>{"Error reading properties in Scrivet1. Aborting..."}));
  EXPECT_EQ(colours.reads, (std::vector<std::string>{"ForeColor"}));
}

// DrawY is the third key written. The two before it stay in the bag, as nothing is rolled back,
// and the ones after it are not tried.
TEST_F(ControlTest, FailingWriteKeepsWhatWasWrittenBeforeIt) {
  control.LetCaption(u"c");
  control.LetDrawX(5);
  control.LetDrawY(6);
  RecordingBag bag;
  bag.fail_on = "DrawY";
  control.UserControl_WriteProperties(bag);
  EXPECT_EQ(trace.boxes.back(), "Error saving Scrivet1 properties. Aborting...");
  EXPECT_EQ(bag.writes, (Lines{"Caption 6/6", "DrawX 3/3"}));
  EXPECT_EQ(bag.entries().size(), 2u);
}

// An empty value converts to 0, empty text or false. True becomes -1, 2.5 becomes 2 and not 3,
// blanks around a number are ignored, and the words true and false are accepted in different
// letter cases.
TEST(PropertyValues, StoredValuesConvertToTheirDestinations) {
  using host::Variant;
  EXPECT_EQ(ToLong(Variant()), 0);
  EXPECT_EQ(ToLong(Variant(true)), -1);
  EXPECT_EQ(ToLong(Variant(std::int16_t{-7})), -7);
  EXPECT_EQ(ToLong(Variant(2.5)), 2);
  EXPECT_EQ(ToLong(Variant(std::u16string(u" 42 "))), 42);
  EXPECT_EQ(ToInteger(Variant(std::int32_t{32767})), 32767);
  EXPECT_EQ(ToText(Variant(std::int32_t{-12})), u"-12");
  EXPECT_EQ(ToText(Variant()), u"");
  EXPECT_TRUE(ToBoolean(Variant(std::int16_t{-1})));
  EXPECT_TRUE(ToBoolean(Variant(std::u16string(u"true"))));
  EXPECT_FALSE(ToBoolean(Variant(std::u16string(u"False"))));
  EXPECT_FALSE(ToBoolean(Variant()));

  // True only when the call throws a platform error with the given number. A call that returns
  // normally gives false, and an exception of another kind leaves the helper and fails the test.
  const auto fails = [](auto convert, host::ErrorNumber number) {
    try {
      convert();
    } catch (const host::PlatformError& error) {
      return error.number() == number;
    }
    return false;
  };
  // Overflow means a number too large for its destination: 40000 is above the 16-bit limit of
  // 32767, and 1e12 is above the 32-bit one. Text that is no number, and a NaN turned into text,
  // count as a type mismatch.
  EXPECT_TRUE(fails([] { ToInteger(Variant(std::int32_t{40000})); }, host::ErrorNumber::kOverflow));
  EXPECT_TRUE(fails([] { ToLong(Variant(1e12)); }, host::ErrorNumber::kOverflow));
  EXPECT_TRUE(
      fails([] { ToLong(Variant(std::u16string(u"x"))); }, host::ErrorNumber::kTypeMismatch));
  EXPECT_TRUE(fails([] { ToBoolean(Variant(std::u16string(u"maybe"))); },
                    host::ErrorNumber::kTypeMismatch));
  EXPECT_TRUE(fails([] { ToText(Variant(std::nan(""))); }, host::ErrorNumber::kTypeMismatch));
}

}  // namespace
}  // namespace scrivet::testing
