# The "widgets" component of the Scrivet package: Scrivet::widgets, the control as a Qt widget,
# which needs Qt Widgets.
find_package(Qt6 6.4 QUIET COMPONENTS Widgets)
if(NOT Qt6Widgets_FOUND)
  set(Scrivet_widgets_FOUND FALSE)
  set(Scrivet_NOT_FOUND_MESSAGE "Scrivet's widgets component needs Qt 6 Widgets")
  return()
endif()
include("${CMAKE_CURRENT_LIST_DIR}/ScrivetWidgetsTargets.cmake")
