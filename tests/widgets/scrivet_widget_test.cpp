// The widget in a Qt host's own application: its properties by name with their change signals,
// its mouse signals from synthesized input, its picture, its accessible name and its message
// boxes, all with the real control from the registry.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QMetaProperty>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "host/application.h"
#include "host/component.h"
#include "host/container.h"
#include "host/errors.h"
#include "host/form_runtime.h"
#include "host/snapshot.h"
#include "image_comparison.h"
#include "test_programs.h"
#include "widgets/scrivet_widget.h"

namespace {

using scrivet::ScrivetWidget;

int CountInk(const QImage& image) {
  int ink = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixelColor(x, y) != QColor(Qt::white)) ++ink;
    }
  }
  return ink;
}

TEST(ScrivetWidget, LivesInTheHostsApplicationAndSoDoesThePlatform) {
  QCoreApplication* const host_application = QCoreApplication::instance();
  ASSERT_TRUE(qobject_cast<QApplication*>(host_application));
  int argc = 1;
  char program[] = "host";
  char* argv[] = {program, nullptr};
  // Both of the platform's applications use the host's: no second one, no abort.
  const host::HeadlessApplication headless(argc, argv, host::ApplicationKind::kWithGraphics);
  host::FormApplication forms(argc, argv);
  EXPECT_EQ(QCoreApplication::instance(), host_application);

  struct NoCode : host::FormProgram {
  } program_code;
  const std::unique_ptr<host::Form> form = forms.Open(SCRIVET_DEMO_FORM, program_code);
  EXPECT_EQ(std::get<float>(form->Controls(u"Scrivet1").Get(u"Width")), 4800.0f);

  ScrivetWidget widget;
  ASSERT_TRUE(widget.isCreated()) << widget.creationError().toStdString();
  EXPECT_EQ(widget.size(), QSize(320, 240));
  EXPECT_EQ(widget.sizeHint(), QSize(320, 240));
  EXPECT_EQ(widget.minimumSize(), widget.maximumSize());  // fixed
}

struct PropertyCase {
  const char* name;
  QVariant value;
  QVariant expected;  // read back, and carried by the change signal
};

TEST(ScrivetWidget, EveryPropertyByNameReachesTheControlAndSignalsItsChangeOnce) {
  QTemporaryDir dir;
  QImage tiny(4, 3, QImage::Format_RGB32);
  tiny.fill(Qt::green);
  const QString picture = dir.filePath(QStringLiteral("tiny.png"));
  ASSERT_TRUE(tiny.save(picture));
  const std::vector<PropertyCase> cases = {
      {"caption", QStringLiteral("<w=7>Hello"), QStringLiteral("<w=7>Hello")},
      {"drawX", 300, 300},
      {"drawY", -45, -45},
      {"backColor", QColor(0x12, 0x34, 0x56), QColor(0x12, 0x34, 0x56)},
      {"foreColor", QColor(200, 0, 7), QColor(200, 0, 7)},
      {"rotate", 900, 900},
      {"borderStyle", QStringLiteral("Fixed_Single"),
       QVariant::fromValue(ScrivetWidget::Fixed_Single)},
      {"wrapText", true, true},
      {"picture", picture, picture},
  };
  ScrivetWidget widget;
  ASSERT_TRUE(widget.isCreated());
  for (const PropertyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const QMetaProperty property =
        widget.metaObject()->property(widget.metaObject()->indexOfProperty(c.name));
    ASSERT_TRUE(property.isValid());
    ASSERT_TRUE(property.hasNotifySignal());
    QSignalSpy changed(&widget, property.notifySignal());
    ASSERT_TRUE(widget.setProperty(c.name, c.value));
    EXPECT_EQ(widget.property(c.name), c.expected);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0], c.expected);
  }
  EXPECT_EQ(widget.image().pixelColor(1, 1), QColor(Qt::green));  // the picture shows
}

// The widget's Qt properties are the control's, named as Qt names them, in the order of the
// control's type information: a property added to the control's table and not to the widget's,
// or the other way round, fails here.
TEST(ScrivetWidget, ItsPropertiesAreTheControlsInTheirOrder) {
  host::Container container;
  host::PlacedControl& placed =
      container.Place(host::CreateControl(u"Scrivet_Control_Demo.Scrivet"), u"Scrivet1");
  std::vector<std::string> control;
  for (const host::MemberInfo& member : host::LateBound(placed)->Members()) {
    std::string name = QString::fromStdU16String(member.name).toStdString();
    name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    control.push_back(name);
  }
  const QMetaObject& meta = ScrivetWidget::staticMetaObject;
  std::vector<std::string> widget;
  for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
    widget.emplace_back(meta.property(i).name());
  }
  EXPECT_EQ(widget, control);
  EXPECT_EQ(widget.size(), 9u);
}

