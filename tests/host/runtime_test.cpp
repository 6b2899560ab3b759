#include <gtest/gtest.h>

#include <cctype>

#include <QLocale>

#include <limits>
#include <optional>
#include <string>

#include "host/css_colour.h"
#include "host/errors.h"
#include "host/font.h"
#include "host/message_service.h"
#include "host/observer.h"
#include "host/runtime.h"

namespace host {
namespace {

// Sets the locale that conversions read for the test's lifetime.
class LocaleScope {
 public:
  // The member is initialised before the body runs, so saved_ holds the previous default and not
  // the new one.
  explicit LocaleScope(const char* name) : saved_(QLocale()) { QLocale::setDefault(QLocale(name)); }
  // Being a destructor, this also restores the locale when a failed ASSERT or an exception leaves
  // the scope early.
  ~LocaleScope() { QLocale::setDefault(saved_); }

 private:
  QLocale saved_;
};

// The result of a conversion: the value, or the number of the error it raised.
template <typename F>
std::pair<long, int> Outcome(F convert) {
  try {
    // A success has 0 as its second part and an error has its number there, so a converted 0
    // cannot be mistaken for a failure. Exceptions of other types pass through and fail the test.
    return {long(convert()), 0};
  } catch (const PlatformError& error) {
    return {0, int(error.number())};
  }
}

constexpr int kMismatch = int(ErrorNumber::kTypeMismatch);
constexpr int kOverflow = int(ErrorNumber::kOverflow);

// One text with its expected outcome for three target ranges: CInt takes 16-bit signed values,
// CLng 32-bit signed values and CByte 0 to 255.
struct ConversionCase {
  const char* locale;
  std::u16string text;
  std::pair<long, int> cint, clng, cbyte;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ConversionCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const ConversionCase& c, std::ostream* os) {
  *os << c.locale << " \"" << QString::fromStdU16String(c.text).toStdString() << '"';
}

// A row's name: its place in the table, its locale and its text with every character that a
// test name cannot hold written as "_". The same from build to build, for ctest -R.
std::string ConversionName(const ::testing::TestParamInfo<ConversionCase>& info) {
  // The index keeps names unique, which GoogleTest requires: "+3" and "-3" would both be en_US__3,
  // but as rows 2 and 3 they become 2_en_US__3 and 3_en_US__3. Inserting a row renumbers the ones
  // after it.
  std::string name = std::to_string(info.index) + "_" + info.param.locale + "_";
  for (const char16_t c : info.param.text) {
    // The range test has to come first. Cast to a byte, U+0131 would become 0x31 and pass as the
    // digit 1.
    name += (c < 0x80 && std::isalnum(static_cast<unsigned char>(c))) ? char(c) : '_';
  }
  return name;
}

class ConversionTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ConversionTest, ReadsTheLocaleNumberFormat) {
  const ConversionCase& c = GetParam();
  // Has to be in place before the conversions below, since they read the default locale when
  // called.
  LocaleScope locale(c.locale);
  EXPECT_EQ(Outcome([&] { return CInt(c.text); }), c.cint) << "CInt";
  EXPECT_EQ(Outcome([&] { return CLng(c.text); }), c.clng) << "CLng";
  EXPECT_EQ(Outcome([&] { return CByte(c.text); }), c.cbyte) << "CByte";
}

// V and E build the pairs that Outcome returns: V for a value without error, E for an error with
// the value 0.
std::pair<long, int> V(long value) {
  return {value, 0};
}
std::pair<long, int> E(int error) {
  return {0, error};
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConversionTest,
    ::testing::Values(
        ConversionCase{"en_US", u"12", V(12), V(12), V(12)},
        ConversionCase{"en_US", u"  7  ", V(7), V(7), V(7)},
        ConversionCase{"en_US", u"+3", V(3), V(3), V(3)},
        ConversionCase{"en_US", u"-3", V(-3), V(-3), E(kOverflow)},
        ConversionCase{"en_US", u"4.5", V(4), V(4), V(4)},
        ConversionCase{"en_US", u"5.5", V(6), V(6), V(6)},
        ConversionCase{"en_US", u"-2.5", V(-2), V(-2), E(kOverflow)},
        ConversionCase{"en_US", u"-0.4", V(0), V(0), V(0)},
        ConversionCase{"en_US", u"1537.5", V(1538), V(1538), E(kOverflow)},
        ConversionCase{"en_US", u"255.5", V(256), V(256), E(kOverflow)},
        ConversionCase{"en_US", u"32767.49", V(32767), V(32767), E(kOverflow)},
        ConversionCase{"en_US", u"32767.5", E(kOverflow), V(32768), E(kOverflow)},
        ConversionCase{"en_US", u"-32768.5", V(-32768), V(-32768), E(kOverflow)},
        ConversionCase{"en_US", u"2147483647", E(kOverflow), V(2147483647), E(kOverflow)},
        ConversionCase{"en_US", u"2147483648", E(kOverflow), E(kOverflow), E(kOverflow)},
        ConversionCase{"en_US", u"-0", V(0), V(0), V(0)},
        ConversionCase{"en_US", u"00042", V(42), V(42), V(42)},
        ConversionCase{"en_US", u"1,000", V(1000), V(1000), E(kOverflow)},
        ConversionCase{"en_US", u"+-3", E(kMismatch), E(kMismatch), E(kMismatch)},
        ConversionCase{"en_US", u"-", E(kMismatch), E(kMismatch), E(kMismatch)},
        ConversionCase{"en_US", u"123456789012345678", E(kOverflow), E(kOverflow), E(kOverflow)},
        ConversionCase{"en_US", u"\t9\n", V(9), V(9), V(9)},
        ConversionCase{"en_US", u"1e400", E(kOverflow), E(kOverflow), E(kOverflow)},
        ConversionCase{"en_US", u"", E(kMismatch), E(kMismatch), E(kMismatch)},
        ConversionCase{"en_US", u"   ", E(kMismatch), E(kMismatch), E(kMismatch)},
        ConversionCase{"en_US", u"abc", E(kMismatch), E(kMismatch), E(kMismatch)},
        ConversionCase{"en_US", u"12abc", E(kMismatch), E(kMismatch), E(kMismatch)},
        ConversionCase{"en_US", u"1 2", E(kMismatch), E(kMismatch), E(kMismatch)},
        ConversionCase{"en_US", u"nan", E(kMismatch), E(kMismatch), E(kMismatch)},
        ConversionCase{"en_US", u"inf", E(kMismatch), E(kMismatch), E(kMismatch)},
        ConversionCase{"en_US",
                       std::u16string(u"1\0"
                                      u"2",
                                      3),
                       E(kMismatch), E(kMismatch), E(kMismatch)},
        ConversionCase{"de_DE", u"1537,5", V(1538), V(1538), E(kOverflow)},
        ConversionCase{"de_DE", u" 2,5 ", V(2), V(2), V(2)},
        ConversionCase{"de_DE", u"1537.5", E(kMismatch), E(kMismatch), E(kMismatch)},
        ConversionCase{"de_DE", u"-7", V(-7), V(-7), E(kOverflow)}),
    ConversionName);

// Decimals like "1537.5" are read without the locale's parser where the locale writes them so:
// every such text must convert exactly as the parser reads it, and the same texts in locales
// that write numbers otherwise must still go to the parser.
TEST(Conversion, PlainDecimalsReadAsTheLocaleReadsThem) {
  // Mixes plain decimals with near misses such as "5.", "1.2.3", "1e3.5" and "1,5.5", where a
  // shortcut could accept or read a text differently from the parser. "2147483646.5" sits at the
  // top of the range: it rounds to the even 2147483646 and still fits.
  const std::u16string texts[] = {u"1537.5",
                                  u"0.5",
                                  u"-0.5",
                                  u"+2.5",
                                  u"007.5",
                                  u".5",
                                  u"5.",
                                  u"1.2.3",
                                  u"-.5",
                                  u"0.049",
                                  u"1234567.89012345",
                                  u"12345678.9012345",
                                  u"32767.5",
                                  u"1e3.5",
                                  u"1,5.5",
                                  u"3.5 ",
                                  u"2147483646.5",
                                  u"0.0000000000001"};
  // The first three write a decimal point, de_DE writes a comma, and the last two have digits of
  // their own.
  for (const char* name : {"C", "en_US", "de_CH", "de_DE", "ar_EG", "mr_IN"}) {
    LocaleScope locale(name);
    for (const std::u16string& text : texts) {
      bool ok = false;
      // Qt's parser supplies the expected result. The text is trimmed first because the
      // conversions ignore blanks around a number, as in "3.5 ".
      const double value = QLocale().toDouble(QString::fromStdU16String(text).trimmed(), &ok);
      // Follows the order of the rules: unreadable text is a mismatch, then the rounded value is
      // checked for overflow, and only then is it a result. In the default rounding mode nearbyint
      // takes halves to the even neighbour, so "32767.5" expects 32768 and "0.5" expects 0.
      const auto expected = !ok ? E(kMismatch)
                            : std::fabs(std::nearbyint(value)) > 2147483647.0
                                ? E(kOverflow)
                                : V(long(std::nearbyint(value)));
      EXPECT_EQ(Outcome([&] { return CLng(text); }), expected)
          << name << " " << QString::fromStdU16String(text).toStdString();
    }
  }
}

TEST(Conversion, DoublesRoundHalfToEvenAndOverflow) {
  // 2.5 goes down to 2 and 3.5 up to 4: both end on the even neighbour.
  EXPECT_EQ(CInt(2.5), 2);
  EXPECT_EQ(CInt(3.5), 4);
  EXPECT_EQ(CLng(-1.5), -2);
  EXPECT_EQ(Outcome([] { return CInt(40000.0); }), E(kOverflow));
  EXPECT_EQ(Outcome([] { return CLng(1e10); }), E(kOverflow));
  // NaN is a mismatch and not an overflow, in line with the text "nan" in the table above.
  EXPECT_EQ(Outcome([] { return CLng(std::numeric_limits<double>::quiet_NaN()); }), E(kMismatch));
}

struct NumberTextCase {
  const char* locale;
  float value;
  std::u16string text;
};

TEST(NumberText, PlainDecimalWithSevenSignificantDigits) {
  // Digits past the seventh are rounded away and filled with zeros: 12345678 becomes 12345680, and
  // 123456.78 becomes 123456.8. Very small and very large values are written out without an
  // exponent. The locale sets the decimal sign, but no group separators appear: 1234567 reads the
  // same in de_DE.
  const NumberTextCase cases[] = {
      {"en_US", 1680.0f, u"1680"},       {"en_US", 2297.5f, u"2297.5"},
      {"de_DE", 2297.5f, u"2297,5"},     {"en_US", 0.0f, u"0"},
      {"en_US", -12.25f, u"-12.25"},     {"en_US", 0.1f, u"0.1"},
      {"en_US", 1234567.0f, u"1234567"}, {"en_US", 12345678.0f, u"12345680"},
      {"en_US", 1e-5f, u"0.00001"},      {"en_US", 3e20f, u"300000000000000000000"},
      {"en_US", 1537.5f, u"1537.5"},     {"en_US", 123456.78f, u"123456.8"},
      {"de_DE", 1234567.0f, u"1234567"}, {"de_DE", 0.5f, u"0,5"},
      {"de_DE", -0.25f, u"-0,25"},
  };
  for (const auto& c : cases) {
    LocaleScope locale(c.locale);
    EXPECT_EQ(NumberText(c.value), c.text) << c.locale << " " << c.value;
  }
}

// A double keeps the fifteen significant digits it holds, written out the same way.
TEST(NumberText, DoublesKeepFifteenSignificantDigits) {
  const struct {
    const char* locale;
    // The type matters: a float value would be written with seven digits instead of fifteen. In
    // binary, 0.1 + 0.2 is slightly more than 0.3, and fifteen digits round that excess away.
    double value;
    std::u16string text;
  } cases[] = {
      {"en_US", 123456789.0, u"123456789"},
      {"en_US", 1234.5678, u"1234.5678"},
      {"de_DE", 1234.5678, u"1234,5678"},
      {"en_US", 0.1 + 0.2, u"0.3"},
      {"en_US", 123456789012345678.0, u"123456789012346000"},
      {"en_US", -0.000123456789, u"-0.000123456789"},
      {"en_US", 1e20, u"100000000000000000000"},
  };
  for (const auto& c : cases) {
    LocaleScope locale(c.locale);
    EXPECT_EQ(NumberText(c.value), c.text) << c.locale << " " << c.value;
  }
}

TEST(Colours, QBColorTableAndRGB) {
  // In the index, 1 adds blue, 2 green and 4 red, and 8 selects the bright form. Thus 3 is half
  // blue and green, and 13 = 8 + 4 + 1 is full red and blue. The greys depart from this: 7 is the
  // light grey 192 and 8 the darker 128.
  const OleColor expected[16] = {
      RGB(0, 0, 0),       RGB(0, 0, 128),   RGB(0, 128, 0),   RGB(0, 128, 128),
      RGB(128, 0, 0),     RGB(128, 0, 128), RGB(128, 128, 0), RGB(192, 192, 192),
      RGB(128, 128, 128), RGB(0, 0, 255),   RGB(0, 255, 0),   RGB(0, 255, 255),
      RGB(255, 0, 0),     RGB(255, 0, 255), RGB(255, 255, 0), RGB(255, 255, 255)};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(QBColor(i), expected[i]) << i;
  EXPECT_EQ(RGB(12, 0, 0), 12u);
  // Red is the lowest byte: 1 + 2 * 256 + 3 * 65536 is 0x030201. Qt's QRgb keeps red and blue the
  // other way round.
  EXPECT_EQ(RGB(1, 2, 3), 0x030201u);
  EXPECT_EQ(QBColor(13), 0xFF00FFu);
  // -1 and 16 lie just outside the two ends of the table.
  for (int bad : {-1, 16, 1000}) {
    EXPECT_EQ(Outcome([&] { return QBColor(bad); }).second, int(ErrorNumber::kInvalidProcedureCall))
        << bad;
  }
}

// Colours as the web writes them, as the control's value (red in the low byte); the forms the
// web has for no colour, or for another notation, are no colour here.
TEST(Colours, CssFormsAndNames) {
  const struct {
    const char16_t* text;
    std::optional<OleColor> colour;
  } cases[] = {
      {u"#FF8000", 0x0080FF},
      {u"#ff8000", 0x0080FF},
      {u"#f80", 0x0088FF},
      {u"red", 0x0000FF},
      {u"Red", 0x0000FF},
      {u"RebeccaPurple", 0x993366},
      {u"lightgoldenrodyellow", 0xD2FAFA},
      {u"grey", 0x808080},
      {u"#FF80", std::nullopt},
      {u"#GG0000", std::nullopt},
      {u"#ff800080", std::nullopt},
      {u"transparent", std::nullopt},
      {u"light blue", std::nullopt},
      {u" red", std::nullopt},
      {u"", std::nullopt},
      {u"redd", std::nullopt},
      {u"0xFF", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CssColour(c.text), c.colour) << QString::fromUtf16(c.text).toStdString();
  }
}

TEST(FontDescription, RefusesSizesOutsideItsRange) {
  FontDescription font;
  font.SetSize(10.5);
  // The largest size is 2160 points; any size above 0 up to it is taken.
  for (double bad :
       {0.0, -1.0, -0.001, 2160.001, 1e300, std::numeric_limits<double>::quiet_NaN()}) {
    try {
      font.SetSize(bad);
      ADD_FAILURE() << "accepted " << bad;
    } catch (const PlatformError& error) {
      EXPECT_EQ(error.number(), ErrorNumber::kInvalidPropertyValue);
    }
  }
  EXPECT_EQ(font.Size(), 10.5);
  for (double good : {2160.0, 0.001}) {
    font.SetSize(good);
    EXPECT_EQ(font.Size(), good);
  }
}

// Upper-casing is Unicode's default mapping in every locale: under a Turkish locale "<i>" must
// stay a tag and "arial" a face name.
TEST(UCase, SameInEveryLocale) {
  // The result can be longer than the text: the sharp s becomes two letters, so eight characters
  // turn into nine.
  const struct {
    std::u16string text, upper;
  } cases[] = {
      {u"t=qbcolor(13)", u"T=QBCOLOR(13)"},
      {u"f=liberation sans", u"F=LIBERATION SANS"},
      {u"i", u"I"},
      {u"f=arial", u"F=ARIAL"},
      {u"\u00e9t\u00e9", u"\u00c9T\u00c9"},
      {u"f=stra\u00dfe", u"F=STRASSE"},
      {u"\u0131i", u"II"},  // dotless and dotted small i both become the plain capital
      {u"", u""},
  };
  // Turkish and Azerbaijani rules would turn a small i into a dotted capital, U+0130, and
  // Lithuanian has special rules for dots too. None of these may show in the result.
  for (const char* name : {"C", "en_US", "tr_TR", "az_AZ", "lt_LT", "de_DE"}) {
    LocaleScope locale(name);
    for (const auto& c : cases) {
      EXPECT_EQ(UCase(c.text), c.upper)
          << name << " " << QString::fromStdU16String(c.text).toStdString();
    }
  }
}

// Texts of every length up to past the short forms, the same and with one character changed at
// every place: the short forms read their words from both ends, which must between them see every
// character.
TEST(SameText, TellsEveryDifferenceAtEveryLength) {
  for (std::size_t length = 0; length <= 20; ++length) {
    const std::u16string text(length, u'a');
    EXPECT_TRUE(SameText(text, std::u16string(length, u'a'))) << length;
    EXPECT_FALSE(SameText(text, std::u16string(length + 1, u'a'))) << length;
    for (std::size_t place = 0; place < length; ++place) {
      std::u16string other = text;
      other[place] = u'\u0161';
      EXPECT_FALSE(SameText(text, other)) << length << " " << place;
    }
  }
}

// Joins title, text and button value into one string, so a single comparison covers all three
// arguments. A later call overwrites the earlier one.
class RecordingObserver : public PlatformObserver {
 public:
  void OnMsgBox(std::u16string_view text, int buttons, std::u16string_view title) override {
    last = std::u16string(title) + u"|" + std::u16string(text) + u"|" +
           QString::number(buttons).toStdU16String();
  }
  std::u16string last;
};

// Answers with a fixed number that the test looks for, which shows that the result of MsgBox is
// the service's own.
class AnsweringService : public MessageService {
 public:
  int Show(std::u16string_view prompt, int, std::u16string_view) override {
    shown = std::u16string(prompt);
    return 7;
  }
  std::u16string shown;
};

TEST(MsgBox, WithoutAServiceAnswersOkAndWritesOneLine) {
  RecordingObserver observer;
  SetPlatformObserver(&observer);
  ::testing::internal::CaptureStderr();
  const int answer = MsgBox(u"Error in Scrivet1.Caption. Aborting... \u00fc", 16, u"Error");
  // Ends the capture as well as returning the text, so it is called before any expectation can
  // leave the test.
  const std::string written = ::testing::internal::GetCapturedStderr();
  SetPlatformObserver(nullptr);
  EXPECT_EQ(answer, kMsgBoxResultOk);
  // The line holds the button value in brackets, the title, the text and a newline. It is written
  // as UTF-8, so U+00FC becomes the two bytes C3 BC.
  EXPECT_EQ(written, "MsgBox[16] Error: Error in Scrivet1.Caption. Aborting... \xc3\xbc\n");
  EXPECT_EQ(observer.last, u"Error|Error in Scrivet1.Caption. Aborting... \u00fc|16");
}

TEST(MsgBox, GoesToTheCurrentService) {
  AnsweringService service;
  SetMessageService(&service);
  ::testing::internal::CaptureStderr();
  const int answer = MsgBox(u"hello", 16, u"Error");
  const std::string written = ::testing::internal::GetCapturedStderr();
  // Removed before the checks, so that no later test can reach this local object.
  SetMessageService(nullptr);
  EXPECT_EQ(answer, 7);
  EXPECT_EQ(service.shown, u"hello");
  // With a service installed, nothing is written to standard error.
  EXPECT_EQ(written, "");
}

// The place after a box on standard error: the caption on one line, or 60 characters of it
// around the place, and a "^" in the column of the tag's "<", as a terminal counts columns.
TEST(MessagePlace, LinesShowTheCaptionAndMarkTheTag) {
  const std::u16string seventy = std::u16string(40, u'a') + u"<q>" + std::u16string(27, u'b');
  const struct {
    const char* name;
    std::u16string caption;
    std::size_t at;
    std::string lines;
  } cases[] = {
      {"Start", u"<q>x", 1, "  at: character 1\n    <q>x\n    ^\n"},
      {"Later", u"ab<q>", 3, "  at: character 3\n    ab<q>\n      ^\n"},
      // A line break and a tab show as their pictures, one column each.
      {"ControlCharacters", u"a\n\tb<q>", 5,
       "  at: character 5\n    a\u240A\u2409b<q>\n        ^\n"},
      // Wide characters take two columns, a combining mark none.
      {"WideAndCombining", u"\u4E2D\U0001F600e\u0301<q>", 5,
       "  at: character 5\n    \u4E2D\U0001F600e\u0301<q>\n         ^\n"},
      {"LongCaptionCutAroundThePlace", seventy, 41,
       "  at: character 41\n    ..." + std::string(30, 'a') + "<q>" + std::string(27, 'b') + "\n" +
           std::string(37, ' ') + "^\n"},
      {"LongCaptionCutAtTheEnd", std::u16string(59, u'a') + u"<q>" + std::u16string(20, u'b'), 1,
       "  at: character 1\n    " + std::string(59, 'a') + "<...\n    ^\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PlaceLines({c.caption, c.at}), c.lines);
  }
}

// A place the control sets reaches the observer, the service and standard error in characters,
// and a box without one shows none.
TEST(MessagePlace, ReachesEveryoneWhoSeesTheBox) {
  struct : PlatformObserver {
    void OnError(const ErrObject* cause, std::size_t at_character) override {
      with_cause = cause != nullptr;
      at = at_character;
    }
    bool with_cause = false;
    std::size_t at = 99;
  } observer;
  SetPlatformObserver(&observer);
  const std::u16string caption = u"\U0001F600\U0001F600<q>";
  SetCaptionPlace({caption, 5});  // the fifth UTF-16 character, the third character
  ::testing::internal::CaptureStderr();
  MsgBox(u"Unknown Tag in Scrivet1.Caption: <Q>", 16, u"Error");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "MsgBox[16] Error: Unknown Tag in Scrivet1.Caption: <Q>\n  at: character 3\n"
            "    \U0001F600\U0001F600<q>\n        ^\n");
  EXPECT_EQ(observer.at, 3u);
  EXPECT_FALSE(observer.with_cause);
  SetCaptionPlace({});
  observer.at = 99;
  ::testing::internal::CaptureStderr();
  MsgBox(u"hello", 16, u"Error");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "MsgBox[16] Error: hello\n");
  EXPECT_EQ(observer.at, 99u);  // nothing lies behind the box
  SetPlatformObserver(nullptr);
  EXPECT_FALSE(PlaceOfMessage());
}

}  // namespace
}  // namespace host
