// For hosts written with Qt Widgets: a placed control shown inside the host's own widgets, its
// shown picture as an image, and its message boxes over the host's window. The platform then
// lives in the host's QApplication and makes no application of its own.
#pragma once

#include <QImage>

#include <optional>
#include <string>
#include <string_view>

#include "host/export.h"

class QWidget;

namespace host {

class PlacedControl;
class UserControl;

// A child of `parent` (which owns it) that shows the control at the extender's position and
// size, follows every change of the control's surface and turns the mouse events over it into
// the control's surface events (MouseDown, MouseUp, Click, DblClick, MouseMove). The placed
// control must outlive it.
SCRIVET_PLATFORM_EXPORT QWidget* CreateControlView(PlacedControl& placed, QWidget* parent);

// The control's surface composed as a window at the device pixel ratio shows it (the picture,
// the drawing over it and the border): at 1 the control's 320 x 240 pixels; at another ratio
// that many times as many on each side, with the image's device pixel ratio set, drawn afresh
// from the surface's record as a view draws it (the surface must record: a view of it, or
// RecordDrawing before it paints). Raises PlatformError for a ratio outside kMinScale to
// kMaxScale.
SCRIVET_PLATFORM_EXPORT QImage ShownImage(const UserControl& control, double ratio = 1);

// A modal message box over `parent`'s window (the active window when null) with the buttons
// and icon the classic value asks for (16 is OK with the critical-stop icon); returns the
// classic value of the button pressed.
SCRIVET_PLATFORM_EXPORT int ShowMessageBox(QWidget* parent, std::u16string_view prompt, int buttons,
                                           std::u16string_view title);

// Why a window could not be shown on the X display that Qt's xcb plug-in would open (DISPLAY,
// unless QT_QPA_PLATFORM names another plug-in): nothing accepts a connection there, or the
// server does not answer within two seconds. Nothing when it answers, or when no X display is
// wanted. For a host to ask before it makes its QApplication, which would otherwise abort the
// program or wait for ever; FormApplication asks it itself.
SCRIVET_PLATFORM_EXPORT std::optional<std::string> UnreachableDisplay();

}  // namespace host
