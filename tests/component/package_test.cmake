# cmake -DBUILD_DIR=... -DWORK_DIR=... -DVERSION=... [-DPACKAGED_PARTS=FILE;...] -P package_test.cmake
# Makes the Debian package from the build with cpack, checks its name, its dependencies and what
# it holds, unpacks it into a temporary root and runs the programs from there.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(root ${WORK_DIR}/root)

include(${CMAKE_CURRENT_LIST_DIR}/run_step.cmake)

run("cpack" cpack -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR})
run("dpkg" dpkg --print-architecture)
string(STRIP "${out}" architecture)
set(package ${WORK_DIR}/scrivet_${VERSION}_${architecture}.deb)
if(NOT EXISTS ${package})
  file(GLOB made ${WORK_DIR}/*.deb)
  message(FATAL_ERROR "cpack made no ${package}, but: ${made}")
endif()

# dpkg-shlibdeps found the libraries the programs and the platform link.
run("reading the dependencies" dpkg-deb -f ${package} Depends)
foreach(dependency libqt6core6 libqt6gui6 libelf1 libstdc\\+\\+6 fonts-liberation)
  if(NOT out MATCHES "(^|, )${dependency}( |,|$)")
    message(FATAL_ERROR "the package does not depend on ${dependency}: ${out}")
  endif()
endforeach()

run("unpacking" dpkg-deb -x ${package} ${root})
foreach(file usr/bin/scrivet-render usr/bin/scrivet-register usr/bin/showlet
    usr/lib/libscrivetplatform.so.1 usr/lib/libscrivetcore.so.1 usr/lib/scrivet/libscrivet.so
    usr/lib/scrivet/libscrivetsvg.so usr/lib/scrivet/libscrivetpdf.so
    usr/include/scrivet/host/component.h usr/share/scrivet/showlet.form
    usr/lib/cmake/Scrivet/ScrivetConfig.cmake usr/lib/pkgconfig/scrivet.pc
    usr/share/doc/scrivet/README.md usr/share/doc/scrivet/CHANGELOG.md
    usr/share/doc/scrivet/LICENSE ${PACKAGED_PARTS})
  if(NOT EXISTS ${root}/${file})
    message(FATAL_ERROR "the package lacks /${file}")
  endif()
endforeach()

# The package's maintainer scripts, run on the temporary root as dpkg runs them on one
# (DPKG_ROOT), register the control in the root's system registry, where the unpacked
# scrivet-render finds it; removal takes it out again. The programs find the platform from their
# own folder, not from the machine's /usr.
run("unpacking the maintainer scripts" dpkg-deb -e ${package} ${WORK_DIR}/control)
unset(ENV{SCRIVET_REGISTRY})
set(ENV{XDG_CONFIG_HOME} ${WORK_DIR}/user-config)
set(ENV{XDG_CONFIG_DIRS} ${root}/etc/xdg)
set(ENV{QT_QPA_PLATFORM} offscreen)
set(render ${root}/usr/bin/scrivet-render --set "Caption=<w=7>Packaged" --get Caption
    --out ${WORK_DIR}/packaged.png)
run("postinst configure" env DPKG_ROOT=${root} XDG_CONFIG_DIRS=/nonexistent
    SCRIVET_REGISTRY=${WORK_DIR}/elsewhere.json sh ${WORK_DIR}/control/postinst configure)
run("the packaged scrivet-render" ${render})
if(NOT out STREQUAL "Caption=<w=7>Packaged\n")
  message(FATAL_ERROR "the packaged scrivet-render printed: ${out}")
endif()
file(READ ${WORK_DIR}/packaged.png header LIMIT 8 HEX)
if(NOT header STREQUAL "89504e470d0a1a0a")
  message(FATAL_ERROR "the packaged scrivet-render wrote no PNG")
endif()
if(EXISTS ${WORK_DIR}/user-config/scrivet/registry.json OR EXISTS ${WORK_DIR}/elsewhere.json)
  message(FATAL_ERROR "postinst wrote a registry other than the system's")
endif()

# prerm takes the entry out with the library there to ask, and by its identifier when the
# library is gone or damaged: no entry is left behind naming a library that is not there.
function(expect_unregistered after)
  execute_process(COMMAND ${render} RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT status EQUAL 1 OR NOT err MATCHES "Scrivet_Control_Demo.Scrivet is not registered")
    message(FATAL_ERROR "after ${after}, scrivet-render ran or failed otherwise (${status}): ${err}")
  endif()
endfunction()
run("prerm remove" env DPKG_ROOT=${root} sh ${WORK_DIR}/control/prerm remove)
expect_unregistered("prerm")
run("postinst configure" env DPKG_ROOT=${root} sh ${WORK_DIR}/control/postinst configure)
file(WRITE ${root}/usr/lib/scrivet/libscrivet.so "damaged")
run("prerm remove" env DPKG_ROOT=${root} sh ${WORK_DIR}/control/prerm remove)
expect_unregistered("prerm with the library damaged")
message(STATUS "packaged ${package}, unpacked and ran from ${root}")
