/*
 * Makes a control's view; a given parent widget deletes it.
 */
#include "host/qt_embedding.h"

#include "window/control_view.h"

namespace host {

QWidget* CreateControlView(PlacedControl& placed, QWidget* parent) {
  return new ControlView(placed, parent);
}

}  // namespace host
