# zt_library(NAME FOLDER <folder under src> SOURCES ... [DEPS ...])
#
# One static library per source folder. Its headers are included by their path under src/
# ("core/tables/Table.h"), but a library sees only its own folder and the folders of the
# libraries it depends on: each library's include directory is a folder in the build tree that
# holds a single link to the library's own source folder, and include directories reach
# dependants only through target_link_libraries. An include in the wrong direction (core
# including gui, tables including pricelist) therefore fails to build.
#
# Every library is compiled with zt_strict (see the root CMakeLists.txt): the project's warnings,
# no old-style casts, and no implicit conversion of char* to QString.
function(zt_library name)
  cmake_parse_arguments(arg "" "FOLDER" "SOURCES;DEPS" ${ARGN})
  if(NOT arg_FOLDER OR NOT arg_SOURCES)
    message(FATAL_ERROR "zt_library(${name}): FOLDER and SOURCES are required")
  endif()
  add_library(${name} STATIC ${arg_SOURCES})
  set(root "${CMAKE_BINARY_DIR}/include/${name}")
  get_filename_component(parent "${root}/${arg_FOLDER}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  file(CREATE_LINK "${CMAKE_SOURCE_DIR}/src/${arg_FOLDER}" "${root}/${arg_FOLDER}" SYMBOLIC)
  target_include_directories(${name} PUBLIC "${root}")
  target_link_libraries(${name} PUBLIC ${arg_DEPS} PRIVATE zt_strict)
endfunction()
