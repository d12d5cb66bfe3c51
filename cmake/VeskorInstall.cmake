# What `cmake --install` puts where (GNUInstallDirs, any prefix, DESTDIR honoured), and the files
# made for it at build time: the manual pages and the gzipped changelog.

# The program finds its data as ../share/veskor from its own directory, installed or not.
file(RELATIVE_PATH veskor_data_from_bin ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/veskor)
if(NOT veskor_data_from_bin STREQUAL "../share/veskor")
  message(FATAL_ERROR "veskor finds its data in ../share/veskor beside its bin directory; "
                      "CMAKE_INSTALL_BINDIR and CMAKE_INSTALL_DATADIR give ${veskor_data_from_bin}")
endif()

# The top entry of the changelog dates the release: the manual pages and the metainfo carry its
# date, and it must be the entry of this version.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog veskor_changelog_top LIMIT_COUNT 1)
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog veskor_changelog_sign REGEX "^ -- ")
list(GET veskor_changelog_sign 0 veskor_changelog_sign)
if(NOT veskor_changelog_top MATCHES "^veskor \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog: the top entry is not for version ${PROJECT_VERSION} "
                      "(the version of project() in CMakeLists.txt); add an entry for it")
endif()
string(REGEX REPLACE "^.*>  (.*)$" "\\1" veskor_changelog_date "${veskor_changelog_sign}")
execute_process(COMMAND date -u -d "${veskor_changelog_date}" +%s
                OUTPUT_VARIABLE VESKOR_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND date -u -d @${VESKOR_SOURCE_DATE_EPOCH} +%F
                OUTPUT_VARIABLE VESKOR_RELEASE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND env LC_ALL=C date -u -d @${VESKOR_SOURCE_DATE_EPOCH} "+%B %Y"
                OUTPUT_VARIABLE VESKOR_RELEASE_MONTH OUTPUT_STRIP_TRAILING_WHITESPACE)

set(veskor_share ${CMAKE_BINARY_DIR}/share)
set(veskor_man_dir ${veskor_share}/man/man1)
file(MAKE_DIRECTORY ${veskor_man_dir} ${veskor_share}/doc/veskor)

# The data the program reads at run time is made in the build tree's share/veskor, where the
# build's bin/ finds it as the installed program finds its own; it is installed as it stands.
# The help collection (resources/help) is made there.
file(MAKE_DIRECTORY ${veskor_share}/veskor)

configure_file(${PROJECT_SOURCE_DIR}/packaging/veskor.1.in ${veskor_man_dir}/veskor.1 @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/${VESKOR_DESKTOP_ID}.metainfo.xml.in
               ${veskor_share}/metainfo/${VESKOR_DESKTOP_ID}.metainfo.xml @ONLY)

# veskor-convert(1) is made from the program's own --help, so that new options appear in it.
find_program(VESKOR_HELP2MAN help2man REQUIRED)
add_custom_command(
  OUTPUT ${veskor_man_dir}/veskor-convert.1
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${VESKOR_SOURCE_DATE_EPOCH}
          ASAN_OPTIONS=detect_leaks=0
          ${VESKOR_HELP2MAN} --no-info --section=1 "--name=turn HTML files into plain text"
          --include=${PROJECT_SOURCE_DIR}/packaging/veskor-convert.h2m
          --output=${veskor_man_dir}/veskor-convert.1 $<TARGET_FILE:veskor-convert>
  DEPENDS veskor-convert ${PROJECT_SOURCE_DIR}/packaging/veskor-convert.h2m
  COMMENT "Making the manual page veskor-convert(1) with help2man"
  VERBATIM)

# Debian wants manual pages and the changelog gzipped, without a time stamp in the header.
set(veskor_gzipped)
foreach(page veskor-convert.1 veskor.1)
  add_custom_command(
    OUTPUT ${veskor_man_dir}/${page}.gz
    COMMAND gzip -9nkf ${veskor_man_dir}/${page}
    DEPENDS ${veskor_man_dir}/${page}
    VERBATIM)
  list(APPEND veskor_gzipped ${veskor_man_dir}/${page}.gz)
endforeach()
add_custom_command(
  OUTPUT ${veskor_share}/doc/veskor/changelog.gz
  COMMAND sh -c "gzip -9n < \"$0\" > \"$1\"" ${PROJECT_SOURCE_DIR}/packaging/changelog
          ${veskor_share}/doc/veskor/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
  VERBATIM)
list(APPEND veskor_gzipped ${veskor_share}/doc/veskor/changelog.gz)
add_custom_target(veskor_install_files ALL DEPENDS ${veskor_gzipped})

# The package's copyright file in Debian's machine-readable form, around the LICENSE text.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE veskor_license_lines)
set(veskor_copyright
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: veskor\n\nFiles: *\nCopyright: 2026 VESKOR developers\nLicense: MIT\n")
list(REMOVE_AT veskor_license_lines 0)
foreach(line IN LISTS veskor_license_lines)
  if(line STREQUAL "")
    string(APPEND veskor_copyright " .\n")
  else()
    string(APPEND veskor_copyright " ${line}\n")
  endif()
endforeach()
file(WRITE ${veskor_share}/doc/veskor/copyright.new ${veskor_copyright})
file(COPY_FILE ${veskor_share}/doc/veskor/copyright.new ${veskor_share}/doc/veskor/copyright
     ONLY_IF_DIFFERENT)

install(TARGETS veskor-convert RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(VESKOR_GUI)
  install(TARGETS veskor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/${VESKOR_DESKTOP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${veskor_share}/metainfo/${VESKOR_DESKTOP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  # The icon theme's folder of each size the picture generator drew.
  file(GLOB veskor_icons ${PROJECT_SOURCE_DIR}/resources/icons/veskor-*.png)
  foreach(icon IN LISTS veskor_icons)
    string(REGEX REPLACE "^.*veskor-([0-9]+)\\.png$" "\\1" size ${icon})
    install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME veskor.png)
  endforeach()
  install(FILES ${veskor_man_dir}/veskor.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(DIRECTORY ${veskor_share}/veskor/ DESTINATION ${CMAKE_INSTALL_DATADIR}/veskor)
endif()
install(FILES ${veskor_man_dir}/veskor-convert.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/veskor-convert.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME veskor-convert)
install(FILES ${veskor_share}/doc/veskor/copyright ${veskor_share}/doc/veskor/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
