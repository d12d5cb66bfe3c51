# The Debian package, made by `cpack` in a configured build tree (scripts/package.sh): what
# `cmake --install` puts under /usr, with the library dependencies found by dpkg-shlibdeps and
# those it cannot see listed here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME veskor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "VESKOR developers")
set(CPACK_PACKAGE_CONTACT "VESKOR developers <dev@veskor.invalid>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "VESKOR developers <dev@veskor.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn HTML files into plain text")
# One line of the extended description per element, as dpkg shows them.
set(CPACK_PACKAGE_DESCRIPTION
    "VESKOR turns HTML files into plain text. In the desktop program you open a"
    "source file, see it unchanged in a viewer, convert it, and edit, search,"
    "bookmark, print and save the result in an editor below. veskor-convert is a"
    "command-line front end to the same conversion engine, for scripts, batches"
    "across machines and pipelines.")
list(JOIN CPACK_PACKAGE_DESCRIPTION "\n" CPACK_PACKAGE_DESCRIPTION)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so dpkg-shlibdeps cannot see them: the platform plugins, the SQLite driver
# under Qt Help, the fixed font of the text panes, the faces for what it lacks, and the help
# viewer.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, libqt6sql6-sqlite, fonts-liberation, fonts-unifont, fonts-lohit-deva, assistant-qt6")
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
