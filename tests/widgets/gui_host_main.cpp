// A Qt host with a QGuiApplication and no widgets: the platform draws in it, and refuses with a
// clear error what needs widgets (a window) instead of aborting.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include "host/application.h"
#include "host/component.h"
#include "host/container.h"
#include "host/errors.h"
#include "host/form_runtime.h"
#include "host/registry.h"
#include "host/snapshot.h"

namespace {

// Draws first and asks for windows last, showing that one host application serves the first and is
// refused for the second.
TEST(GuiHost, ThePlatformDrawsInTheHostsApplicationAndRefusesWindows) {
  QCoreApplication* const host_application = QCoreApplication::instance();
  int argc = 1;
  char program[] = "host";
  char* argv[] = {program, nullptr};
  // An application already exists, so this must adopt it: the instance checked next is still the
  // host's.
  const host::HeadlessApplication headless(argc, argv, host::ApplicationKind::kWithGraphics);
  EXPECT_EQ(QCoreApplication::instance(), host_application);

  // Registration has to come before CreateControl, which looks the control up by name.
  host::RegisterLibrary(SCRIVET_LIBRARY);
  host::Container container;
  host::PlacedControl& placed =
      container.Place(host::CreateControl(u"Scrivet_Control_Demo.Scrivet"), u"Scrivet1");
  host::LateBound(placed)->Let(u"Caption", std::u16string(u"<w=7>Drawn"));
  const host::RgbaPicture pixels = host::ShownPixels(placed.control());
  EXPECT_EQ(pixels.width, 320);
  int ink = 0;
  // Pixels are four bytes, red first; a red value under 128 counts as ink, so black text on white
  // counts and the background does not.
  for (std::size_t i = 0; i + 3 < pixels.bytes.size(); i += 4) ink += pixels.bytes[i] < 128;
  EXPECT_GT(ink, 20);

  try {
    host::FormApplication forms(argc, argv);
    // Reached only if the constructor did not throw.
    ADD_FAILURE() << "windows were made without a QApplication";
  } catch (const host::PlatformError& error) {
    EXPECT_STREQ(error.what(),
                 "Windows need a QApplication, and the program has made a QGuiApplication");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir registry_dir;
  // Set before any test registers the library, so the entry goes into a temporary folder that
  // lasts until main returns.
  qputenv("SCRIVET_REGISTRY", registry_dir.filePath(QStringLiteral("registry.json")).toUtf8());
  // It must not be a QApplication, or the refusal tested above would not occur.
  QGuiApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
