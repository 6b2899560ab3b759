#include <gtest/gtest.h>

#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QtEndian>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "gdi/caches.h"
#include "gdi/font_resolution.h"
#include "host/errors.h"
#include "host/gdi.h"
#include "host/observer.h"
#include "host/runtime.h"
#include "host/user_control.h"
#include "image_comparison.h"
#include "picture/picture_image.h"
#include "surface/control_hosting.h"
#include "surface/device_picture.h"
#include "surface/drawing_record.h"
#include "surface/surface.h"
#include "tools_support/replayed_output.h"

namespace host {
namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;

// The bounding box of every pixel that is not `background`.
QRect InkBounds(const QImage& image, QRgb background = kWhite) {
  QRect bounds;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) != background) bounds |= QRect(x, y, 1, 1);
    }
  }
  return bounds;
}

// Sum of the darkness of all pixels: how much ink an image holds.
double InkAmount(const QImage& image) {
  double ink = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) ink += 255 - qGray(image.pixel(x, y));
  }
  return ink;
}

// A run font selected into a control's device context for one scope, released at its end.
class RunFont {
 public:
  RunFont(UserControl& control, int height, int escapement, int weight = 400, int italic = 0,
          int underline = 0, int strike_out = 0, const char* face = "Arial")
      : control_(control),
        font_(CreateFontA(height, 0, escapement, 0, weight, italic, underline, strike_out, 1, 7, 16,
                          2, 0, face)) {
    previous_ = SelectObject(control.hDC(), font_);
  }
  ~RunFont() {
    SelectObject(control_.hDC(), previous_);
    DeleteObject(font_);
  }
  Hfont handle() const { return font_; }

 private:
  UserControl& control_;
  Hfont font_;
  Hgdiobj previous_ = 0;
};

// Every test starts and ends with the caches on and no observer.
class SurfaceTest : public ::testing::Test {
 protected:
  void TearDown() override {
    gdi::SetCachesEnabled(true);
    SetPlatformObserver(nullptr);
  }
  UserControl control;
};

TEST_F(SurfaceTest, NewSurfaceIsWhiteAndOfTheDefaultSize) {
  EXPECT_EQ(control.Width(), 4800.0f);
  EXPECT_EQ(control.Height(), 3600.0f);
  EXPECT_EQ(host::SurfaceOf(control).Drawing().size(), QSize(320, 240));
  EXPECT_EQ(control.BackColor(), 0xFFFFFFu);
  EXPECT_EQ(control.ForeColor(), 0u);
  EXPECT_EQ(control.BorderStyle(), 0);
  EXPECT_FALSE(InkBounds(host::SurfaceOf(control).Drawing()).isValid());
}

TEST_F(SurfaceTest, PrintMovesThePenByTheTextWidthOnTheSameLine) {
  RunFont font(control, -13, 0);
  control.SetCurrentX(150.5f);
  control.SetCurrentY(300.0f);
  const float width = control.TextWidth(u"Hello, world");
  EXPECT_GT(width, 60 * 15.0f);
  EXPECT_LT(width, 90 * 15.0f);
  control.Print(u"Hello, world");
  EXPECT_EQ(control.CurrentX(), 150.5f + width);
  EXPECT_EQ(control.CurrentY(), 300.0f);
  // Runs add up: printing the pieces one after another ends where the whole would.
  EXPECT_NEAR(control.TextWidth(u"Hello,") + control.TextWidth(u" world"), width, 0.05);
  EXPECT_EQ(control.TextWidth(u""), 0.0f);
  // Sub-pixel precise: widths are not whole pixels.
  EXPECT_NE(std::fmod(control.TextWidth(u"il"), 15.0f), 0.0f);
}

TEST_F(SurfaceTest, MeasuresWithTheSelectedFontAndFallsBackToTheDescription) {
  control.Font().SetName(u"Arial");
  control.Font().SetSize(10);
  const float description = control.TextWidth(u"Scrivet");
  EXPECT_GT(description, 0.0f);
  const Hfont big = CreateFontA(-40, 0, 0, 0, 400, 0, 0, 0, 1, 7, 16, 2, 0, "Arial");
  const Hgdiobj stock = SelectObject(control.hDC(), big);
  const float selected = control.TextWidth(u"Scrivet");
  EXPECT_NEAR(selected / description, 40.0 / 13.0, 0.1);
  EXPECT_NEAR(control.TextHeight(u"x"), 46 * 15.0, 2 * 15.0);  // Liberation Sans: 1.149 em
  // A deleted font still selected is never used: the description decides again.
  DeleteObject(big);
  EXPECT_EQ(control.TextWidth(u"Scrivet"), description);
  control.Print(u"Scrivet");
  EXPECT_EQ(control.CurrentX(), description);
  SelectObject(control.hDC(), stock);
  EXPECT_EQ(control.TextWidth(u"Scrivet"), description);
}

class PrintRecorder : public PlatformObserver {
 public:
  void OnPrint(std::u16string_view text, float x, float y, float x_after, float y_after) override {
    prints.push_back({std::u16string(text), x, y, x_after, y_after});
  }
  void OnCls() override { ++cls; }
  struct Call {
    std::u16string text;
    float x, y, x_after, y_after;
  };
  std::vector<Call> prints;
  int cls = 0;
};

TEST_F(SurfaceTest, LineBreaksMoveThePenToTheLeftEdgeOneLineDown) {
  RunFont font(control, -13, 0);
  const float line = control.TextHeight(u"a");
  EXPECT_GT(line, 13 * 15.0f);
  struct Case {
    std::u16string text;
    int lines_down;
  };
  const Case cases[] = {{u"ab\r\ncd", 1},     {u"ab\rcd", 1},   {u"ab\ncd", 1},
                        {u"ab\r\n\r\ncd", 2}, {u"ab\n\rcd", 2}, {u"\r\ncd", 1}};
  for (const Case& c : cases) {
    PrintRecorder recorder;
    SetPlatformObserver(&recorder);
    control.SetCurrentX(700);
    control.SetCurrentY(450);
    control.Print(c.text);
    SetPlatformObserver(nullptr);
    EXPECT_EQ(control.CurrentX(), control.TextWidth(u"cd"));
    EXPECT_FLOAT_EQ(control.CurrentY(), 450 + c.lines_down * line);
    ASSERT_EQ(recorder.prints.size(), 1u);  // one report per Print, however many lines
    EXPECT_EQ(recorder.prints[0].text, c.text);
    EXPECT_EQ(recorder.prints[0].x, 700.0f);
    EXPECT_EQ(recorder.prints[0].y, 450.0f);
    EXPECT_EQ(recorder.prints[0].x_after, control.CurrentX());
    EXPECT_EQ(recorder.prints[0].y_after, control.CurrentY());
  }
  EXPECT_EQ(control.TextWidth(u"ab\r\nabcd"), control.TextWidth(u"abcd"));
  EXPECT_FLOAT_EQ(control.TextHeight(u"ab\r\nabcd"), 2 * line);
}

