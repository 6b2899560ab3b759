// Form files on disk: a round trip of every setting and value type, damaged documents, and a
// real control saved and restored through its property bag.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "host/container.h"
#include "host/errors.h"
#include "host/form.h"
#include "host/message_service.h"
#include "scrivet.h"

namespace {

using host::Variant;

// Checks form documents against host's reader, writer and parser, and against a real
// scrivet::Scrivet placed in a host::Container. A test builds a FormDesign or raw JSON, puts it
// through a file in the fixture's temporary folder or straight through ParseFormText, and compares
// the outcome with what went in or with the error expected. The control tests go further:
// SaveControls and LoadControls carry the state between a live control and the file, and the name
// given to Place links the two. Each test has a folder of its own, deleted with the fixture, so
// file names may repeat between tests.
class FormFileTest : public ::testing::Test {
 protected:
  std::string Path(const char* name) const {
    return dir_.filePath(QLatin1String(name)).toStdString();
  }
  // EXPECT is used because gtest's ASSERT macros need a function returning void. Opening with
  // WriteOnly truncates, so a loop may write one name again and a shorter text leaves no tail of
  // the longer one. The QFile closes, and so flushes, as the function returns, before the caller
  // can read the path.
  std::string Write(const char* name, const QByteArray& text) const {
    QFile file(QString::fromStdString(Path(name)));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return Path(name);
  }
  QTemporaryDir dir_;
};

// The values are picked to be hard to carry through JSON: quotes, a backslash and non-ASCII
// letters in the caption, a line break in a property, a fractional position and one property or
// more of each value type. A new value type needs an entry here to be covered by the round trip.
host::FormDesign Sample() {
  host::FormDesign form;
  form.name = u"Form1";
  form.caption = u"Caption with \"quotes\", \\ and \u00e9\u4e2d";
  form.client_width = 4785;
  form.client_height = 3570;
  host::ControlDesign control;
  control.name = u"Scrivet1";
  control.progid = u"Scrivet_Control_Demo.Scrivet";
  control.left = 15;
  control.top = 30.5f;
  control.width = 4800;
  control.height = 3600;
  control.properties.Set(u"_extentx", std::int32_t{8467});
  // JSON allows no raw control characters inside a string, so the carriage return and line feed
  // survive only if the writer escapes them.
  control.properties.Set(u"Caption", std::u16string(u"<b>Line\r\nTwo"));
  control.properties.Set(u"Rotate", std::int16_t{-900});
  control.properties.Set(u"WrapText", true);
  // Neither 0.1f nor the third below has an exact binary or short decimal form. They come back
  // equal only if enough digits are written, and the single must not come back as the double 0.1,
  // which is a different number.
  control.properties.Set(u"Ratio", 0.1f);
  control.properties.Set(u"Precise", 1.0 / 3.0);
  // An entry that holds no value must still keep its key and its place in the order.
  control.properties.Set(u"Nothing", std::monostate{});
  control.properties.Set(u"Colour", std::int32_t{16777215});
  form.controls.push_back(control);
  form.timers.push_back({u"Timer1", 150, true});
  form.timers.push_back({u"Timer2", 0, false});
  return form;
}

TEST_F(FormFileTest, RoundTripKeepsEverySettingAndValueType) {
  const host::FormDesign saved = Sample();
  host::WriteFormFile(saved, Path("form.json"));
  const host::FormDesign read = host::ReadFormFile(Path("form.json"));

  EXPECT_EQ(read.name, saved.name);
  EXPECT_EQ(read.caption, saved.caption);
  EXPECT_EQ(read.client_width, 4785);
  EXPECT_EQ(read.client_height, 3570);
  // ASSERT rather than EXPECT, since the next line indexes the list and would read past its end if
  // the control were lost. The size checks before the property loop and the timers do the same.
  ASSERT_EQ(read.controls.size(), 1u);
  const host::ControlDesign& control = read.controls[0];
  EXPECT_EQ(control.name, u"Scrivet1");
  EXPECT_EQ(control.progid, u"Scrivet_Control_Demo.Scrivet");
  EXPECT_EQ(control.left, 15);
  EXPECT_EQ(control.top, 30.5f);
  EXPECT_EQ(control.width, 4800);
  EXPECT_EQ(control.height, 3600);
  // The same entries in the same order, each with its own type and exact value.
  const auto& want = saved.controls[0].properties.entries();
  const auto& got = control.properties.entries();
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].key, want[i].key);
    EXPECT_EQ(got[i].value, want[i].value) << "entry " << i;
  }
  ASSERT_EQ(read.timers.size(), 2u);
  EXPECT_EQ(read.timers[0].name, u"Timer1");
  EXPECT_EQ(read.timers[0].interval, 150);
  EXPECT_TRUE(read.timers[0].enabled);
  EXPECT_FALSE(read.timers[1].enabled);
}

