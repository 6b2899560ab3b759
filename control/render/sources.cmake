# The renderer's pure parts: finding tags and escapes, cutting a tag's value, text conversion.
# Text in, values out: a target of their own with no platform and no Qt, tested as tables.
add_library(scrivet_render_pure STATIC
  ${CMAKE_CURRENT_LIST_DIR}/caption_scan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tag_values.cpp
  ${CMAKE_CURRENT_LIST_DIR}/utf8.cpp)
target_include_directories(scrivet_render_pure PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(scrivet_control PUBLIC scrivet_render_pure)

# The caption renderer on the platform: the render pass, the tag interpreter and the
# word-wrapping printer.
target_sources(scrivet_control PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/render_pass.cpp
  ${CMAKE_CURRENT_LIST_DIR}/apply_tag.cpp
  ${CMAKE_CURRENT_LIST_DIR}/print_wrapped.cpp)
