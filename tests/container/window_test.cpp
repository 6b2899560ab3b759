// The real window: a placed control's view turns the toolkit's mouse events into surface
// events and shows the surface; message boxes are modal dialogs; a form file becomes a window
// whose timers fire on its thread and whose errors end the program.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QBackingStore>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <string>
#include <thread>
#include <vector>

#include "host/component.h"
#include "host/container.h"
#include "host/errors.h"
#include "host/form_runtime.h"
#include "host/message_service.h"
#include "host/user_control.h"
#include "surface/control_hosting.h"
#include "surface/surface.h"
#include "window/control_view.h"
#include "window/message_box.h"
#include "window_test_env.h"

namespace {

// A control that writes down the surface events it receives.
class Recorder : public host::UserControl {
 public:
  // Leaves a bare name in the list, so where Click and DblClick fall among the mouse lines shows
  // the order in which the surface raised them.
  void UserControl_Click() override { events.push_back("Click"); }
  void UserControl_DblClick() override { events.push_back("DblClick"); }
  void UserControl_MouseDown(std::int16_t& b, std::int16_t& s, float& x, float& y) override {
    Note("MouseDown", b, s, x, y);
  }
  void UserControl_MouseUp(std::int16_t& b, std::int16_t& s, float& x, float& y) override {
    Note("MouseUp", b, s, x, y);
  }
  void UserControl_MouseMove(std::int16_t& b, std::int16_t& s, float& x, float& y) override {
    Note("MouseMove", b, s, x, y);
  }
  std::vector<std::string> events;

 private:
  void Note(const char* name, int b, int s, float x, float y) {
    // Coordinates arrive in twips and are cut to whole numbers, not rounded: 11.5 pixels are 172.5
    // twips and are noted as 172.
    events.push_back(std::string(name) + " " + std::to_string(b) + " " + std::to_string(s) + " " +
                     std::to_string(int(x)) + " " + std::to_string(int(y)));
  }
};

// Delivers one mouse event synchronously, so the control's handlers have run when this returns.
// The button argument is the one that changed (none for a move); held is the state after the
// event, so a release of the only button passes none.
void Send(QWidget& widget, QEvent::Type type, QPointF at, Qt::MouseButton button,
          Qt::MouseButtons held, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QMouseEvent event(type, at, widget.mapToGlobal(at), button, held, modifiers);
  QApplication::sendEvent(&widget, &event);
}

// Puts a Recorder in a container and shows it through a view in a window that stays hidden unless
// a test shows it. The view refers to the placed control and has the window as parent, so the
// destructor deletes it before any member goes.
class ControlViewTest : public ::testing::Test {
 protected:
  ControlViewTest() {
    container_.Place(control_, u"Recorder1").Move(150, 300);  // 10, 20 pixels
    // The view is built on the container's entry for the control, found by name, so the control
    // has to be placed first.
    view_ = new host::ControlView(*container_.Find(u"Recorder1"), &window_);
  }
  ~ControlViewTest() override { delete view_; }