TEST_F(FormFileTest, DamagedDocumentsGiveAClearError) {
  // A valid document, used only to be cut in half for the "cut off" case, so that the sole damage
  // there is the missing end.
  const std::string whole = host::FormText(Sample());
  struct Case {
    const char* name;
    QByteArray text;
    const char* reason;  // part of the message
  };
  const Case cases[] = {
      {"empty file", "", "illegal value"},
      {"not JSON", "Caption = Hello\n", "illegal value (line 1, column "},
      {"cut off", QByteArray::fromStdString(whole.substr(0, whole.size() / 2)), "line "},
      {"JSON but not an object", "[1, 2]", "not a JSON object"},
      {"no format", R"({"caption": "x"})", "\"format\" is not \"scrivet-form\""},
      {"newer version", R"({"format": "scrivet-form", "version": 7})", "version 7 is newer"},
      {"caption a number", R"({"format": "scrivet-form", "caption": 3})",
       "the form: \"caption\" must be text"},
      {"controls not a list", R"({"format": "scrivet-form", "controls": 5})",
       "\"controls\" must be a list"},
      {"control not an object", R"({"format": "scrivet-form", "controls": [5]})",
       "control 1 is not an object"},
      {"control without a name", R"({"format": "scrivet-form", "controls": [{"left": 0}]})",
       "control 1 has no \"name\""},
      {"width text", R"({"format": "scrivet-form", "controls": [{"name": "a", "width": "9"}]})",
       "control 1: \"width\" must be a number"},
      {"negative width", R"({"format": "scrivet-form", "controls": [{"name": "a", "width": -1}]})",
       "\"width\" must be from 0"},
      {"property without a key",
       R"({"format": "scrivet-form", "controls": [{"name": "a", "properties": [{"value": 1}]}]})",
       "control 1, property 1 has no \"key\""},
      {"unknown value type",
       R"({"format": "scrivet-form", "controls": [{"name": "a", "properties": [{"key": "k", "type": "i8", "value": 1}]}]})",
       "\"type\" is \"i8\", which is not a value type"},
      {"value a list",
       R"({"format": "scrivet-form", "controls": [{"name": "a", "properties": [{"key": "k", "value": [1]}]}]})",
       "\"value\" must be a single value"},
      // A second control may use the same keys; one control may not, whatever their case.
      {"a key twice in one control", R"({"format": "scrivet-form", "controls": [
  {"name": "a", "properties": [{"key": "Caption", "value": "x"}]},
  {"name": "b", "propert\u0069es": [
    {"key": "Caption", "value": "x"},
    {"key": "DrawX", "value": 1},
    {"key": "\u0063aption", "value": "y"}]}]})",
       "control 2, property 3 (line 6, column 5): the key \"caption\" is given already by "
       "property 1"},
      {"interval too long",
       R"({"format": "scrivet-form", "timers": [{"name": "t", "interval": 70000}]})",
       "timer 1: \"interval\" must be from 0 to 65535"},
      {"interval a fraction",
       R"({"format": "scrivet-form", "timers": [{"name": "t", "interval": 1.5}]})",
       "must be whole milliseconds"},
      {"enabled text", R"({"format": "scrivet-form", "timers": [{"name": "t", "enabled": "yes"}]})",
       "\"enabled\" must be true or false"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write("damaged.json", c.text);
    try {
      // The result is dropped on purpose: reaching the next line at all is the failure.
      host::ReadFormFile(path);
      ADD_FAILURE() << "read without an error";
    } catch (const host::PlatformError& error) {
      // The error number is the same for all the cases, so only the reason within the message
      // tells one kind of damage from another.
      EXPECT_EQ(error.number(), host::ErrorNumber::kInvalidFileFormat);
      const std::string message = error.what();
      // Searching backwards from position 0 can match only at the very start, so this checks that
      // the message begins with the prefix and the file's path.
      EXPECT_EQ(message.rfind("Invalid form file '" + path + "': ", 0), 0u) << message;
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
  }
}

