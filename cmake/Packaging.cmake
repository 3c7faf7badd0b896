# The Debian package of everything dos_program installs: `cpack -G DEB` in the build
# directory. The version is the project's; the dependencies are the shared libraries the
# programs link, as dpkg-shlibdeps names them, and the font the rendered labels use.

set(DOS_PACKAGE_MAINTAINER "DOS utilities maintainers <maintainers@example.org>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dos-utilities)
set(CPACK_PACKAGE_CONTACT "${DOS_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "three DOS-era utilities rebuilt for Linux")
set(CPACK_PACKAGE_DESCRIPTION [[
tarvin surveys a diskette (a disk image, a floppy drive or a directory)
in a full-screen menu and prints a one-inch label for it on a
dot-matrix printer; tarvin-render draws such printer output as PDF or
PNG for any other printer.

kwendar compresses a file with a 12-bit dictionary coder into its own
format, keeping the file's date, and restores it.

tovrik expands a command template for every line of a list file and
runs each command, or writes the commands out as a batch file.]])
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# tarvin-render and tarvin's PDF and PNG printers draw the text in this face.
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-dejavu-core)
set(CPACK_STRIP_FILES ON)
# Debian keeps its manual pages compressed.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/CompressManualPages.cmake)

include(CPack)
