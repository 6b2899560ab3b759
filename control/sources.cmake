# The control class: properties, events and size, the member frame, picture, the table of
# properties and persistence.
target_sources(scrivet_control PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/scrivet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/member_frame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/events.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/property_values.cpp
  ${CMAKE_CURRENT_LIST_DIR}/property_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/persistence.cpp)