TEST(ScrivetWidget, ChangeSignalsComeAfterTheAssignmentHasPainted) {
  ScrivetWidget widget;
  ASSERT_TRUE(widget.isCreated());
  // The colour tag sets the control's own ForeColor in the middle of the pass; the signal
  // carries it only once the pass is done, and the picture is then up to date.
  std::vector<std::string> heard;
  QObject::connect(&widget, &ScrivetWidget::foreColorChanged, [&](const QColor& color) {
    heard.push_back("foreColor " + color.name().toStdString());
  });
  QObject::connect(&widget, &ScrivetWidget::captionChanged, [&](const QString& caption) {
    heard.push_back("caption " + caption.toStdString() + " ink " +
                    (CountInk(widget.image()) > 0 ? "yes" : "no"));
  });
  widget.setCaption(QStringLiteral("<t=qbcolor(12)>red"));
  EXPECT_EQ(heard,
            (std::vector<std::string>{"caption <t=qbcolor(12)>red ink yes", "foreColor #ff0000"}));
  // A rotation tag turns the control without a report of Rotate, and a turn switches wrapping
  // off without a report of WrapText: their signals follow the values all the same.
  QSignalSpy rotated(&widget, &ScrivetWidget::rotateChanged);
  QSignalSpy wrapped(&widget, &ScrivetWidget::wrapTextChanged);
  widget.setWrapText(true);
  widget.setCaption(QStringLiteral("<r=900>up"));
  ASSERT_EQ(rotated.count(), 1);
  EXPECT_EQ(rotated[0][0], 900);
  // Reported once, not twice; the caption's tag turns it back to 900, and wrapping goes off.
  widget.setRotate(450);
  widget.setCaption(QStringLiteral("level"));  // Rotate stays: no signal
  EXPECT_EQ(rotated.count(), 2);
  EXPECT_EQ(wrapped.count(), 2);
  EXPECT_EQ(rotated[1][0], 900);
  EXPECT_EQ(wrapped[1][0], false);
  // A rotation outside the control's 16 bits never reaches it.
  widget.setRotate(40000);
  EXPECT_EQ(widget.rotate(), 900);
}

TEST(ScrivetWidget, MouseInputRaisesTheControlsEventsInTwips) {
  QWidget window;
  auto* widget = new ScrivetWidget(&window);
  new QVBoxLayout(&window);
  window.layout()->addWidget(widget);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  std::vector<std::string> events;
  const auto note = [&](const char* name) {
    return [&events, name](int button, int shift, float x, float y) {
      events.push_back(std::string(name) + " " + std::to_string(button) + " " +
                       std::to_string(shift) + " " + std::to_string(int(x)) + " " +
                       std::to_string(int(y)));
    };
  };
  QObject::connect(widget, &ScrivetWidget::MouseDown, note("MouseDown"));
  QObject::connect(widget, &ScrivetWidget::MouseUp, note("MouseUp"));
  QObject::connect(widget, &ScrivetWidget::MouseMove, note("MouseMove"));
  QObject::connect(widget, &ScrivetWidget::Click, [&] { events.push_back("Click"); });
  QObject::connect(widget, &ScrivetWidget::DblClick, [&] { events.push_back("DblClick"); });

  // The input goes where the user points: to whatever child of the widget is there.
  QWidget* under = widget->childAt(20, 30);
  ASSERT_NE(under, nullptr);
  QTest::mouseMove(under, QPoint(10, 10));
  // On X11 the move goes through the server (the pointer is warped), so it comes back later.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !events.empty(); }, 5000));
  QTest::mouseClick(under, Qt::LeftButton, Qt::ShiftModifier, QPoint(20, 30));
  QTest::mouseClick(under, Qt::RightButton, Qt::ControlModifier, QPoint(2, 3));
  QTest::mouseDClick(under, Qt::LeftButton, Qt::NoModifier, QPoint(4, 5));
  ASSERT_GE(events.size(), 7u);
  EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + 6),
            (std::vector<std::string>{"MouseMove 0 0 150 150", "MouseDown 1 1 300 450",
                                      "MouseUp 1 1 300 450", "Click", "MouseDown 2 2 30 45",
                                      "MouseUp 2 2 30 45"}));
  // However many presses the toolkit sends around it, the double click is raised.
  EXPECT_NE(std::find(events.begin() + 6, events.end(), "DblClick"), events.end());
}