TEST_F(SurfaceTest, ClsErasesToBackColorAndThePicture) {
  control.SetForeColor(RGB(255, 0, 0));
  control.SetCurrentX(300);
  control.SetCurrentY(300);
  control.Print(u"Ink");
  ASSERT_TRUE(InkBounds(host::SurfaceOf(control).Drawing()).isValid());

  PrintRecorder recorder;
  SetPlatformObserver(&recorder);
  control.SetBackColor(RGB(0, 0, 255));
  control.Cls();
  EXPECT_EQ(recorder.cls, 1);
  EXPECT_FALSE(InkBounds(host::SurfaceOf(control).Drawing(), qRgb(0, 0, 255)).isValid());

  auto image = std::make_shared<Picture::Image>();
  image->pixels = QImage(500, 10, QImage::Format_ARGB32_Premultiplied);
  image->pixels.fill(QColor(0, 255, 0));
  image->size = image->pixels.size();
  control.SetPicture(Picture(image));
  control.Cls();
  const QImage& drawing = host::SurfaceOf(control).Drawing();
  EXPECT_EQ(drawing.pixel(0, 0), qRgb(0, 255, 0));
  EXPECT_EQ(drawing.pixel(319, 9), qRgb(0, 255, 0));  // clipped at the right edge
  EXPECT_EQ(drawing.pixel(0, 10), qRgb(0, 0, 255));
  EXPECT_EQ(control.GetPicture().WidthPixels(), 500);
}

TEST_F(SurfaceTest, APictureSetAfterTheDrawingShowsBehindIt) {
  RunFont font(control, -40, 0, 900);
  control.Print(u"MMMM");
  const QRect ink = InkBounds(host::SurfaceOf(control).Drawing());
  ASSERT_TRUE(ink.isValid());
  auto image = std::make_shared<Picture::Image>();
  image->pixels = QImage(320, 240, QImage::Format_ARGB32_Premultiplied);
  image->pixels.fill(QColor(0, 255, 0));
  image->size = image->pixels.size();
  control.SetPicture(Picture(image));
  const QImage& drawing = host::SurfaceOf(control).Drawing();
  EXPECT_EQ(InkBounds(drawing, qRgb(0, 255, 0)), ink);  // the text is still there, on top
  EXPECT_EQ(drawing.pixel(319, 239), qRgb(0, 255, 0));
}

// The shown picture is brought up to date only where the ink changed: over a picture and a
// colour, pass after pass, it stays what a surface that painted only the last pass shows.
TEST_F(SurfaceTest, TheShownPictureFollowsPassesOverAPictureExactly) {
  auto image = std::make_shared<Picture::Image>();
  image->pixels = QImage(200, 150, QImage::Format_ARGB32_Premultiplied);
  QLinearGradient gradient(0, 0, 200, 150);
  gradient.setColorAt(0, Qt::yellow);
  gradient.setColorAt(1, QColor(0, 0, 255, 128));
  QPainter(&image->pixels).fillRect(image->pixels.rect(), gradient);
  const auto paint = [&](UserControl& surface, int pass) {
    surface.Cls();
    RunFont font(surface, -(14 + pass % 5), 300 * pass % 3600, 700);
    surface.SetCurrentX(float(600 + 150 * (pass % 7)));
    surface.SetCurrentY(float(900 + 90 * (pass % 4)));
    surface.Print(u"Wave");
  };
  control.SetBackColor(RGB(30, 60, 90));
  control.SetPicture(Picture(image));
  for (int pass = 0; pass < 12; ++pass) {
    paint(control, pass);
    UserControl fresh;
    fresh.SetBackColor(RGB(30, 60, 90));
    fresh.SetPicture(Picture(image));
    paint(fresh, pass);
    const QImage& shown = host::SurfaceOf(control).Drawing();
    const QImage& expected = host::SurfaceOf(fresh).Drawing();
    if (shown != expected) {
      scrivet_test::WriteComparisonImages("shown-picture-" + std::to_string(pass), shown, expected);
      break;
    }
  }
}

// A pass that draws a run image where the last pass drew the same one keeps its pixels instead
// of clearing and drawing them again. Whatever each pass draws, kept or not (the same run again,
// a run blended over the kept one, the kept one twice at the same place, nothing), the picture
// is what a surface that painted only that pass shows.
TEST_F(SurfaceTest, InkKeptFromTheLastPassLeavesThePictureExact) {
  struct Pass {
    const char* name;
    int credit_times;     // how often the run at the same place every pass is printed there
    int wave_x;           // where a second run starts (twips), -1 for none
    int waves = 1;        // how often it is printed, each time a little further right and down
    bool direct = false;  // the waves painted directly, with no cached image
  };
  // More waves than the layer keeps images of before folding them into one.
  constexpr int kManyWaves = 70;
  const Pass passes[] = {
      {"first", 1, 2400},
      {"same again", 1, 2400},
      {"wave moves", 1, 3000},
      {"wave over the credit", 1, 450},
      {"credit twice", 2, -1},
      {"credit once", 1, -1},
      {"no credit", 0, 2400},
      {"credit back", 1, 2400},
      {"nothing", 0, -1},
      {"credit alone", 1, -1},
      {"many waves", 1, 300, kManyWaves},
      {"many again", 1, 300, kManyWaves},
      {"few after many", 1, 2400},
      {"waves painted directly", 1, 450, 3, true},
      {"cached after direct", 1, 450, 3},
  };
  const auto paint = [](UserControl& surface, const Pass& pass) {
    surface.Cls();
    for (int i = 0; i < pass.credit_times; ++i) {
      RunFont font(surface, -16, 900);
      surface.SetCurrentX(300);
      surface.SetCurrentY(3000);
      surface.Print(u"Credit line");
    }
    gdi::SetCachesEnabled(!pass.direct);
    for (int i = 0; pass.wave_x >= 0 && i < pass.waves; ++i) {
      RunFont font(surface, -20, 450, 700);
      surface.SetCurrentX(float(pass.wave_x + 45 * i));
      surface.SetCurrentY(float(2000 + 15 * i));
      surface.Print(u"Wave");
    }
    gdi::SetCachesEnabled(true);
  };
  control.SetBackColor(RGB(250, 240, 200));
  for (const Pass& pass : passes) {
    paint(control, pass);
    UserControl fresh;
    fresh.SetBackColor(RGB(250, 240, 200));
    paint(fresh, pass);
    const QImage& shown = host::SurfaceOf(control).Drawing();
    const QImage& expected = host::SurfaceOf(fresh).Drawing();
    if (shown != expected) {
      scrivet_test::WriteComparisonImages(std::string("kept-ink-") + pass.name, shown, expected);
      break;
    }
  }
  // The same pass again changes no pixel: a window has nothing to repaint.
  Surface& surface = host::SurfaceOf(control);
  paint(control, passes[0]);
  (void)surface.Drawing();
  (void)surface.TakeChangedArea();
  paint(control, passes[0]);
  EXPECT_TRUE(surface.TakeChangedArea().isEmpty());
}

// A host may keep what the surface showed (Composed shares the drawing when there is no
// border): the surface drawing on afterwards changes neither that copy nor its own picture.
TEST_F(SurfaceTest, AKeptCopyOfTheDrawingStaysAsItWas) {
  // Two runs over each other: the second is composed with the painter, after the first has
  // been copied in.
  const auto paint = [](UserControl& surface, float x) {
    surface.Cls();
    RunFont font(surface, -18, 300);
    for (const float y : {1500.0f, 1560.0f}) {
      surface.SetCurrentX(x);
      surface.SetCurrentY(y);
      surface.Print(u"Kept");
    }
  };
  Surface& surface = host::SurfaceOf(control);
  paint(control, 600);
  const QImage kept = surface.Composed();
  const QImage as_it_was = kept.copy();
  paint(control, 2400);
  UserControl fresh;
  paint(fresh, 2400);
  EXPECT_EQ(kept, as_it_was);
  EXPECT_EQ(surface.Drawing(), host::SurfaceOf(fresh).Drawing());
}

