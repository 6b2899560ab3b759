# cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DCONSUMER_DIR=... -DWORK_DIR=... -DCXX=...
#       [-DSANITIZE=ON] -P install_test.cmake
# Installs the build into a fresh prefix and moves the prefix elsewhere, as a copied install
# would be; then builds and runs, against the moved prefix, a separate CMake project that sets no
# C++ standard of its own, and the consumer in docs/installing.md with plain pkg-config and the
# compiler.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(installed ${WORK_DIR}/installed)
set(prefix ${WORK_DIR}/moved)

include(${CMAKE_CURRENT_LIST_DIR}/run_step.cmake)

run("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${installed})
file(RENAME ${installed} ${prefix})
require_installed(${prefix} bin/scrivet-render bin/scrivet-register bin/showlet
  lib/scrivet/libscrivet.so lib/libscrivetplatform.so lib/libscrivetcore.so
  include/scrivet/host/component.h
  share/scrivet/showlet.form lib/cmake/Scrivet/ScrivetConfig.cmake lib/pkgconfig/scrivet.pc)

set(ENV{SCRIVET_REGISTRY} ${WORK_DIR}/registry.json)
set(ENV{QT_QPA_PLATFORM} offscreen)
# A platform built with the sanitizers needs a host built with them.
set(sanitize_flags)
if(SANITIZE)
  set(sanitize_flags -fsanitize=address,undefined)
endif()

# The CMake consumer registers the installed control library and hosts the control.
run("configuring the consumer" ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/build
    -G Ninja -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX}
    "-DCMAKE_CXX_FLAGS=${sanitize_flags}" "-DCMAKE_EXE_LINKER_FLAGS=${sanitize_flags}")
run("building the consumer" ${CMAKE_COMMAND} --build ${WORK_DIR}/build)
run("running the consumer" ${WORK_DIR}/build/consumer)
if(NOT out STREQUAL "Width=4800 Height=3600 DrawX=300 Caption=<w=7>Hosted\n")
  message(FATAL_ERROR "the consumer printed: ${out}")
endif()

# The documented consumer, compiled with the flags pkg-config gives and nothing else of ours.
file(READ ${SOURCE_DIR}/docs/installing.md readme)
foreach(mark "## Building a host against it" "```cpp\n" "\n```")
  string(FIND "${readme}" "${mark}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "docs/installing.md has no C++ consumer under \"Building a host against it\"")
  endif()
  if(mark STREQUAL "\n```")
    math(EXPR length "${at} - 7")
    string(SUBSTRING "${readme}" 7 ${length} hello_source)
  else()
    string(SUBSTRING "${readme}" ${at} -1 readme)
  endif()
endforeach()
file(WRITE ${WORK_DIR}/hello.cpp "${hello_source}\n")
set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
run("pkg-config" pkg-config --cflags --libs scrivet)
separate_arguments(pkg_flags UNIX_COMMAND "${out}")
run("pkg-config" pkg-config --variable=libdir scrivet)
string(STRIP "${out}" libdir)
run("compiling the documented consumer" ${CXX} ${sanitize_flags} hello.cpp ${pkg_flags}
    -Wl,-rpath,${libdir} -o hello)
run("running the documented consumer" ${WORK_DIR}/hello)
# A PNG of the control's default size, 320 x 240 pixels.
file(READ ${WORK_DIR}/hello.png header LIMIT 24 HEX)
if(NOT header STREQUAL "89504e470d0a1a0a0000000d4948445200000140000000f0")
  message(FATAL_ERROR "the documented consumer wrote no 320 x 240 PNG (header ${header})")
endif()

# The moved prefix's programs still find their libraries and data from their own folder.
run("the installed scrivet-render" ${prefix}/bin/scrivet-render --set DrawX=15 --get DrawX)
if(NOT out STREQUAL "DrawX=15\n")
  message(FATAL_ERROR "the installed scrivet-render printed: ${out}")
endif()
# showlet runs until it is closed; one that cannot read its form reports a run-time error on
# standard error before its message box waits for an answer.
execute_process(COMMAND ${prefix}/bin/showlet TIMEOUT 5 RESULT_VARIABLE status
  OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status MATCHES "timeout" OR err MATCHES "Run-time error")
  message(FATAL_ERROR "the installed showlet ended (${status}):\n${out}\n${err}")
endif()
message(STATUS "installed, moved, found and hosted from ${prefix}")
