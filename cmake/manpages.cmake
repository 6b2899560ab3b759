# The programs' manual pages, each made by pandoc from its one Markdown page in docs/man/ (the
# pages stay readable as they are) and installed in section 1.
find_program(SCRIVET_PANDOC pandoc)
if(SCRIVET_PANDOC)
  set(scrivet_manpages_default ON)
else()
  set(scrivet_manpages_default OFF)
endif()
option(SCRIVET_BUILD_MANPAGES "Make and install the manual pages (needs pandoc)"
  ${scrivet_manpages_default})
if(NOT SCRIVET_BUILD_MANPAGES)
  return()
endif()
if(NOT SCRIVET_PANDOC)
  message(FATAL_ERROR "SCRIVET_BUILD_MANPAGES needs pandoc, which is not installed")
endif()

set(scrivet_manpages)
foreach(program scrivet-render scrivet-register showlet)
  set(source ${PROJECT_SOURCE_DIR}/docs/man/${program}.1.md)
  set(page ${CMAKE_BINARY_DIR}/man/${program}.1)
  add_custom_command(OUTPUT ${page}
    COMMAND ${SCRIVET_PANDOC} --standalone --to man
            --variable "footer=Scrivet ${PROJECT_VERSION}" --output ${page} ${source}
    DEPENDS ${source}
    COMMENT "Making the manual page ${program}(1)"
    VERBATIM)
  list(APPEND scrivet_manpages ${page})
endforeach()
add_custom_target(scrivet_manpages ALL DEPENDS ${scrivet_manpages})
install(FILES ${scrivet_manpages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