  QWidget window_;
  Recorder control_;
  host::Container container_;
  host::ControlView* view_;
};

TEST_F(ControlViewTest, SitsAtTheExtenderPositionWithTheSurfaceSize) {
  // Nothing has set a size yet: 320 by 240 pixels is the surface's own default, 4800 by 3600
  // twips.
  EXPECT_EQ(view_->geometry(), QRect(10, 20, 320, 240));
  control_.SetWidth(1500);  // 100 pixels
  // No events are processed in between, so the view has to follow the new width within the
  // SetWidth call itself.
  EXPECT_EQ(view_->geometry(), QRect(10, 20, 100, 240));
}

// A press or release reports the button that changed, while a move reports the sum of the buttons
// held: left 1, right 2, middle 4. Shift with Control gives 3 and Alt gives 4 as the second
// number.
TEST_F(ControlViewTest, MouseEventsCarryButtonShiftAndTwipsInTheSurface) {
  // Positions are the view's own (the surface's), 15 twips to the pixel.
  Send(*view_, QEvent::MouseButtonPress, {10, 20}, Qt::LeftButton, Qt::LeftButton,
       Qt::ShiftModifier | Qt::ControlModifier);
  Send(*view_, QEvent::MouseMove, {11.5, 21}, Qt::NoButton, Qt::LeftButton, Qt::AltModifier);
  Send(*view_, QEvent::MouseButtonRelease, {12, 22}, Qt::LeftButton, Qt::NoButton);
  Send(*view_, QEvent::MouseMove, {30, 40}, Qt::NoButton, Qt::NoButton);
  Send(*view_, QEvent::MouseButtonPress, {5, 6}, Qt::RightButton, Qt::RightButton);
  // Right and middle held together make 2 + 4 = 6. No button changed, so the value can only come
  // from the held state.
  Send(*view_, QEvent::MouseMove, {6, 6}, Qt::NoButton, Qt::RightButton | Qt::MiddleButton);
  Send(*view_, QEvent::MouseButtonRelease, {5, 6}, Qt::RightButton, Qt::NoButton);
  Send(*view_, QEvent::MouseButtonPress, {1, 1}, Qt::MiddleButton, Qt::MiddleButton);
  EXPECT_EQ(control_.events, (std::vector<std::string>{
                                 "MouseDown 1 3 150 300",
                                 "MouseMove 1 4 172 315",
                                 "MouseUp 1 0 180 330",
                                 "Click",
                                 "MouseMove 0 0 450 600",
                                 "MouseDown 2 0 75 90",
                                 "MouseMove 6 0 90 90",
                                 "MouseUp 2 0 75 90",  // the right button raises no Click
                                 "MouseDown 4 0 15 15",
                             }));
}

// The toolkit sends a double click in place of the second press, so DblClick appears without a
// MouseDown, and the release after it gives a MouseUp but no second Click.
TEST_F(ControlViewTest, ADoubleClickRaisesDblClickInTheOrderTheToolkitDelivers) {
  // Press, release, double click, release.
  Send(*view_, QEvent::MouseButtonPress, {1, 1}, Qt::LeftButton, Qt::LeftButton);
  Send(*view_, QEvent::MouseButtonRelease, {1, 1}, Qt::LeftButton, Qt::NoButton);
  Send(*view_, QEvent::MouseButtonDblClick, {1, 1}, Qt::LeftButton, Qt::LeftButton);
  Send(*view_, QEvent::MouseButtonRelease, {1, 1}, Qt::LeftButton, Qt::NoButton);
  // A release outside the control raises no Click.
  Send(*view_, QEvent::MouseButtonPress, {1, 1}, Qt::LeftButton, Qt::LeftButton);
  // 400 pixels lies beyond the 320 pixel wide view. The MouseUp still arrives, at 400 * 15 = 6000
  // twips, but Click is withheld.
  Send(*view_, QEvent::MouseButtonRelease, {400, 1}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(control_.events,
            (std::vector<std::string>{"MouseDown 1 0 15 15", "MouseUp 1 0 15 15", "Click",
                                      "DblClick", "MouseUp 1 0 15 15", "MouseDown 1 0 15 15",
                                      "MouseUp 1 0 6000 15"}));
}

// Colours given to the control hold red in the low byte, the reverse of qRgb's order, so 0x0000FF
// is red and 0xFF0000 is blue. grab() renders the view on demand, which is why the window need not
// be shown.
TEST_F(ControlViewTest, ShowsWhatTheSurfaceShowsAfterEachChange) {
  control_.SetBackColor(0x0000FF);  // red
  control_.Cls();
  EXPECT_EQ(view_->grab().toImage().pixel(5, 5), qRgb(255, 0, 0));
  control_.SetBorderStyle(1);
  control_.SetBackColor(0xFF0000);  // blue
  control_.Cls();
  const QImage shown = view_->grab().toImage();
  // The middle of the surface shows the background, while column 0 at the same height lies on the
  // left edge, where the border is drawn.
  EXPECT_EQ(shown.pixel(160, 120), qRgb(0, 0, 255));
  EXPECT_NE(shown.pixel(0, 120), qRgb(0, 0, 255));  // the border
}

// Runs the event loop for a while: long enough for queued calls and repaints to be delivered.
void Settle(int milliseconds = 50) {
  // processEvents returns as soon as nothing is pending, so one call could miss work queued a
  // moment later; the loop keeps asking until the time is up.
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Notes the area of every paint event a widget receives.
class PaintRecorder : public QObject {
 public:
  // The filter does not own the widget, and Qt drops it when the recorder is destroyed, so the
  // recorder may go first.
  explicit PaintRecorder(QWidget& widget) { widget.installEventFilter(this); }
  std::vector<QRect> painted;

 protected:
  // Returning false lets the event go on to the widget, which still paints as usual. The rect
  // noted is the bounding box of the area to repaint.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted.push_back(static_cast<QPaintEvent*>(event)->rect());
    return false;
  }
};

// A pass of many prints is shown by one repaint of the area it changed (what the last pass
// inked and cleared), not of the whole view, and what it shows is the surface's own picture.
TEST_F(ControlViewTest, RepaintsOnceAPassOnlyTheAreaThePassChanged) {
  // The view ends at pixel 330 across and 260 down, so this window holds all of it and no repaint
  // is clipped.
  window_.resize(400, 300);
  window_.show();
  Settle();
  // Clears, then prints five times on one line, 300 twips (20 pixels) apart. Moving x between
  // passes changes both where the old ink was and where the new ink lands.
  const auto pass = [&](float x) {
    control_.Cls();
    for (int i = 0; i < 5; ++i) {
      control_.SetCurrentX(x + 300 * i);
      control_.SetCurrentY(600);
      control_.Print(u"ab");
    }
  };
  pass(300);
  Settle();
  const QImage before = host::SurfaceOf(control_).Composed();
  // Installed only after the first pass has been painted, so that just the second pass's repaints
  // are counted.
  PaintRecorder recorder(*view_);
  pass(600);
  Settle();
  const QImage after = host::SurfaceOf(control_).Composed();
  ASSERT_EQ(recorder.painted.size(), 1u);
  const QRect area = recorder.painted.front();
  // A quarter of the view is 19200 pixels. The text of both passes fits in a low strip, so a
  // repaint of the whole view would fail here.
  EXPECT_LT(area.width() * area.height(), 320 * 240 / 4) << area.width() << "x" << area.height();
  // It holds every pixel that changed.
  QRect changed;
  for (int y = 0; y < after.height(); ++y) {
    for (int x = 0; x < after.width(); ++x) {
      if (before.pixel(x, y) != after.pixel(x, y)) changed |= QRect(x, y, 1, 1);
    }
  }
  // Were the two pictures equal, the containment check below would prove nothing.
  ASSERT_TRUE(changed.isValid());
  EXPECT_TRUE(area.contains(changed));
  // grab() makes the view paint again, so it comes after the repaints were counted. Both images go
  // to one format because QImage's comparison also looks at the format.
  const QImage shown = view_->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_TRUE(shown == after.convertToFormat(QImage::Format_RGB32));
}

// The window's own image (what it hands the screen) holds the drawing where the view sits, cut
// off where the view reaches past the window.
TEST_F(ControlViewTest, TheWindowsImageHoldsTheDrawingWhereTheViewSits) {
  // Smaller than the view's far corner at 330 by 260, so the drawing is cut off on the right and
  // at the bottom.
  window_.resize(200, 150);
  window_.show();
  Settle();
  control_.SetBackColor(0x00FFFF);  // yellow
  control_.Cls();
  control_.SetCurrentX(150);
  control_.SetCurrentY(150);
  control_.Print(u"ink");
  Settle();
  QPaintDevice* device = window_.backingStore()->paintDevice();
  // The cast below is valid only for a backing store that is kept in a QImage, so this has to stop
  // the test otherwise.
  ASSERT_EQ(device->devType(), QInternal::Image);
  const QImage window = static_cast<QImage*>(device)->convertToFormat(QImage::Format_RGB32);
  const QImage drawing = host::SurfaceOf(control_).Composed().convertToFormat(QImage::Format_RGB32);
  // The view's rectangle cut to the 200 by 150 window is 190 by 130 at (10, 20). Shifted back by
  // the view's position, the same part of the drawing starts at (0, 0).
  const QRect shown = QRect(10, 20, 320, 240) & window.rect();
  EXPECT_TRUE(window.copy(shown) == drawing.copy(shown.translated(-10, -20)));
  EXPECT_EQ(window.pixel(100, 100), qRgb(255, 255, 0));
  EXPECT_NE(window.pixel(5, 5), qRgb(255, 255, 0));  // the window's own background
}

// Presses a button of the next modal box once it is up, and notes what the box showed.
struct ModalBox {
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  bool modal = false;
  int buttons = 0;
};
// Call it before the box is shown, because Show blocks until an answer. The zero timer fires
// inside the event loop that the box runs, and it sets itself again while no box is up. The struct
// must outlive the answer, and the box must have the button to press.
void AnswerNextBox(ModalBox* seen, QMessageBox::StandardButton press) {
  QTimer::singleShot(0, [=] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) {
      AnswerNextBox(seen, press);
      return;
    }
    seen->title = box->windowTitle();
    seen->text = box->text();
    seen->icon = box->icon();
    seen->modal = box->isModal();
    seen->buttons = int(box->buttons().size());
    // The click comes last, since it ends the box and lets the waiting Show return.
    box->button(press)->click();
  });
}

