# Helpers every library and test folder uses.

# veskor_include_root(<target> <folder> [HEADERS <header>...])
#
# Gives <target> an include directory of its own in the build tree that holds only <folder> (a
# path from the source root, such as "engine/io" or "tests/support"), so that sources keep writing
# #include "engine/io/paths.h" while a library that does not link <target> cannot find its headers.
# Without HEADERS the whole folder is linked in; with HEADERS only the named headers are, for a
# folder that holds more than one target.
function(veskor_include_root target folder)
  cmake_parse_arguments(ARG "" "" "HEADERS" ${ARGN})
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  set(dir ${root}/${folder})
  if(ARG_HEADERS)
    if(IS_SYMLINK ${dir})
      file(REMOVE ${dir})
    endif()
    file(MAKE_DIRECTORY ${dir})
    foreach(header IN LISTS ARG_HEADERS)
      get_filename_component(name ${header} NAME)
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder}/${name} ${dir}/${name} SYMBOLIC)
    endforeach()
  else()
    get_filename_component(parent ${dir} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${dir} SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# veskor_qt_target(<target>...): moc and rcc for targets that use Qt's meta objects or resources.
function(veskor_qt_target)
  set_target_properties(${ARGN} PROPERTIES AUTOMOC ON AUTORCC ON)
endfunction()
