// The control shell: its events, its fixed size and its background picture.
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <functional>
#include <vector>

#include "control_fixture.h"
#include "host/errors.h"
#include "host/picture.h"

namespace scrivet::testing {
namespace {

using Lines = std::vector<std::string>;

// Drives the control through its UserControl_ methods and property setters, and checks what
// reaches the host, what is recorded and what state remains. The fixture supplies the control, its
// placed side, which holds the event handler and the size, and a trace of notifications and
// message boxes. An event travels from the control to the handler and back, with its arguments
// passed as pointers. Tests clear the trace after their set-up, so that a comparison with the
// whole list also proves that nothing else was recorded.
TEST_F(ControlTest, MouseEventsPassTheSurfacesOwnArgumentsByReference) {
  std::vector<std::string> seen;
  placed.SetEventHandler([&](std::u16string_view event, std::span<const host::ByRef> args) {
    ASSERT_EQ(args.size(), 4u);
    // std::get throws if the variant holds another type, so these lines also fix the argument
    // types: 16-bit integers for button and shift, floats for the position.
    auto* button = std::get<std::int16_t*>(args[0]);
    auto* shift = std::get<std::int16_t*>(args[1]);
    auto* x = std::get<float*>(args[2]);
    auto* y = std::get<float*>(args[3]);
    // The incoming values are recorded before the assignments below overwrite them.
    seen.push_back(Utf8(event) + " " + std::to_string(*button) + " " + std::to_string(*shift) +
                   " " + Number(*x) + " " + Number(*y));
    // What the host assigns reaches the surface's own variables.
    *button = 9;
    *shift = 8;
    *x = -1.5F;
    *y = 2.25F;
  });
  // The parameters are references so that the handler's assignments come back to the caller's
  // variables, where the loop checks them.
  struct Case {
    std::function<void(std::int16_t&, std::int16_t&, float&, float&)> raise;
    std::string expected;
  };
  const Case cases[] = {
      {[&](auto& b, auto& s, auto& x, auto& y) { control.UserControl_MouseDown(b, s, x, y); },
       "MouseDown 1 2 150.5 3600"},
      {[&](auto& b, auto& s, auto& x, auto& y) { control.UserControl_MouseUp(b, s, x, y); },
       "MouseUp 1 2 150.5 3600"},
      {[&](auto& b, auto& s, auto& x, auto& y) { control.UserControl_MouseMove(b, s, x, y); },
       "MouseMove 1 2 150.5 3600"},
  };
  for (const Case& c : cases) {
    seen.clear();
    // Set anew in each round, because the handler leaves 9, 8, -1.5 and 2.25 behind.
    std::int16_t button = 1, shift = 2;
    float x = 150.5F, y = 3600.0F;
    c.raise(button, shift, x, y);
    EXPECT_EQ(seen, (std::vector<std::string>{c.expected}));
    EXPECT_EQ(button, 9);
    EXPECT_EQ(shift, 8);
    EXPECT_EQ(x, -1.5F);
    EXPECT_EQ(y, 2.25F);
  }
  trace.Clear();
  // This handler takes the place of the first, whose demand for four arguments would fail on
  // events that carry none.
  placed.SetEventHandler([&](std::u16string_view event, std::span<const host::ByRef> args) {
    EXPECT_TRUE(args.empty());
    seen.push_back(Utf8(event));
  });
  // The last round of the loop left its MouseMove entry here.
  seen.clear();
  control.UserControl_Click();
  control.UserControl_DblClick();
  EXPECT_EQ(seen, (std::vector<std::string>{"Click", "DblClick"}));
}

// The exception must not leave the UserControl_ method. It ends there as one box naming the
// control and the event, and the next event is raised as usual.
TEST_F(ControlTest, AFailingEventHandlerIsReportedWithTheEventsSuffix) {
  placed.SetEventHandler([](std::u16string_view, std::span<const host::ByRef>) {
    throw host::PlatformError(host::ErrorNumber::kAutomation, "host handler failed");
  });
  std::int16_t b = 0, s = 0;
  float x = 0, y = 0;
  EXPECT_NO_THROW(control.UserControl_Click());
  EXPECT_NO_THROW(control.UserControl_DblClick());
  EXPECT_NO_THROW(control.UserControl_MouseDown(b, s, x, y));
  EXPECT_NO_THROW(control.UserControl_MouseMove(b, s, x, y));
  EXPECT_NO_THROW(control.UserControl_MouseUp(b, s, x, y));
  EXPECT_EQ(trace.boxes, (std::vector<std::string>{
                             "Error in Scrivet1_Click. Aborting...",
                             "Error in Scrivet1_DblClick. Aborting...",
                             "Error in Scrivet1_MouseDown. Aborting...",
                             "Error in Scrivet1_MouseMove. Aborting...",
                             "Error in Scrivet1_MouseUp. Aborting...",
                         }));
}

TEST_F(ControlTest, ResizeGoesBackToTheFixedSizeAtOnce) {
  control.LetCaption(u"kept");
  trace.Clear();
  // One size is below the fixed 4800 by 3600 and the other above it, so neither shrinking nor
  // growing sticks.
  for (const auto& [w, h] : {std::pair{1000.0F, 500.0F}, std::pair{9000.0F, 7000.0F}}) {
    placed.SetWidth(w);
    placed.SetHeight(h);
    EXPECT_EQ(placed.Width(), 4800.0F);
    EXPECT_EQ(placed.Height(), 3600.0F);
  }
  // No repaint, no report.
  EXPECT_TRUE(trace.lines.empty());
}

// Gives each test two loadable pictures in a folder of its own, which QTemporaryDir removes along
// with the fixture.
class PictureTest : public ControlTest {
 protected:
  PictureTest() {
    red = MakeImage("red.png", Qt::red);
    blue = MakeImage("blue.bmp", Qt::blue);
  }
  // The file format follows from the name's suffix, so the two pictures also cover PNG and BMP.
  // The width of 8 is checked again after loading.
  std::u16string MakeImage(const QString& name, Qt::GlobalColor colour) {
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = QDir(dir.path()).filePath(name);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function must return
    // a path.
    EXPECT_TRUE(image.save(path));
    return path.toStdU16String();
  }
  // The address identifies the held image object and is only compared, so a test can tell a kept
  // picture from one that was replaced.
  const void* Shown() const { return control.GetPicture().image().get(); }