// Each number of a document is taken at both ends of its range, and refused one past either.
TEST_F(FormFileTest, EveryNumberTakesItsEndsAndRefusesOnePast) {
  // Builds the smallest document holding the one number under test. The timer and the control get
  // a name first, because without one the control would be refused for that and the number's range
  // would not be reached.
  const auto document = [](const char* where, const char* field, double value) {
    // Fixed notation with no decimals writes 1e7 as 10000000 and not in exponent form.
    const std::string number = QString::number(value, 'f', 0).toStdString();
    const std::string set = std::string("\"") + field + "\": " + number;
    // The string_view makes this compare characters; two plain char pointers would be compared by
    // address.
    if (std::string_view(where) == "form") {
      return R"({"format": "scrivet-form", )" + set + "}";
    }
    if (std::string_view(where) == "timer") {
      return R"({"format": "scrivet-form", "timers": [{"name": "t", )" + set + "}]}";
    }
    return R"({"format": "scrivet-form", "controls": [{"name": "a", )" + set + "}]}";
  };
  const struct {
    const char* where;
    const char* field;
    double low, high;
  } cases[] = {
      {"control", "left", -1e7, 1e7},  {"control", "top", -1e7, 1e7},
      {"control", "width", 0, 1e7},    {"control", "height", 0, 1e7},
      {"form", "clientWidth", 0, 1e7}, {"form", "clientHeight", 0, 1e7},
      {"timer", "interval", 0, 65535},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    for (const double end : {c.low, c.high}) {
      EXPECT_NO_THROW(host::ParseFormText(document(c.where, c.field, end), "form")) << end;
    }
    // For the timer's interval these are -1 and 65536, for a control's left -10000001 and
    // 10000001. Steps of one are exact in a double at this size.
    for (const double past : {c.low - 1, c.high + 1}) {
      try {
        host::ParseFormText(document(c.where, c.field, past), "form");
        ADD_FAILURE() << "took " << past;
      } catch (const host::PlatformError& error) {
        EXPECT_NE(std::string(error.what()).find("\"" + std::string(c.field) + "\" must be from"),
                  std::string::npos)
            << error.what();
      }
    }
  }
}

TEST_F(FormFileTest, FilesThatCannotBeReadOrWrittenSaySo) {
  const std::string missing = Path("missing.json");
  try {
    host::ReadFormFile(missing);
    ADD_FAILURE();
  } catch (const host::PlatformError& error) {
    EXPECT_EQ(error.number(), host::ErrorNumber::kFileNotFound);
    EXPECT_EQ(std::string(error.what()), "File not found: '" + missing + "'");
  }
  // A folder exists but cannot be read as a document; only the kind of exception is fixed here,
  // not its number or text.
  EXPECT_THROW(host::ReadFormFile(dir_.path().toStdString()), host::PlatformError);
  try {
    // The parent folder is absent and the writer must not create it; the failure is reported as
    // permission denied, not as file not found.
    host::WriteFormFile(Sample(), Path("no-such-folder/form.json"));
    ADD_FAILURE();
  } catch (const host::PlatformError& error) {
    EXPECT_EQ(error.number(), host::ErrorNumber::kPermissionDenied);
    EXPECT_NE(std::string(error.what()).find("Cannot write '"), std::string::npos);
  }
}

