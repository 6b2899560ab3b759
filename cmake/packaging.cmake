# The Debian package, made by cpack -G DEB (scripts/package.sh): scrivet_VERSION_ARCH.deb with
# everything cmake --install puts in /usr and its dependencies found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME scrivet)
set(CPACK_PACKAGE_VENDOR "Scrivet")
set(CPACK_PACKAGE_CONTACT "Scrivet developers <scrivet@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "embeddable control that paints captions written in a tiny mark-up")
set(CPACK_PACKAGE_DESCRIPTION "The platform library that hosts the Scrivet control, the control \
library, the headless host scrivet-render, \
scrivet-register, the demo showlet, and the headers, CMake and pkg-config files for hosts.")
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

# The platform is a shared library in /usr/lib: the loader's cache learns of it.
list(APPEND CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/triggers)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
