# The caption renderer: the render pass, the tag interpreter, the word-wrapping printer and
# their pure parts.
target_sources(scrivet_control PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/render_pass.cpp
  ${CMAKE_CURRENT_LIST_DIR}/apply_tag.cpp
  ${CMAKE_CURRENT_LIST_DIR}/print_wrapped.cpp
  ${CMAKE_CURRENT_LIST_DIR}/caption_scan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tag_values.cpp
  ${CMAKE_CURRENT_LIST_DIR}/utf8.cpp)