TEST(GuiMessageService, ShowsAModalBoxAndAnswersTheButtonPressed) {
  host::GuiMessageService boxes;
  ModalBox seen;
  AnswerNextBox(&seen, QMessageBox::Ok);
  EXPECT_EQ(boxes.Show(u"Error in Scrivet1.Caption. Aborting...", 16, u"Error"), 1);
  EXPECT_EQ(seen.title, QStringLiteral("Error"));
  EXPECT_EQ(seen.text, QStringLiteral("Error in Scrivet1.Caption. Aborting..."));
  EXPECT_EQ(seen.icon, QMessageBox::Critical);
  EXPECT_TRUE(seen.modal);
  EXPECT_EQ(seen.buttons, 1);

  AnswerNextBox(&seen, QMessageBox::No);
  // 4 asks for Yes and No, and 32 for the question icon; the answer for No is 7.
  EXPECT_EQ(boxes.Show(u"Go on?", 4 + 32, u"Question"), 7);
  EXPECT_EQ(seen.icon, QMessageBox::Question);
  EXPECT_EQ(seen.buttons, 2);
}

// Message boxes answered with OK and kept, in place of the modal ones.
class Boxes : public host::MessageService {
 public:
  // The service in use is remembered before this one replaces it, and the destructor puts it back,
  // so each test's boxes stay its own.
  Boxes() : previous_(host::CurrentMessageService()) { host::SetMessageService(this); }
  ~Boxes() override { host::SetMessageService(previous_); }
  int Show(std::u16string_view prompt, int buttons, std::u16string_view title) override {
    // Kept as "title [buttons] prompt", the form the tests compare against.
    shown.push_back(QString::fromStdU16String(std::u16string(title)) + QStringLiteral(" [") +
                    QString::number(buttons) + QStringLiteral("] ") +
                    QString::fromStdU16String(std::u16string(prompt)));
    return 1;
  }
  QStringList shown;