TEST_F(SurfaceTest, BorderIsShownOverTheDrawingAndSurvivesCls) {
  for (std::int16_t bad : {-1, 2, 3}) {
    try {
      control.SetBorderStyle(bad);
      ADD_FAILURE() << "accepted " << bad;
    } catch (const PlatformError& error) {
      EXPECT_EQ(error.number(), ErrorNumber::kInvalidPropertyValue);
      EXPECT_STREQ(error.what(), "Invalid property value");
    }
  }
  EXPECT_EQ(control.BorderStyle(), 0);
  int changes = 0;
  host::SurfaceOf(control).SetChangedCallback([&] { ++changes; });
  control.SetBorderStyle(1);
  EXPECT_EQ(changes, 1);
  control.Cls();
  const QImage composed = host::SurfaceOf(control).Composed();
  for (QPoint corner : {QPoint(0, 0), QPoint(319, 0), QPoint(0, 239), QPoint(319, 239),
                        QPoint(160, 0), QPoint(0, 120)}) {
    EXPECT_EQ(composed.pixel(corner), qRgb(0, 0, 0)) << corner.x() << "," << corner.y();
  }
  EXPECT_EQ(composed.pixel(1, 1), kWhite);
  EXPECT_FALSE(InkBounds(host::SurfaceOf(control).Drawing()).isValid());  // not part of the drawing
  control.SetBorderStyle(0);
  EXPECT_FALSE(InkBounds(host::SurfaceOf(control).Composed()).isValid());
}

TEST_F(SurfaceTest, ColoursAboveWhiteAreRefusedAndKeepTheOldValue) {
  control.SetForeColor(0x123456);
  for (OleColor bad : {0x1000000u, 0x80000005u, 0xFFFFFFFFu}) {
    EXPECT_THROW(control.SetForeColor(bad), PlatformError);
    EXPECT_THROW(control.SetBackColor(bad), PlatformError);
  }
  EXPECT_EQ(control.ForeColor(), 0x123456u);
  EXPECT_EQ(control.BackColor(), 0xFFFFFFu);
}

class ResizeCounter : public UserControl {
 public:
  void UserControl_Resize() override { ++resizes; }
  int resizes = 0;
};

TEST(UserControlSize, ResizesKeepTheDrawingAndReportOnlyRealChanges) {
  ResizeCounter control;
  control.SetCurrentX(0);
  control.SetCurrentY(0);
  control.Print(u"Top left");
  const QRect ink = InkBounds(host::SurfaceOf(control).Drawing());
  control.SetWidth(6000);
  EXPECT_EQ(control.resizes, 1);
  control.SetWidth(6000);
  control.SetHeight(3600);
  EXPECT_EQ(control.resizes, 1);
  control.SetHeight(1500);
  EXPECT_EQ(control.resizes, 2);
  EXPECT_EQ(host::SurfaceOf(control).Drawing().size(), QSize(400, 100));
  EXPECT_EQ(InkBounds(host::SurfaceOf(control).Drawing()), ink);
  for (float bad : {-15.0f, std::numeric_limits<float>::quiet_NaN(), 1e9f}) {
    EXPECT_THROW(control.SetWidth(bad), PlatformError);
  }
  EXPECT_EQ(control.Width(), 6000.0f);
  control.SetWidth(0);  // an empty surface paints nothing, safely
  control.Print(u"nothing");
  control.Cls();
  EXPECT_TRUE(host::SurfaceOf(control).Drawing().isNull());
  EXPECT_EQ(control.resizes, 3);
}

// A side is at most 4096 pixels, 61440 twips, each alone (a wide surface, a tall one); a twip
// more is refused and changes nothing.
TEST(UserControlSize, EachSideTakesItsLimitAndRefusesATwipMore) {
  for (const bool wide : {true, false}) {
    SCOPED_TRACE(wide ? "wide" : "tall");
    UserControl control;
    const auto set = [&](float twips) {
      if (wide) {
        control.SetWidth(twips);
      } else {
        control.SetHeight(twips);
      }
    };
    set(61440);
    control.Print(u"x");
    EXPECT_EQ(host::SurfaceOf(control).Drawing().size(),
              wide ? QSize(4096, 240) : QSize(320, 4096));
    EXPECT_THROW(set(61441), PlatformError);
    EXPECT_EQ(wide ? control.Width() : control.Height(), 61440.0f);
  }
}

class FakeSite : public Site {
 public:
  std::u16string ExtenderName() const override { return u"Scrivet1"; }
  void PropertyChanged(std::u16string_view key) override { keys.emplace_back(key); }
  void RaiseEvent(std::u16string_view event, std::span<const ByRef> args) override {
    events.emplace_back(event);
    if (!args.empty()) *std::get<std::int16_t*>(args[0]) = 2;
  }
  std::vector<std::u16string> keys, events;
};

class ContainerRecorder : public PlatformObserver {
 public:
  void OnPropertyChanged(std::u16string_view key) override { seen.emplace_back(key); }
  void OnRaiseEvent(std::u16string_view event) override { seen.emplace_back(event); }
  std::vector<std::u16string> seen;
};

TEST_F(SurfaceTest, ContainerCallsNeedASiteAndAreObserved) {
  ContainerRecorder recorder;
  SetPlatformObserver(&recorder);
  const auto expect_object_required = [](auto call) {
    try {
      call();
      ADD_FAILURE() << "no error";
    } catch (const PlatformError& error) {
      EXPECT_EQ(error.number(), ErrorNumber::kObjectRequired);
    }
  };
  expect_object_required([&] { control.ExtenderName(); });
  expect_object_required([&] { control.PropertyChanged(u"Caption"); });
  expect_object_required([&] { control.RaiseEvent(u"Click", {}); });

  FakeSite site;
  host::ControlHosting::AttachSite(control, &site);
  EXPECT_EQ(control.ExtenderName(), u"Scrivet1");
  control.PropertyChanged(u"Caption");
  std::int16_t button = 1;
  const ByRef args[] = {&button};
  control.RaiseEvent(u"MouseDown", args);
  EXPECT_EQ(button, 2);
  EXPECT_EQ(site.keys, std::vector<std::u16string>{u"Caption"});
  EXPECT_EQ(site.events, std::vector<std::u16string>{u"MouseDown"});
  EXPECT_EQ(recorder.seen,
            (std::vector<std::u16string>{u"Caption", u"Click", u"Caption", u"MouseDown"}));
}

// The ink of one run printed at the pen on a fresh surface.
QImage PrintRun(std::u16string_view text, int escapement, int underline, QPointF pen_pixels,
                int height = -20, int italic = 0) {
  UserControl control;
  RunFont font(control, height, escapement, 400, italic, underline);
  control.SetCurrentX(float(pen_pixels.x() * 15));
  control.SetCurrentY(float(pen_pixels.y() * 15));
  control.Print(text);
  return host::SurfaceOf(control).Drawing().copy();
}

