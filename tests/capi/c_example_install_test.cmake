# cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -DCC=... -DPYTHON=... [-DSANITIZE=ON]
#       [-DPRELOAD=...] [-DLSAN_SUPPRESSIONS=...] -P c_example_install_test.cmake
# Installs the build into a fresh prefix and moves the prefix elsewhere; then compiles the C
# example with the compiler and the flags pkg-config gives for scrivet-c alone, runs it, and
# runs the installed Python package from the moved prefix, with the control registered from it.
include(${CMAKE_CURRENT_LIST_DIR}/../component/run_step.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(installed ${WORK_DIR}/installed)
set(prefix ${WORK_DIR}/moved)

run("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${installed})
file(RENAME ${installed} ${prefix})
require_installed(${prefix} include/scrivet/scrivet.h lib/libscrivet-c.so lib/pkgconfig/scrivet-c.pc
  lib/python3/dist-packages/scrivet/__init__.py lib/python3/dist-packages/scrivet/_library.py
  lib/python3/dist-packages/scrivet/py.typed)

set(ENV{SCRIVET_REGISTRY} ${WORK_DIR}/registry.json)
set(ENV{QT_QPA_PLATFORM} offscreen)
set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
run("registering the installed control" ${prefix}/bin/scrivet-register
    ${prefix}/lib/scrivet/libscrivet.so)

run("pkg-config" pkg-config --cflags --libs scrivet-c)
if(out MATCHES "c\\+\\+|-std=")
  message(FATAL_ERROR "pkg-config gives C++ flags for scrivet-c: ${out}")
endif()
separate_arguments(pkg_flags UNIX_COMMAND "${out}")
run("pkg-config" pkg-config --variable=libdir scrivet-c)
string(STRIP "${out}" libdir)
# A platform built with the sanitizers needs a program built with them.
set(sanitize_flags)
if(SANITIZE)
  set(sanitize_flags -fsanitize=address,undefined)
endif()
run("compiling the C example" ${CC} -std=c11 -Wall -Wextra -pedantic -Werror ${sanitize_flags}
    ${SOURCE_DIR}/examples/c/hello.c ${pkg_flags} -Wl,-rpath,${libdir} -o hello)
set(ENV{LSAN_OPTIONS} suppressions=${LSAN_SUPPRESSIONS})
run("running the C example" ${WORK_DIR}/hello)
file(READ ${WORK_DIR}/hello.png header LIMIT 24 HEX)
if(NOT header STREQUAL "89504e470d0a1a0a0000000d4948445200000140000000f0")
  message(FATAL_ERROR "the C example wrote no 320 x 240 PNG (header ${header})")
endif()

# The installed package finds the installed library from its own folder.
set(ENV{PYTHONPATH} ${prefix}/lib/python3/dist-packages)
set(ENV{PYTHONDONTWRITEBYTECODE} 1)
if(PRELOAD)
  set(ENV{LD_PRELOAD} ${PRELOAD})
  set(ENV{ASAN_OPTIONS} detect_leaks=0)
endif()
run("the installed Python package" ${PYTHON} -c [[
import sys, scrivet
png = scrivet.render("<w=7>Hello <i>world")
with open("/proc/self/maps") as maps:
    library = [line.split()[-1] for line in maps if "libscrivet-c.so" in line][0]
print(scrivet.__file__, library, png == open("hello.png", "rb").read())
]])
if(NOT out MATCHES "^${prefix}/lib/python3/dist-packages/scrivet/__init__.py ${prefix}/lib/libscrivet-c.so.[0-9.]+ True\n$")
  message(FATAL_ERROR "the installed package is not the prefix's, or drew another picture: ${out}")
endif()
message(STATUS "the C example and the Python package ran from ${prefix}")
