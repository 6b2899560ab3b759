# cmake -DLIBRARY=... -DHEADERS="DIR;DIR" [-DSHARED="DIR"] -P exported_symbols.cmake
# The platform library exports what its boundary headers declare and nothing else: every
# exported name is the platform's (host::NAME with NAME declared in a header): no internals, no
# instances of the standard library's or Qt's templates. The internal headers under SHARED that
# mark a name SCRIVET_PLATFORM_EXPORT declare too: the core library shares those names with the
# window library.
execute_process(COMMAND nm -DC --defined-only ${LIBRARY}
  RESULT_VARIABLE status OUTPUT_VARIABLE symbols ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm ${LIBRARY} failed: ${err}")
endif()

set(declared "")
foreach(dir IN LISTS HEADERS)
  file(GLOB headers ${dir}/host/*.h)
  foreach(header IN LISTS headers)
    file(READ ${header} text)
    string(APPEND declared "${text}")
  endforeach()
endforeach()
if(SHARED)
  file(GLOB_RECURSE internal_headers ${SHARED}/*.h)
  foreach(header IN LISTS internal_headers)
    file(READ ${header} text)
    if(text MATCHES "SCRIVET_PLATFORM_EXPORT")
      string(APPEND declared "${text}")
    endif()
  endforeach()
endif()

string(REPLACE "\n" ";" lines "${symbols}")
set(strays "")
set(count 0)
foreach(line IN LISTS lines)
  if(line STREQUAL "")
    continue()
  endif()
  math(EXPR count "${count} + 1")
  # "ADDRESS TYPE NAME": the name without its kind (vtable, typeinfo) and parameters.
  string(REGEX REPLACE "^[0-9a-f]* . " "" name "${line}")
  string(REGEX REPLACE "^(vtable|typeinfo|typeinfo name|VTT|guard variable) for " "" name "${name}")
  if(name MATCHES "^(_edata|_end|__bss_start|_init|_fini)$")
    continue()
  endif()
  # The boundary has no namespaces inside host::; host::gdi:: and the like are internals.
  # CMAKE_MATCH_1 is the last MATCHES' own, so the one that captures comes last.
  if(NOT name MATCHES "^host::[a-z_]+::" AND name MATCHES "^host::([A-Za-z_][A-Za-z0-9_]*)")
    string(REGEX MATCH "[^A-Za-z0-9_]${CMAKE_MATCH_1}[^A-Za-z0-9_]" found "${declared}")
    if(found)
      continue()
    endif()
  endif()
  string(APPEND strays "  ${name}\n")
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${LIBRARY} exports nothing")
endif()
if(NOT strays STREQUAL "")
  message(FATAL_ERROR "${LIBRARY} exports what no boundary header declares:\n${strays}")
endif()
message(STATUS "${count} exported symbols, all declared by the boundary headers")