TEST(RotatedPrint, AQuarterTurnStandsUprightAboveAndRightOfThePen) {
  const QPoint pen(100, 200);
  UserControl probe;
  RunFont font(probe, -20, 0);
  const double advance = probe.TextWidth(u"HHHH") / 15.0;
  const double cell = probe.TextHeight(u"HHHH") / 15.0;

  const QRect level = InkBounds(PrintRun(u"HHHH", 0, 0, pen));
  EXPECT_GE(level.left(), pen.x() - 1);
  EXPECT_GE(level.top(), pen.y());
  EXPECT_NEAR(level.width(), advance, 4);
  EXPECT_LT(level.bottom(), pen.y() + cell);

  const QImage upright = PrintRun(u"HHHH", 900, 0, pen);
  const QRect up = InkBounds(upright);
  if (!(up.left() >= pen.x() && up.bottom() <= pen.y() + 1 && std::abs(up.height() - advance) < 4 &&
        up.right() < pen.x() + cell)) {
    scrivet_test::WriteComparisonImages("rotated-900", upright, QImage());
  }
  // Turned about the pen: the cell's top edge runs up from the pen, the cell lies to its right.
  EXPECT_GE(up.left(), pen.x());
  EXPECT_LE(up.bottom(), pen.y() + 1);
  EXPECT_NEAR(up.height(), advance, 4);
  EXPECT_LT(up.right(), pen.x() + cell);

  // A quarter turn the other way runs down, the cell to the left of the pen.
  const QPoint high(100, 60);
  const QRect down = InkBounds(PrintRun(u"HHHH", -900, 0, high));
  EXPECT_LE(down.right(), high.x());
  EXPECT_GE(down.top(), high.y() - 1);
  EXPECT_NEAR(down.height(), advance, 4);
}

// The ink of one run printed with its decorations on a fresh surface.
QImage PrintDecoratedRun(std::u16string_view text, int escapement, int underline, int strike_out,
                         QPointF pen_pixels, int height = -20, int weight = 400) {
  UserControl control;
  RunFont font(control, height, escapement, weight, 0, underline, strike_out);
  control.SetCurrentX(float(pen_pixels.x() * 15));
  control.SetCurrentY(float(pen_pixels.y() * 15));
  control.Print(text);
  return host::SurfaceOf(control).Drawing().copy();
}

// Where a decoration's stroke lies: the pixels the decorated image has darker than the plain one.
QRect StrokeBounds(const QImage& decorated, const QImage& plain) {
  QRect stroke;
  for (int y = 0; y < plain.height(); ++y) {
    for (int x = 0; x < plain.width(); ++x) {
      if (qGray(decorated.pixel(x, y)) < qGray(plain.pixel(x, y)) - 40) stroke |= QRect(x, y, 1, 1);
    }
  }
  return stroke;
}

// A stroke across the rows of one column: its thickness (the ink it holds, in pixels) and its
// centre (the ink's mean row, in pixel coordinates).
struct ColumnInk {
  double thickness = 0;
  double centre = 0;
};
ColumnInk InkOfColumn(const QImage& image, int x, int from_y, int to_y) {
  ColumnInk ink;
  double weighted = 0;
  for (int y = from_y; y <= to_y; ++y) {
    const double coverage = (255 - qGray(image.pixel(x, y))) / 255.0;
    ink.thickness += coverage;
    weighted += coverage * (y + 0.5);
  }
  if (ink.thickness > 0) ink.centre = weighted / ink.thickness;
  return ink;
}

// Turned a quarter, a decoration stands across the run at the distance from the pen that it
// lies below the pen when the run is level.
TEST(RotatedPrint, DecorationsFollowTheRotatedBaseline) {
  const QPoint pen(60, 120);
  UserControl probe;
  RunFont font(probe, -20, 0);
  const double advance = probe.TextWidth(u"HHHH") / 15.0;
  struct Case {
    const char* name;
    int underline, strike_out;
  };
  for (const Case& c : {Case{"underline", -1, 0}, Case{"strike-out", 0, 1}}) {
    const QRect level = StrokeBounds(PrintDecoratedRun(u"HHHH", 0, c.underline, c.strike_out, pen),
                                     PrintDecoratedRun(u"HHHH", 0, 0, 0, pen));
    const QImage plain = PrintDecoratedRun(u"HHHH", 900, 0, 0, pen);
    const QImage decorated = PrintDecoratedRun(u"HHHH", 900, c.underline, c.strike_out, pen);
    // Only the decoration differs: a vertical stroke as long as the run, running up from the
    // pen, as far right of the pen as the level stroke lies below it.
    const QRect stroke = StrokeBounds(decorated, plain);
    ASSERT_TRUE(level.isValid()) << c.name;
    ASSERT_TRUE(stroke.isValid()) << c.name;
    const double offset = level.center().y() - pen.y();
    if (!(stroke.width() <= 3 && std::abs(stroke.center().x() - pen.x() - offset) <= 1)) {
      scrivet_test::WriteComparisonImages(std::string("decoration-900-") + c.name, decorated,
                                          plain);
    }
    EXPECT_LE(stroke.width(), 3) << c.name;
    EXPECT_EQ(stroke.width(), level.height()) << c.name;
    EXPECT_NEAR(stroke.center().x() - pen.x(), offset, 1) << c.name;
    EXPECT_NEAR(stroke.height(), advance, 3) << c.name;
    EXPECT_NEAR(stroke.bottom(), pen.y(), 2) << c.name;
  }
}

// The underline hangs below the letters' feet where the font puts it: its top edge lies below
// the baseline, and at large sizes a regular weight leaves rows of background between a stem's
// foot and the line (a line centred on its own top fuses with the feet). Its place and thickness
// are the font's own: the post table's underlinePosition (the line's top, above the baseline)
// and underlineThickness, in font units.
TEST(Decorations, TheUnderlineHangsBelowTheFeet) {
  struct Case {
    int height, weight;
    int background_rows;  // at least, between the foot of a stem and the line
  };
  for (const Case& c : {Case{-53, 400, 1}, Case{-100, 400, 2}, Case{-53, 700, 0}}) {
    const QPoint pen(20, 40);
    const QImage plain = PrintDecoratedRun(u"H  ", 0, 0, 0, pen, c.height, c.weight);
    const QImage underlined = PrintDecoratedRun(u"H  ", 0, -1, 0, pen, c.height, c.weight);
    const QRect letter = InkBounds(plain);
    // The foot of the left stem: the lowest dark pixel of a column through the stem.
    const int stem_x = letter.left() + 2;
    int foot = -1;
    for (int y = letter.top(); y <= letter.bottom(); ++y) {
      if (qGray(plain.pixel(stem_x, y)) < 128) foot = y;
    }
    int background = 0;
    int y = foot + 1;
    for (; y < underlined.height() && qGray(underlined.pixel(stem_x, y)) > 250; ++y) ++background;
    // The line's top edge under the blanks, where no letter is.
    const QRect line = StrokeBounds(underlined, plain);
    const QString name = QString("%1px weight %2").arg(-c.height).arg(c.weight);
    if (background < c.background_rows || line.top() <= foot) {
      scrivet_test::WriteComparisonImages("underline-" + name.toStdString(), underlined, plain);
    }
    ASSERT_GE(foot, 0) << name.toStdString();
    EXPECT_GT(line.top(), foot) << name.toStdString();
    EXPECT_GE(background, c.background_rows) << name.toStdString();
    EXPECT_LT(y, underlined.height()) << name.toStdString();  // the line is there below it

    QFont reference("Liberation Sans");
    reference.setPixelSize(-c.height);
    reference.setWeight(QFont::Weight(c.weight));
    const QRawFont raw = QRawFont::fromFont(reference);
    const QByteArray post = raw.fontTable("post");
    ASSERT_GE(post.size(), 12);
    const double scale = -c.height / raw.unitsPerEm();
    const double top = qFromBigEndian<qint16>(post.constData() + 8) * scale;
    const double thickness = qFromBigEndian<qint16>(post.constData() + 10) * scale;
    const double baseline = pen.y() + QFontMetricsF(reference).ascent();
    // A column under the blanks, where the line is all there is.
    const ColumnInk ink =
        InkOfColumn(underlined, letter.right() + 4, pen.y(), underlined.height() - 1);
    EXPECT_NEAR(ink.thickness, thickness, 0.3) << name.toStdString();
    EXPECT_NEAR(ink.centre - baseline, -top + thickness / 2, 0.3) << name.toStdString();
  }
}

