# cmake -DBUILD_DIR=... -DEXAMPLE_DIR=... -DWORK_DIR=... -DPLUGIN_DIR=... [-DSANITIZE=ON]
#       -P example_install_test.cmake
# Installs the build into a fresh prefix, builds the Qt example against the installed package
# with find_package(Scrivet COMPONENTS widgets), registers the installed control in a registry of
# its own and runs the example, which saves its window's picture; the installed Designer plug-in
# finds its libraries in the prefix.
include(${CMAKE_CURRENT_LIST_DIR}/../component/run_step.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

run("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
require_installed(${prefix} lib/libscrivetwidgets.so include/scrivet/widgets/scrivet_widget.h
  lib/cmake/Scrivet/Scrivet-widgets.cmake lib/cmake/Scrivet/ScrivetWidgetsTargets.cmake
  ${PLUGIN_DIR}/libscrivetdesigner.so)

# Designer loads the plug-in from Qt's folder: it finds the widget and the platform in the prefix.
run("resolving the plug-in's libraries" ldd ${prefix}/${PLUGIN_DIR}/libscrivetdesigner.so)
foreach(library libscrivetwidgets.so.1 libscrivetplatform.so.1 libscrivetcore.so.1)
  string(FIND "${out}" "${library} => ${prefix}/" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "the installed plug-in does not find ${library} in ${prefix}:\n${out}")
  endif()
endforeach()

set(ENV{SCRIVET_REGISTRY} ${WORK_DIR}/registry.json)
set(ENV{QT_QPA_PLATFORM} offscreen)
set(sanitize_flags)
if(SANITIZE)
  set(sanitize_flags -DCMAKE_CXX_FLAGS=-fsanitize=address,undefined
    -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined)
endif()
run("registering the installed control" ${prefix}/bin/scrivet-register
    ${prefix}/lib/scrivet/libscrivet.so)
run("configuring the example" ${CMAKE_COMMAND} -S ${EXAMPLE_DIR} -B ${WORK_DIR}/build -G Ninja
    -DCMAKE_PREFIX_PATH=${prefix} ${sanitize_flags})
run("building the example" ${CMAKE_COMMAND} --build ${WORK_DIR}/build)
run("running the example" ${WORK_DIR}/build/scrivet-qt-widget --grab ${WORK_DIR}/grab.png)
file(SIZE ${WORK_DIR}/grab.png grab_size)
if(grab_size LESS 1000)
  message(FATAL_ERROR "the example saved ${grab_size} bytes as its window's picture")
endif()
message(STATUS "the example built against ${prefix} and saved its window")