TEST_F(FormFileTest, AValueThatDoesNotFitItsTypeArrivesAsTheValueItIs) {
  struct Case {
    const char* entry;
    Variant expected;
  };
  // The stated type is used only if the value fits it; otherwise the JSON value decides, and
  // nothing is rounded, cut or converted. So 70000, above the 32767 an i2 can hold, arrives as a
  // 32-bit integer, 2.5 under i4 stays a double, and 1 under bool stays a number instead of
  // becoming true. An entry with no value arrives empty. Infinity has no JSON number, so a double
  // takes it as the text "-inf".
  const Case cases[] = {
      {R"({"key": "k", "type": "i4", "value": "abc"})", std::u16string(u"abc")},
      {R"({"key": "k", "type": "i2", "value": 70000})", std::int32_t{70000}},
      {R"({"key": "k", "type": "i4", "value": 2.5})", 2.5},
      {R"({"key": "k", "type": "bool", "value": 1})", std::int32_t{1}},
      {R"({"key": "k", "type": "string", "value": 12})", std::int32_t{12}},
      {R"({"key": "k", "type": "single", "value": true})", true},
      {R"({"key": "k", "type": "i4"})", std::monostate{}},
      // Without a type the JSON value decides.
      {R"({"key": "k", "value": 3})", std::int32_t{3}},
      {R"({"key": "k", "value": 3.25})", 3.25},
      {R"({"key": "k", "value": "3"})", std::u16string(u"3")},
      {R"({"key": "k", "value": false})", false},
      {R"({"key": "k", "type": "double", "value": "-inf"})",
       -std::numeric_limits<double>::infinity()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    const std::string text =
        std::string(R"({"format": "scrivet-form", "controls": [{"name": "a", "properties": [)") +
        c.entry + "]}]}";
    const host::FormDesign form = host::ParseFormText(text, "inline");
    const Variant* value = form.controls.at(0).properties.Find(u"k");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, c.expected);
  }
}

// Message boxes of the control, answered with OK and kept.
class Boxes : public host::MessageService {
 public:
  // The service is shared by the whole process, so only one Boxes should live at a time. Tests
  // declare it before their controls, so that it is destroyed after them and is still registered
  // while they go away.
  Boxes() { host::SetMessageService(this); }
  // Clears the registration so that no pointer to a destroyed object stays behind for later tests.
  ~Boxes() override { host::SetMessageService(nullptr); }
  int Show(std::u16string_view prompt, int buttons, std::u16string_view title) override {
    // Keeps each box as one line, "title: prompt [16]", with "?" in place of any other buttons
    // value, so a test can compare title, prompt and buttons at once.
    shown.push_back(std::u16string(title) + u": " + std::u16string(prompt) + u" [" +
                    std::u16string(buttons == 16 ? u"16" : u"?") + u"]");
    return 1;
  }
  std::vector<std::u16string> shown;
};