// The strike-out is the font's own stroke: the position and thickness its OS/2 table gives
// (yStrikeoutPosition, the stroke's top above the baseline, and yStrikeoutSize, in font units),
// and at 20 points it stays clear of the crossbar of an H.
TEST(Decorations, StrikeOutIsTheFontsOwnStroke) {
  for (const int weight : {400, 700}) {
    QFont reference("Liberation Sans");
    reference.setPixelSize(53);
    reference.setWeight(QFont::Weight(weight));
    const QRawFont raw = QRawFont::fromFont(reference);
    const QByteArray os2 = raw.fontTable("OS/2");
    ASSERT_GE(os2.size(), 30);
    const double scale = 53.0 / raw.unitsPerEm();
    const double size = qFromBigEndian<qint16>(os2.constData() + 26) * scale;
    const double top = qFromBigEndian<qint16>(os2.constData() + 28) * scale;
    const QPoint pen(20, 40);
    const double baseline = pen.y() + QFontMetricsF(reference).ascent();
    const QImage plain = PrintDecoratedRun(u"    ", 0, 0, 0, pen, -53, weight);
    const QImage struck = PrintDecoratedRun(u"    ", 0, 0, 1, pen, -53, weight);
    const QRect stroke = StrokeBounds(struck, plain);
    ASSERT_TRUE(stroke.isValid()) << weight;
    const ColumnInk ink = InkOfColumn(struck, stroke.center().x(), pen.y(), pen.y() + 70);
    if (std::abs(ink.thickness - size) > 0.3 ||
        std::abs(baseline - ink.centre - (top - size / 2)) > 0.3) {
      scrivet_test::WriteComparisonImages("strike-out-" + std::to_string(weight), struck, plain);
    }
    EXPECT_NEAR(ink.thickness, size, 0.3) << weight;
    EXPECT_NEAR(baseline - ink.centre, top - size / 2, 0.3) << weight;
  }

  // In the column between the stems of an H, the crossbar and the stroke are two bands with
  // background between them.
  const QPoint pen(20, 40);
  const QImage plain = PrintDecoratedRun(u"H", 0, 0, 0, pen, -27);
  const QImage struck = PrintDecoratedRun(u"H", 0, 0, 1, pen, -27);
  const QRect letter = InkBounds(plain);
  const int middle = letter.center().x();
  int bands = 0;
  bool in_band = false;
  for (int y = letter.top(); y <= letter.bottom(); ++y) {
    const bool inked = qGray(struck.pixel(middle, y)) < 160;
    bands += inked && !in_band;
    if (inked) in_band = true;
    if (qGray(struck.pixel(middle, y)) > 240) in_band = false;
  }
  if (bands != 2) scrivet_test::WriteComparisonImages("strike-out-crossbar", struck, plain);
  EXPECT_EQ(bands, 2);
}