 private:
  host::MessageService* previous_;
};

class FormRuntimeTest : public ::testing::Test {
 protected:
  // Each call overwrites the same form.json, so a returned path stands for the latest text only.
  // The file is closed when the function returns, before the caller opens the path.
  std::string WriteForm(const QByteArray& text) {
    const QString path = dir_.filePath(QStringLiteral("form.json"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path.toStdString();
  }
  // The interval is spliced into the JSON unquoted, so it must read as a number. The control asks
  // for 1000 by 1000 twips, which differs from its own size on purpose of the size checks.
  std::string OneControlForm(const char* timer_interval = "50") {
    return WriteForm(QByteArray(R"({"format": "scrivet-form", "name": "Form7", "caption": "Seven",
      "clientWidth": 3000, "clientHeight": 1500,
      "controls": [{"name": "Scrivet1", "progid": "Scrivet_Control_Demo.Scrivet",
                    "left": 150, "top": 300, "width": 1000, "height": 1000,
                    "properties": [{"key": "Caption", "type": "string", "value": "Hi"},
                                   {"key": "DrawX", "type": "i4", "value": 45}]}],
      "timers": [{"name": "Tick", "interval": )") +
                     timer_interval + "}]}");
  }

  QTemporaryDir dir_;
  Boxes boxes_;
};

// A program that notes its events and can be told to fail or close.
class Program : public host::FormProgram {
 public:
  void Form_Load(host::Form& form) override {
    // Counted before a possible failure, so a load that throws still counts as one.
    loads++;
    if (fail_load) throw host::PlatformError(host::ErrorNumber::kTypeMismatch, "Type mismatch");
    width_at_load = std::get<float>(form.Controls(u"Scrivet1").Get(u"Width"));
  }
  void Timer(host::Form& form, std::u16string_view timer) override {
    // The tick is noted before the failure and close checks, so the tick that fails or closes is
    // in the list too. With the default of -1 no tick fails, as the count starts at 1.
    timers.emplace_back(timer);
    same_thread = same_thread && std::this_thread::get_id() == main_thread;
    if (int(timers.size()) == fail_at_tick) {
      throw host::PlatformError(host::ErrorNumber::kOverflow, "Overflow");
    }
    if (int(timers.size()) == close_at_tick) form.Close();
  }
  int loads = 0;
  bool fail_load = false;
  int fail_at_tick = -1;
  int close_at_tick = 3;
  float width_at_load = 0;
  std::vector<std::u16string> timers;
  bool same_thread = true;
  // Taken when the program is constructed, which the tests do on the thread that then calls Open
  // or Run.
  std::thread::id main_thread = std::this_thread::get_id();
};

TEST_F(FormRuntimeTest, AFormFileBecomesAWindowWithItsRestoredControl) {
  Program program;
  auto form = window_test::Application().Open(OneControlForm(), program);
  EXPECT_EQ(program.loads, 1);
  EXPECT_EQ(form->Name(), u"Form7");
  EXPECT_EQ(form->Caption(), u"Seven");
  // The control keeps its own size whatever the form asked, and restored its properties.
  EXPECT_EQ(program.width_at_load, 4800.0f);
  // The lookup ignores case: the form file names the control "Scrivet1". A name that is not on the
  // form throws.
  host::Dispatch& scrivet1 = form->Controls(u"scrivet1");
  EXPECT_EQ(scrivet1.Get(u"Left"), host::Variant(150.0f));
  EXPECT_EQ(scrivet1.Get(u"Caption"), host::Variant(std::u16string(u"Hi")));
  EXPECT_EQ(scrivet1.Get(u"DrawX"), host::Variant(std::int32_t{45}));
  EXPECT_THROW(form->Controls(u"Scrivet2"), host::PlatformError);
  // The window's text is measured in whole pixels of its own font.
  const float width = form->TextWidth(u"This is a demo!");
  EXPECT_GT(width, 0);
  EXPECT_EQ(std::fmod(width, 15.0f), 0.0f);
  // A text of several lines is as wide as its widest line, so the short second line adds nothing.
  EXPECT_EQ(form->TextWidth(u"This is a demo!\r\nab"), width);
  EXPECT_TRUE(boxes_.shown.isEmpty()) << boxes_.shown.join(u'\n').toStdString();

  // The window's client area and the control's view, in pixels.
  QWidget* window = nullptr;
  // The window is looked up among the application's top-level widgets by its title, which is the
  // form's caption.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->windowTitle() == QStringLiteral("Seven")) window = widget;
  }
  ASSERT_NE(window, nullptr);
  // 3000 by 1500 twips at 15 to the pixel.
  EXPECT_EQ(window->size(), QSize(200, 100));
  const auto views = window->findChildren<QWidget*>();
  ASSERT_EQ(views.size(), 1);  // the control's view
  QWidget* view = views.front();
  EXPECT_EQ(view->geometry(), QRect(10, 20, 320, 240));
}

TEST_F(FormRuntimeTest, TimersFireOnTheWindowsThreadUntilTheWindowCloses) {
  Program program;
  // Run returns once the window has closed. The program closes the form at its third tick, so a
  // fourth entry would mean a timer outlived the window.
  EXPECT_EQ(window_test::Application().Run(OneControlForm(), program), 0);
  EXPECT_EQ(program.timers, (std::vector<std::u16string>{u"Tick", u"Tick", u"Tick"}));
  EXPECT_TRUE(program.same_thread);
}

TEST_F(FormRuntimeTest, AnErrorLeavingAHandlerIsShownAndEndsTheProgram) {
  Program program;
  // The failure comes before the third tick, at which the program would close the form, so only
  // the error can end this run.
  program.fail_at_tick = 2;
  EXPECT_EQ(window_test::Application().Run(OneControlForm(), program), 1);
  EXPECT_EQ(program.timers.size(), 2u);
  ASSERT_EQ(boxes_.shown.size(), 1);
  // The box carries the application's name as title, and 16 is the critical icon with a single OK
  // button.
  EXPECT_EQ(boxes_.shown[0].toStdString(), QApplication::applicationName().toStdString() +
                                               " [16] Run-time error '6':\n\nOverflow");

  Program failing_load;
  failing_load.fail_load = true;
  EXPECT_EQ(window_test::Application().Run(OneControlForm(), failing_load), 1);
  EXPECT_TRUE(failing_load.timers.empty());
  // The same Boxes object serves both runs, so the second run's report is added at index 1.
  ASSERT_EQ(boxes_.shown.size(), 2);
  EXPECT_TRUE(boxes_.shown[1].endsWith(QStringLiteral("Run-time error '13':\n\nType mismatch")));
}

// Open lets the error reach its caller, whereas Run shows it in a box and returns 1. That is why
// three bad forms leave a single box.
TEST_F(FormRuntimeTest, AControlThatIsNotRegisteredOrABadFormIsAClearError) {
  Program program;
  const std::string unknown = WriteForm(R"({"format": "scrivet-form", "controls": [
    {"name": "X1", "progid": "Nobody.Control"}]})");
  try {
    window_test::Application().Open(unknown, program);
    // Reached only if Open did not throw, which would otherwise pass unnoticed.
    ADD_FAILURE();
  } catch (const host::PlatformError& error) {
    EXPECT_NE(std::string(error.what()).find("Nobody.Control"), std::string::npos) << error.what();
  }
  const std::string no_progid =
      WriteForm(R"({"format": "scrivet-form", "controls": [{"name": "X1"}]})");
  EXPECT_THROW(window_test::Application().Open(no_progid, program), host::PlatformError);
  EXPECT_EQ(window_test::Application().Run(WriteForm("{"), program), 1);
  // None of the three forms got as far as Form_Load.
  EXPECT_EQ(program.loads, 0);
  ASSERT_EQ(boxes_.shown.size(), 1);
  EXPECT_TRUE(boxes_.shown[0].contains(QStringLiteral("Invalid form file")))
      << boxes_.shown[0].toStdString();
}

}  // namespace