TEST_F(FormFileTest, ARealControlIsSavedAndRestoredThroughItsBag) {
  Boxes boxes;
  const std::string path = Path("saved.json");
  {
    // This control and its container end with the block, so what is restored below can come only
    // from the file.
    scrivet::Scrivet control;
    host::Container container;
    // The position belongs to the placement, not to the control's properties: it is read back
    // below as the design's left and top and has no key in the bag.
    container.Place(control, u"Scrivet1").Move(120, 240);
    control.LetCaption(u"<i>Saved");
    control.LetDrawX(300);
    control.LetRotate(900);
    control.LetBackColor(0x00FF00);
    host::SaveControls(container, path);
  }
  const host::FormDesign form = host::ReadFormFile(path);
  ASSERT_EQ(form.controls.size(), 1u);
  const host::ControlDesign& design = form.controls[0];
  EXPECT_EQ(design.left, 120);
  EXPECT_EQ(design.top, 240);
  // The platform's extents first, then what differs from the control's defaults.
  std::vector<std::u16string> keys;
  for (const auto& entry : design.properties.entries()) keys.push_back(entry.key);
  // The order is the one in which the control writes its properties, not the one in which they
  // were set: Rotate was set before BackColor above but is stored after it.
  EXPECT_EQ(keys, (std::vector<std::u16string>{u"_extentx", u"_extenty", u"Caption", u"DrawX",
                                               u"BackColor", u"Rotate"}));
  EXPECT_EQ(*design.properties.Find(u"_extentx"), Variant(std::int32_t{8467}));
  EXPECT_EQ(*design.properties.Find(u"_extenty"), Variant(std::int32_t{6350}));

  scrivet::Scrivet restored;
  host::Container container;
  // The same name as when saving, since LoadControls looks up the stored control by it.
  container.Place(restored, u"Scrivet1");
  host::LoadControls(container, path);
  EXPECT_EQ(restored.Caption(), u"<i>Saved");
  EXPECT_EQ(restored.DrawX(), 300);
  EXPECT_EQ(restored.Rotate(), 900);
  EXPECT_EQ(restored.BackColor(), 0x00FF00u);
  // Covers both halves of the test: neither the saving nor the restoring raised a message box.
  EXPECT_TRUE(boxes.shown.empty());
}

// A number stored where the caption's text belongs becomes the text of every digit its type
// holds, and a re-save keeps that text.
TEST_F(FormFileTest, ANumberRestoredAsTheCaptionKeepsItsDigitsThroughAResave) {
  // A double gives its digits without an exponent, even for 0.000123456789012. The untyped
  // 1234.5678 is read as a double and keeps all eight digits, while the same number as a single
  // holds only about seven and becomes "1234.568".
  const struct {
    const char* entry;
    std::u16string caption;
  } cases[] = {
      {R"({"key": "Caption", "type": "double", "value": 123456789})", u"123456789"},
      {R"({"key": "Caption", "value": 1234.5678})", u"1234.5678"},
      {R"({"key": "Caption", "type": "double", "value": 0.000123456789012})", u"0.000123456789012"},
      {R"({"key": "Caption", "type": "single", "value": 1234.5678})", u"1234.568"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    const std::string path = Write(
        "number.json",
        QByteArray(
            R"({"format": "scrivet-form", "controls": [{"name": "Scrivet1", "properties": [)") +
            c.entry + "]}]}");
    {
      scrivet::Scrivet control;
      host::Container container;
      container.Place(control, u"Scrivet1");
      host::LoadControls(container, path);
      EXPECT_EQ(control.Caption(), c.caption);
      // Saved under another name, so the check below cannot read the original number by mistake.
      host::SaveControls(container, Path("resaved.json"));
    }
    const host::FormDesign form = host::ReadFormFile(Path("resaved.json"));
    const Variant* saved = form.controls.at(0).properties.Find(u"Caption");
    ASSERT_NE(saved, nullptr);
    // The comparison is with a text value: after the re-save the caption is stored as a string, no
    // longer as a number.
    EXPECT_EQ(*saved, Variant(c.caption));
  }
}

TEST_F(FormFileTest, AControlWithAllDefaultsStoresOnlyTheExtents) {
  scrivet::Scrivet control;
  host::Container container;
  container.Place(control, u"Scrivet1");
  host::SaveControls(container, Path("defaults.json"));
  const host::FormDesign form = host::ReadFormFile(Path("defaults.json"));
  ASSERT_EQ(form.controls.size(), 1u);
  // These two are _extentx and _extenty, which are stored whatever the control's state; a property
  // left at its default adds no entry.
  EXPECT_EQ(form.controls[0].properties.entries().size(), 2u);
}

TEST_F(FormFileTest, AStoredValueOfTheWrongTypeMakesTheControlReportAndComeUpAsFarAsItCould) {
  Boxes boxes;
  // DrawX is read after Caption: the caption is restored, DrawX and the rest are not.
  const std::string path = Write("wrong.json", R"({"format": "scrivet-form", "controls": [
    {"name": "Scrivet1", "properties": [
      {"key": "Caption", "type": "string", "value": "Hello"},
      {"key": "DrawX", "type": "string", "value": "abc"},
      {"key": "WrapText", "type": "bool", "value": true}]}]})");
  scrivet::Scrivet control;
  host::Container container;
  container.Place(control, u"Scrivet1");
  // LoadControls does not throw here: the bad value is reported by the control through the message
  // service. That differs from a damaged document or a missing control, which raise PlatformError.
  host::LoadControls(container, path);
  // Comparing the whole list also proves that a single box was shown, so the extents absent from
  // this document are not complained about.
  EXPECT_EQ(boxes.shown, (std::vector<std::u16string>{
                             u"Error: Error reading properties in Scrivet1. Aborting... [16]"}));
  EXPECT_EQ(control.Caption(), u"Hello");
  EXPECT_EQ(control.DrawX(), 0);
  // The file holds true for WrapText, so false shows that reading stopped at DrawX instead of
  // skipping over it.
  EXPECT_FALSE(control.WrapText());
}