// The same run drawn another way: the text's outline filled through Qt's path painter, turned
// about the pen, with no part of the surface's own code.
QImage ReferenceRun(const QString& text, double angle, QPointF pen, int height, bool italic) {
  QFont font("Liberation Sans");
  font.setPixelSize(-height);
  font.setItalic(italic);
  font.setKerning(false);
  font.setHintingPreference(QFont::PreferNoHinting);
  const QFontMetricsF metrics(font);
  QPainterPath path;
  path.addText(QPointF(0, metrics.ascent()), font, text);
  QImage image(320, 240, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(pen);
  painter.rotate(-angle);
  painter.fillPath(path, Qt::black);
  return image;
}

TEST(RotatedPrint, MatchesTheTextOutlineDrawnAnotherWay) {
  struct Case {
    const char* name;
    int escapement;
    int italic;
  };
  for (const Case& c : {Case{"level", 0, 0}, Case{"turned-30", 300, 0},
                        Case{"turned-200-italic", 2000, -1}, Case{"turned-330", 3300, 0}}) {
    const QPointF pen(160.25, 120.5);
    const QImage actual = PrintRun(u"Scrivet", c.escapement, 0, pen, -24, c.italic);
    const QImage expected = ReferenceRun("Scrivet", c.escapement / 10.0, pen, -24, c.italic != 0);
    // Glyph rasterising and path filling differ at a few edge pixels; the same run one pixel
    // off differs at many times more.
    const int differing = scrivet_test::CountDifferences(actual, expected, 96);
    const QImage shifted =
        ReferenceRun("Scrivet", c.escapement / 10.0, pen + QPointF(1, 0), -24, c.italic != 0);
    const int differing_shifted = scrivet_test::CountDifferences(shifted, expected, 96);
    const double ink_ratio = InkAmount(actual) / InkAmount(expected);
    if (differing > 50 || std::abs(ink_ratio - 1) > 0.1) {
      scrivet_test::WriteComparisonImages(std::string("outline-") + c.name, actual, expected);
    }
    EXPECT_LE(differing, 50) << c.name;
    EXPECT_GT(differing_shifted, 4 * differing) << c.name;
    EXPECT_NEAR(ink_ratio, 1.0, 0.1) << c.name;
  }
}

// Paints the demonstration caption's runs at one angle the way the control does.
void PaintDemoRuns(UserControl& control, int angle) {
  control.Cls();
  control.SetForeColor(12);
  const auto run = [&](std::u16string_view text, int escapement, int weight, int italic,
                       int underline) {
    RunFont font(control, -13, escapement, weight, italic, underline);
    control.Print(text);
  };
  control.SetCurrentX(0);
  control.SetCurrentY(3000);
  run(u"CREDIT TEXT", 900, 400, 0, 0);
  control.SetCurrentX(1537.5f);
  control.SetCurrentY(1680);
  run(u"This", angle, 700, 0, 0);
  run(u" ", angle, 400, 0, 0);
  run(u"is", angle, 400, -1, 0);
  run(u" ", angle, 400, 0, 0);
  run(u"a", angle, 400, 0, -1);
  control.SetForeColor(QBColor(13));
  run(u"demo!", angle, 400, 0, 0);
}

// A run whose pen lies off the surface is still painted where its turned extent reaches in:
// upwards from below the bottom edge at a quarter turn, downwards from above the top at three.
TEST(RotatedPrint, ARunStartingOffTheSurfaceTurnsOntoIt) {
  struct Case {
    int escapement;
    float y;
  };
  for (const Case& c : {Case{900, 4200}, Case{2700, -600}}) {
    for (const bool cached : {true, false}) {
      gdi::SetCachesEnabled(cached);
      UserControl control;
      {
        RunFont font(control, -20, c.escapement);
        control.SetCurrentX(2400);
        control.SetCurrentY(c.y);
        control.Print(u"MMMMMM");
      }
      gdi::SetCachesEnabled(true);
      EXPECT_TRUE(InkBounds(host::SurfaceOf(control).Drawing()).isValid())
          << c.escapement << cached;
    }
  }
}

TEST(RunCache, CachedRunsPaintTheSamePixelsAsFreshOnes) {
  for (int angle = 200; angle <= 3600; angle += 700) {
    UserControl cached;
    gdi::SetCachesEnabled(true);
    PaintDemoRuns(cached, angle);
    PaintDemoRuns(cached, angle);  // the second pass is served from the caches
    UserControl fresh;
    gdi::SetCachesEnabled(false);
    PaintDemoRuns(fresh, angle);
    gdi::SetCachesEnabled(true);
    const QImage& a = host::SurfaceOf(cached).Drawing();
    const QImage& b = host::SurfaceOf(fresh).Drawing();
    // Cached runs land within an eighth of a pixel of the pen: only edge pixels may differ,
    // and only a little.
    const int differing = scrivet_test::CountDifferences(a, b, 64);
    const double ink_ratio = InkAmount(a) / InkAmount(b);
    if (differing > 0 || std::abs(ink_ratio - 1) > 0.02) {
      scrivet_test::WriteComparisonImages("cache-" + std::to_string(angle), a, b);
    }
    EXPECT_EQ(differing, 0) << angle;
    EXPECT_NEAR(ink_ratio, 1.0, 0.02) << angle;
  }
}

// Marks stacked above a letter rise above the ascent, and Khmer signs below a letter sink below
// the descent: a cached run image must hold all of their ink, as a run painted afresh does, at
// every angle.
TEST(RunCache, RunsReachingPastTheirCellPaintTheSameCachedAndFresh) {
  struct Case {
    const char* name;
    std::u16string text;
    int height;
    bool above;  // whether the ink reaches above the cell (else below it)
  };
  const Case cases[] = {
      {"stacked-marks", u"A\u030A\u0301 A\u030A\u0301\u0301", -27, true},
      {"khmer-below", u"\u1780\u17D2\u179A\u17BB\u1784 \u1780\u17D2\u179F\u17D2\u1798\u17BB", -27,
       false},
      {"marks-below", u"gjpqy\u0323\u0324", -27, false},
  };
  const QPointF pen(120.25, 100.5);
  for (const Case& c : cases) {
    for (const int angle : {0, 900, 2000}) {
      const auto paint = [&](bool cached) {
        gdi::SetCachesEnabled(cached);
        UserControl control;
        RunFont font(control, c.height, angle);
        for (int pass = 0; pass < 2; ++pass) {  // the second pass of the cached one is a hit
          control.Cls();
          control.SetCurrentX(float(pen.x() * 15));
          control.SetCurrentY(float(pen.y() * 15));
          control.Print(c.text);
        }
        gdi::SetCachesEnabled(true);
        return host::SurfaceOf(control).Drawing().copy();
      };
      const QImage cached = paint(true);
      const QImage fresh = paint(false);
      const std::string name = std::string(c.name) + "-" + std::to_string(angle);
      if (angle == 0) {
        // The fixture shows the case: ink past the cell of the run font.
        UserControl probe;
        RunFont font(probe, c.height, 0);
        const double cell = probe.TextHeight(u"x") / 15.0;
        const QRect ink = InkBounds(fresh);
        if (c.above) {
          EXPECT_LT(ink.top(), pen.y()) << name;
        } else {
          EXPECT_GT(ink.bottom(), pen.y() + cell) << name;
        }
      }
      const int differing = scrivet_test::CountDifferences(cached, fresh, 64);
      const double ink_ratio = InkAmount(cached) / InkAmount(fresh);
      if (differing > 0 || std::abs(ink_ratio - 1) > 0.02) {
        scrivet_test::WriteComparisonImages("reach-" + name, cached, fresh);
      }
      EXPECT_EQ(differing, 0) << name;
      EXPECT_NEAR(ink_ratio, 1.0, 0.02) << name;
    }
  }
}

// A run printed over earlier ink blends with it: a run image copied onto the surface instead of
// blended would wipe out the ink under it, so no pixel may come out lighter than the first run
// left it.
TEST(RunCache, ARunOverEarlierInkNeverLightensIt) {
  auto paint = [](UserControl& control, bool overlap) {
    RunFont font(control, -40, 0);
    control.SetCurrentX(150);
    control.SetCurrentY(150);
    control.Print(u"MMMM");
    if (overlap) {
      control.SetCurrentX(300);
      control.SetCurrentY(300);
      control.Print(u"WWWW");
    }
  };
  UserControl first_only;
  paint(first_only, false);
  UserControl both;
  paint(both, true);
  const QImage& alone = host::SurfaceOf(first_only).Drawing();
  const QImage& over = host::SurfaceOf(both).Drawing();
  int lighter = 0;
  for (int y = 0; y < alone.height(); ++y) {
    for (int x = 0; x < alone.width(); ++x) {
      if (qGray(over.pixel(x, y)) > qGray(alone.pixel(x, y)) + 2) ++lighter;
    }
  }
  if (lighter > 0) scrivet_test::WriteComparisonImages("overlap", over, alone);
  EXPECT_EQ(lighter, 0);
}

// Cls clears only what passes inked since the last Cls: a pass after it must look exactly like
// the same pass on a new surface, whatever the passes before it painted and however the surface
// was resized between them.
TEST(RunCache, ClsClearsEverythingEarlierPassesInked) {
  UserControl reused;
  for (int tick = 1; tick <= 18; ++tick) {
    PaintDemoRuns(reused, 200 * tick);
    UserControl fresh;
    PaintDemoRuns(fresh, 200 * tick);
    EXPECT_TRUE(host::SurfaceOf(reused).Drawing() == host::SurfaceOf(fresh).Drawing()) << tick;
  }
  {
    // Painted directly, not from a cached image.
    RunFont font(reused, -13, 450);
    reused.SetCurrentX(200);
    reused.SetCurrentY(3000);
    reused.Print(std::u16string(600, u'W'));
  }
  gdi::SetCachesEnabled(false);
  {
    RunFont font(reused, -40, 0);
    reused.SetCurrentX(3500);
    reused.SetCurrentY(100);
    reused.Print(u"edge");
  }
  gdi::SetCachesEnabled(true);
  reused.SetWidth(3000);
  reused.SetWidth(4800);
  ASSERT_TRUE(InkBounds(host::SurfaceOf(reused).Drawing()).isValid());
  reused.Cls();
  EXPECT_FALSE(InkBounds(host::SurfaceOf(reused).Drawing()).isValid());
}

// A replay paints what the surface shows, runs drawn afresh at their recorded pens: at the
// surface's own size it gives the same picture (a cached run lands within an eighth of a pixel),
// and after a Cls only what was printed since.
TEST(Replay, PaintsWhatTheSurfaceShowsSinceTheLastCls) {
  UserControl control;
  SurfaceOf(control).SetRecording(true);
  auto image = std::make_shared<Picture::Image>();
  image->pixels = QImage(60, 40, QImage::Format_ARGB32_Premultiplied);
  image->pixels.fill(QColor(0, 255, 0));
  control.SetPicture(Picture(image));
  control.SetBackColor(RGB(255, 255, 200));
  control.SetBorderStyle(1);
  const auto replayed = [&] {
    QImage replay(320, 240, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&replay);
    SurfaceOf(control).Replay(painter);
    return replay;
  };
  for (const int angle : {0, 1400}) {
    PaintDemoRuns(control, 2000);  // an earlier pass, which the Cls of the next one clears
    PaintDemoRuns(control, angle);
    const QImage shown = SurfaceOf(control).Composed();
    const QImage replay = replayed();
    const int differing = scrivet_test::CountDifferences(replay, shown, 64);
    if (differing > 0)
      scrivet_test::WriteComparisonImages("replay-" + std::to_string(angle), replay, shown);
    EXPECT_EQ(differing, 0) << angle;
    EXPECT_NEAR(InkAmount(replay) / InkAmount(shown), 1.0, 0.02) << angle;
  }
  EXPECT_EQ(SurfaceOf(control).Record()->Runs().size(), 7u);  // the runs of the last pass
  control.Cls();
  EXPECT_TRUE(SurfaceOf(control).Record()->Runs().empty());
  EXPECT_TRUE(replayed() == SurfaceOf(control).Composed());
}

// Replayed documents need a complete record: a surface that kept none, or one printed on past
// the record's bounds without a Cls, is refused with a reason rather than replayed in part.
TEST(Replay, AnIncompleteRecordIsRefused) {
  const auto refusal = [](const Surface& surface) -> std::string {
    try {
      ReplayedSvg(surface, Framing{});
    } catch (const PlatformError& error) {
      return error.what();
    }
    return "replayed";
  };
  UserControl unrecorded;
  EXPECT_EQ(refusal(SurfaceOf(unrecorded)),
            "Cannot replay the drawing: the surface kept no record of what it painted");
  UserControl flooded;
  SurfaceOf(flooded).SetRecording(true);
  RunFont font(flooded, -13, 0);
  for (std::size_t i = 0; i <= DrawingRecord::kMaxRuns; ++i) flooded.Print(u"x");
  EXPECT_TRUE(SurfaceOf(flooded).Record()->Incomplete());
  EXPECT_EQ(refusal(SurfaceOf(flooded)),
            "Cannot replay the drawing: more was printed since the last Cls than a record keeps");
  flooded.Cls();
  flooded.Print(u"x");
  EXPECT_EQ(refusal(SurfaceOf(flooded)), "replayed");
}

// The record's bounds, 65536 runs and 4194304 characters (1 << 16 and 1 << 22): a record at
// either is whole, and one run or one character more makes it incomplete.
TEST(Replay, TheRecordIsWholeAtItsBoundsAndIncompletePastThem) {
  const gdi::LazyFont font(gdi::DescriptionFontKey(FontDescription()));
  const struct {
    const char* name;
    std::vector<std::pair<qsizetype, qsizetype>> runs;  // how many runs of how many characters
    bool whole;
  } cases[] = {
      {"65536 runs", {{65536, 1}}, true},
      {"65537 runs", {{65537, 1}}, false},
      {"4194304 characters in one run", {{1, 4194304}}, true},
      {"4194305 characters in one run", {{1, 4194305}}, false},
      {"4194304 characters, then one more", {{64, 65536}, {1, 1}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DrawingRecord record;
    for (const auto& [count, length] : c.runs) {
      const QString text(length, QLatin1Char('x'));
      for (qsizetype i = 0; i < count; ++i) record.AddRun(font, text, Qt::black, {}, 0);
    }
    EXPECT_EQ(record.Incomplete(), !c.whole);
  }
}

// Runs, fonts and measurements that never repeat fill the caches and then push out the oldest:
// what they hold never passes their bounds, however long the cycle runs.
TEST(RunCache, StaysWithinItsBoundsWhateverCycles) {
  gdi::ClearCaches();
  UserControl control;
  const auto within_bounds = [](const char* when) {
    const gdi::CacheUse use = gdi::CurrentCacheUse();
    EXPECT_LE(use.font_bytes, gdi::kMaxFontBytes) << when;
    EXPECT_LE(use.advance_bytes, gdi::kMaxAdvanceBytes) << when;
    EXPECT_LE(use.run_image_bytes, gdi::kMaxRunImageBytes) << when;
  };
  // More fonts than the font cache holds (kMaxFontBytes / kResolvedFontBytes of them).
  for (int i = 0; i < 2500; ++i) {
    // A new font (size, angle, weight) and a new text every time, printed where it shows.
    RunFont font(control, -(12 + i % 40), (i * 37) % 3600, 100 * (1 + i % 9));
    control.SetCurrentX(2400);
    control.SetCurrentY(1800);
    control.Print(u"caption " + QString::number(i).toStdU16String());
    if (i % 100 == 0) within_bounds("printing");
  }
  {
    RunFont font(control, -13, 0);
    for (int i = 0; i < 20000; ++i) {
      control.TextWidth(u"a measured text that is never printed, number " +
                        QString::number(i).toStdU16String());
      if (i % 1000 == 0) within_bounds("measuring");
    }
  }
  within_bounds("at the end");
  // The cycle did reach the bounds, so eviction was exercised.
  const gdi::CacheUse use = gdi::CurrentCacheUse();
  EXPECT_GT(use.font_bytes, gdi::kMaxFontBytes - 2 * gdi::kResolvedFontBytes);
  EXPECT_GT(use.advance_bytes, gdi::kMaxAdvanceBytes * 9 / 10);
  EXPECT_GT(use.run_image_bytes, gdi::kMaxRunImageBytes / 2);
}

// Runs are found by what decides their pixels, the font's arguments and the text: a pass through
// more fonts than were ever kept resolved paints again from the run cache without resolving one,
// and a font object that prints and measures nothing is never resolved at all.
TEST(RunCache, FindsRunsByTheirFontsArgumentsWithoutResolvingThem) {
  gdi::ClearCaches();
  UserControl control;
  const auto pass = [&] {
    control.Cls();
    for (int i = 0; i < 600; ++i) {
      { RunFont unprinted(control, -(8 + i % 30), i * 7 % 3600); }
      RunFont font(control, -(8 + i % 30), i * 7 % 3600);
      control.SetCurrentX(float(15 * (20 + i * 37 % 280)));
      control.SetCurrentY(float(15 * (20 + i * 53 % 200)));
      control.Print(u"x");
      control.Print(u"");
    }
    return host::SurfaceOf(control).Drawing().copy();
  };
  const QImage first = pass();
  const gdi::CacheUse after_first = gdi::CurrentCacheUse();
  EXPECT_EQ(after_first.font_bytes, 600 * (gdi::kResolvedFontBytes + 5));  // "Arial"
  gdi::ClearFontCache();
  const QImage second = pass();
  const gdi::CacheUse after_second = gdi::CurrentCacheUse();
  EXPECT_EQ(after_second.font_bytes, 0);
  EXPECT_EQ(after_second.run_image_bytes, after_first.run_image_bytes);
  EXPECT_TRUE(first == second);
}

TEST(HostileText, AnyUtf16PrintsWithoutHarm) {
  std::u16string megabyte(1 << 20, u'W');
  std::u16string astral;
  for (int i = 0; i < 1000; ++i) astral += u"\U0001F600\U0010FFFF";
  const std::u16string cases[] = {
      std::u16string(u"a\0b", 3),
      u"\xD800",
      u"\xDC00 lone low",
      u"high at end \xD83D",
      std::u16string(u"\xDBFF\xDFFF\xFFFF\xFFFE\0", 5),
      astral,
      megabyte,
      std::u16string(300000, u'\r'),
  };
  for (int escapement : {0, 900, 450}) {
    UserControl control;
    RunFont font(control, -13, escapement);
    for (const std::u16string& text : cases) {
      control.SetCurrentX(1500);
      control.SetCurrentY(1500);
      const float width = control.TextWidth(text);
      EXPECT_TRUE(std::isfinite(width));
      EXPECT_GE(width, 0.0f);
      control.Print(text);
      if (text.find(u'\r') == std::u16string::npos) {
        EXPECT_EQ(control.CurrentX(), 1500 + width);
      }
    }
    EXPECT_EQ(host::SurfaceOf(control).Drawing().size(), QSize(320, 240));
  }
}

TEST(HostileText, AMegabyteRunIsPaintedOnlyWhereItIsVisible) {
  UserControl control;
  RunFont font(control, -13, 0);
  std::u16string text(1 << 20, u'W');
  control.SetCurrentX(0);
  control.SetCurrentY(0);
  control.Print(text);
  const QRect ink = InkBounds(host::SurfaceOf(control).Drawing());
  EXPECT_EQ(ink.left(), 0);
  EXPECT_EQ(ink.right(), 319);  // painted up to the right edge
  EXPECT_GT(control.CurrentX(), 1e6f * 15);
}

}  // namespace
}  // namespace host

namespace host {
namespace {

// The demonstration's runs over a picture, a background colour and a border, recorded.
void PaintOverPicture(UserControl& control, int angle) {
  auto image = std::make_shared<Picture::Image>();
  image->pixels = QImage(64, 48, QImage::Format_ARGB32_Premultiplied);
  image->pixels.fill(QColor(0, 200, 0));
  QPainter(&image->pixels).fillRect(16, 12, 32, 24, QColor(200, 0, 200));
  control.SetPicture(Picture(image));
  control.SetBackColor(RGB(255, 255, 200));
  control.SetBorderStyle(1);
  PaintDemoRuns(control, angle);
}

QImage Reduced(const QImage& image, QSize size) {
  return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
      .convertToFormat(QImage::Format_RGB32);
}

// At every ratio the picture is the surface's layout with finer pixels: reduced to the surface's
// size it is the surface's own picture within a small tolerance, its ink stands where the
// surface's does, it matches what --scale replays, and from twice the pixels on the ink is drawn,
// not enlarged.
TEST(DevicePicture, EveryRatioKeepsTheSurfacesLayout) {
  UserControl control;
  SurfaceOf(control).SetRecording(true);
  PaintOverPicture(control, 1400);
  const QImage shown = SurfaceOf(control).Composed().convertToFormat(QImage::Format_RGB32);
  // The sample line's ink: right of the credit line and the picture, inside the border.
  const QRect sample(70, 3, 247, 234);
  const QRect shown_ink = InkBounds(shown.copy(sample), 0xFFFFFFC8).translated(sample.topLeft());
  for (const double ratio : {1.0, 1.25, 1.5, 2.0, 3.0}) {
    SCOPED_TRACE(ratio);
    DevicePicture device;
    const QImage picture =
        device.Get(SurfaceOf(control), ratio).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(picture.size(), QSize(int(std::ceil(320 * ratio)), int(std::ceil(240 * ratio))));
    const QImage reduced = Reduced(picture, QSize(320, 240));
    const double mean = scrivet_test::MeanDifference(reduced, shown);
    if (mean > 2.5) scrivet_test::WriteComparisonImages("ratio", reduced, shown);
    EXPECT_LT(mean, 2.5);
    const QRect region(int(sample.x() * ratio), int(sample.y() * ratio),
                       int(sample.width() * ratio), int(sample.height() * ratio));
    const QRect ink = InkBounds(picture.copy(region), 0xFFFFFFC8).translated(region.topLeft());
    EXPECT_NEAR(ink.left() / ratio, shown_ink.left(), 1.5);
    EXPECT_NEAR(ink.right() / ratio, shown_ink.right(), 1.5);
    EXPECT_NEAR(ink.top() / ratio, shown_ink.top(), 1.5);
    EXPECT_NEAR(ink.bottom() / ratio, shown_ink.bottom(), 1.5);
    // The border is the outermost surface pixel, as many device pixels wide as the ratio.
    EXPECT_EQ(picture.pixel(0, picture.height() / 2), 0xFF000000u);
    EXPECT_EQ(picture.pixel(int(ratio) - 1, picture.height() / 2), 0xFF000000u);
    EXPECT_NE(picture.pixel(int(std::ceil(ratio)) + 1, picture.height() / 2), 0xFF000000u);
    const QImage replayed =
        ReplayedImage(SurfaceOf(control), ratio).convertToFormat(QImage::Format_RGB32);
    EXPECT_LT(scrivet_test::MeanDifference(picture, replayed), 2.0);
    if (ratio >= 2) {
      EXPECT_LT(scrivet_test::UniformInkBlockShare(picture.copy(region), 0xFFFFFFC8), 0.5);
    }
  }
}

// A pass composes again only the device pixels of what it changed, and what it leaves is the
// picture composed afresh, byte for byte: at 2, at a fractional ratio and a phase, and after the
// ratio changes (a window moved to another screen).
TEST(DevicePicture, APassComposesOnlyWhatItChanged) {
  struct Case {
    double ratio;
    QPointF phase;
  };
  for (const Case& c : {Case{2, {}}, Case{1.5, {0.5, 0}}, Case{1.25, {0.25, 0.75}}}) {
    SCOPED_TRACE(c.ratio);
    UserControl control;
    Surface& surface = SurfaceOf(control);
    surface.SetRecording(true);
    PaintOverPicture(control, 200);
    DevicePicture device;
    const QSize size = device.Get(surface, c.ratio, c.phase).size();
    EXPECT_EQ(device.LastComposed(), QRect(QPoint(0, 0), size));
    surface.TakeChangedArea();
    for (const int angle : {400, 600, 600}) {
      PaintDemoRuns(control, angle);
      const QRect changed = surface.TakeChangedArea();
      device.Changed(changed);
      const QImage& kept = device.Get(surface, c.ratio, c.phase);
      if (changed.isEmpty()) {
        EXPECT_TRUE(device.LastComposed().isEmpty());  // the same pass again changes nothing
      } else {
        EXPECT_TRUE(
            device.DeviceRect(changed.adjusted(-1, -1, 1, 1)).contains(device.LastComposed()));
        EXPECT_LT(device.LastComposed().width() * device.LastComposed().height(),
                  kept.width() * kept.height() / 2);
      }
      DevicePicture fresh;
      const QImage& whole = fresh.Get(surface, c.ratio, c.phase);
      if (kept != whole) scrivet_test::WriteComparisonImages("pass", kept, whole);
      EXPECT_TRUE(kept == whole) << angle;
    }
    const QImage& moved = device.Get(surface, 3, {});
    DevicePicture fresh;
    EXPECT_TRUE(moved == fresh.Get(surface, 3, {}));
  }
}

// A record begun after the surface was printed on lacks those runs: the surface's own picture
// is shown enlarged until the next Cls, and from then on the runs drawn afresh.
TEST(DevicePicture, ARecordBegunLateShowsTheSurfaceEnlargedUntilTheNextCls) {
  UserControl control;
  PaintDemoRuns(control, 400);
  SurfaceOf(control).SetRecording(true);
  EXPECT_TRUE(SurfaceOf(control).Record()->Incomplete());
  DevicePicture device;
  const QImage enlarged = device.Get(SurfaceOf(control), 2);
  EXPECT_LT(scrivet_test::MeanDifference(
                Reduced(enlarged, QSize(320, 240)),
                SurfaceOf(control).Composed().convertToFormat(QImage::Format_RGB32)),
            1.0);
  PaintDemoRuns(control, 400);
  device.Changed(SurfaceOf(control).TakeChangedArea());
  const QImage& drawn = device.Get(SurfaceOf(control), 2);
  EXPECT_LT(scrivet_test::UniformInkBlockShare(drawn), 0.5);
  DevicePicture fresh;
  EXPECT_TRUE(drawn == fresh.Get(SurfaceOf(control), 2));
}

}  // namespace
}  // namespace host