// What the headless host writes for the caption, at the scale.
QImage Rendered(const QTemporaryDir& dir, const QString& caption, const QString& scale) {
  const QString out = dir.filePath(QStringLiteral("rendered-%1.png").arg(scale));
  QProcess render;
  render.start(QString::fromStdString(scrivet_test::BuildDir() + "/bin/scrivet-render"),
               {QStringLiteral("--set"), QStringLiteral("DrawX=300"), QStringLiteral("--set"),
                QStringLiteral("DrawY=1800"), QStringLiteral("--set"), QStringLiteral("Rotate=150"),
                QStringLiteral("--set"), "Caption=" + caption, QStringLiteral("--scale"), scale,
                QStringLiteral("--out"), out});
  if (!render.waitForFinished(20000) || render.exitCode() != 0) {
    ADD_FAILURE() << render.readAllStandardError().toStdString();
    return {};
  }
  return QImage(out).convertToFormat(QImage::Format_RGB32);
}

// The pixels of a picture in memory, row by row, against an image's.
void ExpectSamePixels(const host::RgbaPicture& pixels, const QImage& image) {
  ASSERT_EQ(pixels.width, image.width());
  ASSERT_EQ(pixels.height, image.height());
  ASSERT_GE(pixels.stride, pixels.width * 4);
  const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
  for (int y = 0; y < image.height(); ++y) {
    ASSERT_EQ(std::memcmp(pixels.bytes.data() + std::size_t(y) * pixels.stride,
                          rgba.constScanLine(y), std::size_t(pixels.width) * 4),
              0)
        << "row " << y;
  }
}

// image() and ShownPixels are the headless host's picture byte for byte; at another ratio,
// image(ratio) is the picture a screen at that ratio shows (the layout the same, the ink drawn
// at its pixels) and ShownPixels at a scale what --scale writes.
TEST(ScrivetWidget, ImageIsThePictureTheHeadlessHostWrites) {
  const QString caption = QStringLiteral("<w=7>This<w=4> <i>is</i> <u>a</u> <t=qbcolor(13)>demo!");
  QTemporaryDir dir;
  const QImage expected = Rendered(dir, caption, QStringLiteral("1"));

  ScrivetWidget widget;
  widget.setDrawX(300);
  widget.setDrawY(1800);
  widget.setRotate(150);
  widget.setCaption(caption);
  const QImage shown = widget.image();
  ASSERT_EQ(shown.size(), QSize(320, 240));
  EXPECT_GT(CountInk(shown), 300);
  EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), expected);

  // A host without Qt gets the same pixels as bytes.
  int argc = 1;
  char program[] = "host";
  char* argv[] = {program, nullptr};
  const host::HeadlessApplication headless(argc, argv, host::ApplicationKind::kWithGraphics);
  host::Container container;
  host::PlacedControl& placed =
      container.Place(host::CreateControl(u"Scrivet_Control_Demo.Scrivet"), u"Scrivet1");
  const auto late = host::LateBound(placed);
  late->Let(u"DrawX", std::int32_t{300});
  late->Let(u"DrawY", std::int32_t{1800});
  late->Let(u"Rotate", std::int32_t{150});
  late->Let(u"Caption", caption.toStdU16String());
  ExpectSamePixels(host::ShownPixels(placed.control()), expected);
  // At another scale the pixels are drawn afresh from the record a host asks the surface for.
  EXPECT_THROW(host::ShownPixels(placed.control(), 2), host::PlatformError);
  host::RecordDrawing(placed.control());
  late->Let(u"Caption", caption.toStdU16String());
  const host::RgbaPicture doubled = host::ShownPixels(placed.control(), 2);
  const QImage doubled_image(doubled.bytes.data(), doubled.width, doubled.height, doubled.stride,
                             QImage::Format_RGBA8888);
  const QImage rendered_doubled = Rendered(dir, caption, QStringLiteral("2"));
  ASSERT_EQ(doubled_image.size(), rendered_doubled.size());
  // The headless host's process configures its fonts itself: a few edge pixels differ.
  EXPECT_LT(scrivet_test::MeanDifference(doubled_image.convertToFormat(QImage::Format_RGB32),
                                         rendered_doubled),
            1.0);
  EXPECT_THROW(host::ShownPixels(placed.control(), 9), host::PlatformError);

  // The widget at the ratios a screen may have.
  EXPECT_TRUE(widget.image(1) == widget.image());
  for (const double ratio : {1.25, 1.5, 2.0, 3.0}) {
    SCOPED_TRACE(ratio);
    const QImage fine = widget.image(ratio);
    EXPECT_EQ(fine.size(), QSize(int(std::ceil(320 * ratio)), int(std::ceil(240 * ratio))));
    EXPECT_EQ(fine.devicePixelRatio(), ratio);
    const QImage reduced =
        fine.scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_RGB32);
    EXPECT_LT(scrivet_test::MeanDifference(reduced, expected), 2.5);
  }
  EXPECT_LT(scrivet_test::UniformInkBlockShare(widget.image(2)), 0.5);
  EXPECT_TRUE(widget.image(0).isNull());  // outside 0.25 to 8, with a warning
}

