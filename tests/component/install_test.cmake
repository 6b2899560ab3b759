# cmake -DBUILD_DIR=... -DCONSUMER_DIR=... -DWORK_DIR=... [-DSANITIZE=ON] -P install_test.cmake
# Installs the build into a fresh prefix, then builds and runs a separate project that finds the
# installed package and hosts the control from it, with a registry of its own.
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

run("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
foreach(file bin/scrivet-render bin/scrivet-register bin/showlet lib/libscrivet.so
    lib/libscrivetplatform.so include/host/component.h lib/cmake/Scrivet/ScrivetConfig.cmake)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "the install lacks ${file}")
  endif()
endforeach()

set(ENV{SCRIVET_REGISTRY} ${WORK_DIR}/registry.json)
set(ENV{QT_QPA_PLATFORM} offscreen)
# A platform built with the sanitizers needs a host built with them.
set(sanitize_flags)
if(SANITIZE)
  set(sanitize_flags -DCMAKE_CXX_FLAGS=-fsanitize=address,undefined
      -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined)
endif()
run("configuring the consumer" ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/build
    -G Ninja -DCMAKE_PREFIX_PATH=${prefix} ${sanitize_flags})
run("building the consumer" ${CMAKE_COMMAND} --build ${WORK_DIR}/build)
run("running the consumer" ${WORK_DIR}/build/consumer)
if(NOT out STREQUAL "Width=4800 Height=3600 DrawX=300 Caption=<w=7>Hosted\n")
  message(FATAL_ERROR "the consumer printed: ${out}")
endif()
# The installed headless host finds the control the consumer registered.
run("the installed scrivet-render" ${prefix}/bin/scrivet-render --set DrawX=15 --get DrawX)
if(NOT out STREQUAL "DrawX=15\n")
  message(FATAL_ERROR "the installed scrivet-render printed: ${out}")
endif()
message(STATUS "installed, found and hosted from ${prefix}")
