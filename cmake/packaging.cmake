# The Debian package, made by cpack -G DEB (scripts/package.sh): scrivet_VERSION_ARCH.deb with
# everything cmake --install puts in /usr, its dependencies found by dpkg-shlibdeps, and
# maintainer scripts that register the control in the system registry and unregister it.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME scrivet)
set(CPACK_PACKAGE_VENDOR "Scrivet")
set(CPACK_PACKAGE_CONTACT "Scrivet developers <scrivet@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "embeddable control that paints captions written in a tiny mark-up")
set(CPACK_PACKAGE_DESCRIPTION "The platform library that hosts the Scrivet control, the control \
library (registered for every user of the machine), the headless host scrivet-render, \
scrivet-register, the demo showlet, the control as a Qt widget with its Qt Designer plug-in, and \
the headers, CMake and pkg-config files for hosts.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Packages built against the platform depend on this version or a later one of the same SONAME.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# What dpkg-shlibdeps cannot see: the fonts the control's faces resolve to, and the image
# formats beyond Qt's own.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, fontconfig")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-image-formats-plugins")

# The maintainer scripts name the installed files under $DPKG_ROOT, the root dpkg installs into
# (empty for the machine's own).
set(SCRIVET_DEB_REGISTER ${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/scrivet-register)
set(SCRIVET_DEB_CONTROL ${CPACK_PACKAGING_INSTALL_PREFIX}/${SCRIVET_INSTALL_MODULEDIR}/libscrivet.so)
foreach(script postinst prerm)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/${script}.in
    ${CMAKE_BINARY_DIR}/debian/${script} @ONLY)
  list(APPEND CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/debian/${script})
endforeach()
# The platform is a shared library in /usr/lib: the loader's cache learns of it.
list(APPEND CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/triggers)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