TEST_F(FormFileTest, LoadingADocumentWithoutTheControlIsAnError) {
  const std::string path = Write("other.json", R"({"format": "scrivet-form", "controls": [
    {"name": "Other", "properties": [{"key": "Caption", "value": "x"}]}]})");
  scrivet::Scrivet control;
  host::Container container;
  container.Place(control, u"Scrivet1");
  try {
    host::LoadControls(container, path);
    ADD_FAILURE();
  } catch (const host::PlatformError& error) {
    EXPECT_EQ(std::string(error.what()),
              "The form file '" + path + "' holds no control named Scrivet1");
  }
  // The error leaves the control as it was: the other control's caption "x" must not reach it.
  EXPECT_EQ(control.Caption(), u"");
}

}  // namespace

TEST_F(FormFileTest, ControlsAreFoundByNameInAnyCase) {
  scrivet::Scrivet first, second;
  host::Container container;
  // The addresses of both results are compared below, so the first must stay valid after the
  // second Place: the container may not move a placed control when another is added.
  host::PlacedControl& ascii = container.Place(first, u"Scrivet1");
  host::PlacedControl& other = container.Place(second, u"Straße");
  // Names must match as a whole, so "Scrivet" and "Scrivet12" find nothing. Matching without case
  // also treats ß as ss: "STRASSE" has seven letters and "Straße" six, yet they are the same name,
  // so comparing letter by letter or checking lengths first would break this.
  const struct {
    std::u16string_view name;
    host::PlacedControl* found;
  } cases[] = {
      {u"Scrivet1", &ascii}, {u"SCRIVET1", &ascii},   {u"scrivet1", &ascii},
      {u"Scrivet", nullptr}, {u"Scrivet12", nullptr}, {u"STRASSE", &other},
      {u"straße", &other},   {u"Strasse", &other},    {u"Scrivet1\u00e9", nullptr},
  };
  for (const auto& c : cases) {
    // The difference of the two pointers is the index of the case, which names it in a failure
    // without having to print UTF-16 text.
    EXPECT_EQ(container.Find(c.name), c.found) << "case " << &c - cases;
  }
}