  QTemporaryDir dir;
  std::u16string red, blue;
};

// The trace must hold the change notice alone, since any repaint entry would make the lists
// differ.
TEST_F(PictureTest, AssignmentShowsThePictureWithoutARender) {
  control.LetCaption(u"x");
  trace.Clear();
  control.LetPicture(red);
  EXPECT_EQ(trace.lines, (Lines{"Changed Picture"}));
  EXPECT_EQ(control.Picture(), red);
  ASSERT_FALSE(control.GetPicture().IsEmpty());
  EXPECT_EQ(control.GetPicture().WidthPixels(), 8);
  // The same path again loads again and reports again.
  const void* first = Shown();
  control.LetPicture(red);
  EXPECT_EQ(trace.Count("Changed Picture"), 2);
  EXPECT_NE(Shown(), first);
}

// Afterwards the two properties disagree on purpose: the path reads empty while the same image
// object is still held, and no change is announced.
TEST_F(PictureTest, EmptyPathForgetsThePathButKeepsThePicture) {
  control.LetPicture(red);
  const void* shown = Shown();
  trace.Clear();
  control.LetPicture(u"");
  EXPECT_TRUE(trace.lines.empty());
  EXPECT_EQ(control.Picture(), u"");
  EXPECT_EQ(Shown(), shown);
}

// A failed load must leave the old path and image in place together, so the blue picture is loaded
// first to have something to keep.
TEST_F(PictureTest, UnloadablePathKeepsPathAndPictureWithOneReport) {
  control.LetPicture(blue);
  const void* shown = Shown();
  const std::u16string missing = QDir(dir.path()).filePath("gone.png").toStdU16String();
  const QString not_a_picture = QDir(dir.path()).filePath("text.png");
  {
    // The inner block closes the file, so its text is written out before the control tries to read
    // it.
    QFile file(not_a_picture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("no picture here");
  }
  // Four ways to fail: a single blank, which is not treated as the empty path, a file that does
  // not exist, text under a .png name, and a folder.
  for (const std::u16string& path : {std::u16string(u" "), missing, not_a_picture.toStdU16String(),
                                     std::u16string(dir.path().toStdU16String())}) {
    // Cleared for each path, so the comparison demands exactly one box per failure and no change
    // notice.
    trace.Clear();
    control.LetPicture(path);
    EXPECT_EQ(trace.lines, (Lines{"Box Error in Scrivet1.Picture. Aborting..."})) << Utf8(path);
    // The path stays the one whose picture is shown.
    EXPECT_EQ(control.Picture(), blue);
    EXPECT_EQ(Shown(), shown);
  }
}

}  // namespace
}  // namespace scrivet::testing