QString AccessibleName(QWidget& widget) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&widget);
  return accessible ? accessible->text(QAccessible::Name) : QStringLiteral("<none>");
}

TEST(ScrivetWidget, AccessibleNameIsTheTextTheCaptionShows) {
  struct Case {
    const char* caption;
    bool wrap;
    const char* reads;
  };
  const Case cases[] = {
      {"<w=7>Hello <i>widget", false, "Hello widget"},
      {"a\\<b<i>c", false, "a<bc"},                  // an escaped "<" is text
      {"a\\\\<i>b", false, "a\\b"},                  // an escaped backslash
      {"x<bogus>y", false, "xy"},                    // an unknown tag is still no text
      {"<x=4200>Hello world", true, "Hello world"},  // a wrapped line reads on
      {"", false, ""},
  };
  ScrivetWidget widget;
  widget.setObjectName(QStringLiteral("scrivet1"));
  // The unknown tag's report is answered here rather than by a box.
  QObject::connect(&widget, &ScrivetWidget::messageBoxRequested,
                   [](scrivet::MessageBoxRequest* request) { request->answer(1); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    widget.setWrapText(c.wrap);
    widget.setCaption(QString::fromUtf8(c.caption));
    EXPECT_EQ(AccessibleName(widget).toStdString(), c.reads);
  }
}

TEST(ScrivetWidget, AHostMayAnswerTheControlsMessageBoxItself) {
  ScrivetWidget widget;
  widget.setObjectName(QStringLiteral("scrivet1"));
  std::vector<std::string> asked;
  QObject::connect(
      &widget, &ScrivetWidget::messageBoxRequested, [&](scrivet::MessageBoxRequest* request) {
        asked.push_back(request->title().toStdString() + " " + std::to_string(request->buttons()) +
                        " " + request->text().toStdString() + " at " +
                        std::to_string(request->at()));
        request->answer(1);
      });
  widget.setProperty("borderStyle", 7);
  // A message the mark-up caused says where its tag stands, in characters (one for the emoji).
  widget.setCaption(QString::fromUtf8("\xF0\x9F\x98\x80<q>"));
  EXPECT_EQ(asked,
            (std::vector<std::string>{"Error 16 Error in scrivet1.BorderStyle. Aborting... at 0",
                                      "Error 16 Unknown Tag in scrivet1.Caption: <Q> at 2"}));
  EXPECT_EQ(widget.borderStyle(), ScrivetWidget::None);
}

TEST(ScrivetWidget, OtherwiseTheBoxIsModalOverTheWidgetsWindow) {
  QWidget window;
  auto* widget = new ScrivetWidget(&window);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QString text;
  QWidget* parent = nullptr;
  bool modal = false;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    answer.stop();
    text = box->text();
    parent = box->parentWidget();
    modal = box->isModal();
    box->button(QMessageBox::Ok)->click();
  });
  answer.start(10);
  widget->setCaption(QStringLiteral("<"));
  EXPECT_EQ(text, QStringLiteral("Missing '>' in Scrivet1.Caption"));
  EXPECT_EQ(parent, &window);
  EXPECT_TRUE(modal);
}

TEST(ScrivetWidget, WithoutARegisteredControlSaysWhyAndStaysInOnePiece) {
  QTemporaryDir dir;
  const QByteArray registry = qgetenv("SCRIVET_REGISTRY");
  qputenv("SCRIVET_REGISTRY", dir.filePath(QStringLiteral("empty.json")).toUtf8());
  ScrivetWidget widget;
  qputenv("SCRIVET_REGISTRY", registry);
  EXPECT_FALSE(widget.isCreated());
  EXPECT_TRUE(widget.creationError().contains(QStringLiteral("not registered")))
      << widget.creationError().toStdString();
  widget.setCaption(QStringLiteral("nothing to show it"));
  EXPECT_EQ(widget.caption(), QString());
  EXPECT_EQ(widget.backColor(), QColor(Qt::white));
  EXPECT_TRUE(widget.image().isNull());
  EXPECT_EQ(widget.size(), QSize(320, 240));
  EXPECT_GT(CountInk(widget.grab().toImage()), 0);  // the reason is drawn
}

}  // namespace
