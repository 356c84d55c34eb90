# Layers the build enforces.
#
# The folder order: cmake/layers.txt lists the folders of src/ in rows from the bottom up. Each
# target compiles with an include root of its own (build/*/layer_include/<folder>/) that holds
# links to only its own folder and the folders of lower rows, so an include of a higher folder or
# of another folder of the same row is not found. Tests and benchmarks see all of src/
# (qm_src_root); tests/layers/ checks every include line of src/ against the same table and
# proves with probes that the build refuses an include against the order.
#
# Backends: every engine folder under src/platform/ is a target of its own that links its backend
# (Box2D, Bullet, SDL, SQLite) PRIVATE, so nothing above it sees the backend's headers. Game
# folders (and the command line) are declared with qm_game_library / qm_game_rules: besides
# the platform targets they name, they get a folder of stand-in headers that shadow every
# backend header with an #error, since Box2D's and SQLite's headers sit on the compiler's
# default path and would otherwise be found anyway.

add_library(qm_src_root INTERFACE)
target_include_directories(qm_src_root INTERFACE ${CMAKE_SOURCE_DIR}/src)

set(QM_LAYER_TABLE ${CMAKE_SOURCE_DIR}/cmake/layers.txt)
set(QM_LAYER_SRC ${CMAKE_SOURCE_DIR}/src)
set(QM_LAYER_ROOTS ${CMAKE_BINARY_DIR}/layer_include)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${QM_LAYER_TABLE})

# Reads the table into QM_LAYER_UNITS (every name, bottom row first) and QM_LAYER_ROW_<name>
# (its row, from 1). A fault stops the configuration, naming the table's line.
function(qm_read_layer_table)
  file(READ ${QM_LAYER_TABLE} text)
  # Comments go first, so nothing of theirs reaches CMake's list syntax.
  string(REGEX REPLACE "#[^\n]*" "" text "${text}")
  foreach(c "[" "]" ";" "\\")
    string(REPLACE "${c}" "?" text "${text}")
  endforeach()
  string(REPLACE "\n" ";" lines "${text}")
  set(row 0)
  set(line_no 0)
  set(units "")
  foreach(line IN LISTS lines)
    math(EXPR line_no "${line_no} + 1")
    string(REGEX MATCHALL "[^ \t\r]+" names "${line}")
    if(NOT names)
      continue()
    endif()
    math(EXPR row "${row} + 1")
    foreach(name IN LISTS names)
      set(where "${QM_LAYER_TABLE}:${line_no}")
      if(NOT name MATCHES "^[a-z0-9_]+(/[a-z0-9_]+)*$")
        message(FATAL_ERROR "${where}: \"${name}\" is not a path under src/")
      endif()
      if(DEFINED row_${name})
        message(FATAL_ERROR "${where}: ${name} is already in row ${row_${name}}")
      endif()
      if(NOT IS_DIRECTORY ${QM_LAYER_SRC}/${name} AND NOT EXISTS ${QM_LAYER_SRC}/${name}.h
         AND NOT EXISTS ${QM_LAYER_SRC}/${name}.cpp)
        message(FATAL_ERROR "${where}: there is no folder src/${name}/ nor a file src/${name}.h")
      endif()
      set(row_${name} ${row})
      set(QM_LAYER_ROW_${name} ${row} PARENT_SCOPE)
      list(APPEND units ${name})
    endforeach()
  endforeach()
  set(QM_LAYER_UNITS ${units} PARENT_SCOPE)
endfunction()
qm_read_layer_table()

# The table's name for a file under src/ (absolute path), or "" when no row holds it.
function(qm_layer_of file out)
  file(RELATIVE_PATH rel ${QM_LAYER_SRC} ${file})
  string(REGEX REPLACE "\\.[^./]*$" "" stem "${rel}")
  set(found "")
  foreach(unit IN LISTS QM_LAYER_UNITS)
    string(LENGTH "${unit}/" n)
    string(SUBSTRING "${rel}" 0 ${n} head)
    if(head STREQUAL "${unit}/" OR stem STREQUAL unit)
      set(found ${unit})
      break()
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Makes (once per configuration) the include root of one table name: links to its own folder
# and to every folder of a lower row, and nothing else. Kept as it is when nothing changed, so a
# new configuration rebuilds nothing.
function(qm_layer_root unit out)
  string(MAKE_C_IDENTIFIER ${unit} id)
  set(root ${QM_LAYER_ROOTS}/${id})
  set(${out} ${root} PARENT_SCOPE)
  get_property(done GLOBAL PROPERTY QM_LAYER_ROOT_${id})
  if(done)
    return()
  endif()
  set_property(GLOBAL PROPERTY QM_LAYER_ROOT_${id} TRUE)
  set(links "")
  foreach(other IN LISTS QM_LAYER_UNITS)
    if(${QM_LAYER_ROW_${other}} LESS ${QM_LAYER_ROW_${unit}} OR other STREQUAL unit)
      if(IS_DIRECTORY ${QM_LAYER_SRC}/${other})
        list(APPEND links ${other})
      elseif(EXISTS ${QM_LAYER_SRC}/${other}.h)
        list(APPEND links ${other}.h)
      endif()
    endif()
  endforeach()
  if(EXISTS ${root}/links.txt)
    file(READ ${root}/links.txt before)
    if(before STREQUAL "${links}")
      return()
    endif()
  endif()
  # REMOVE_RECURSE removes the links themselves, never what they point at.
  file(REMOVE_RECURSE ${root})
  foreach(link IN LISTS links)
    get_filename_component(parent ${root}/${link} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${QM_LAYER_SRC}/${link} ${root}/${link} SYMBOLIC)
  endforeach()
  file(WRITE ${root}/links.txt "${links}")
endfunction()

# qm_layer(target name): target compiles as a folder of the table's row of name.
function(qm_layer target unit)
  if(NOT DEFINED QM_LAYER_ROW_${unit})
    message(FATAL_ERROR "${target}: ${unit} is in no row of ${QM_LAYER_TABLE}")
  endif()
  qm_layer_root(${unit} root)
  target_include_directories(${target} PRIVATE ${root})
  set_property(TARGET ${target} PROPERTY QM_LAYER ${unit})
  if(NOT ARGN STREQUAL "PROBE")
    set_property(GLOBAL APPEND PROPERTY QM_LAYER_TARGETS ${target})
  endif()
endfunction()

# At the end of the configuration: a target compiles only files of its own folder, since a file
# of another would be compiled with this one's include root.
function(qm_layer_check_sources)
  get_property(targets GLOBAL PROPERTY QM_LAYER_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(unit ${target} QM_LAYER)
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
      if(source MATCHES "^\\$<")
        continue()
      endif()
      get_filename_component(file ${source} ABSOLUTE BASE_DIR ${dir})
      string(FIND "${file}" "${QM_LAYER_SRC}/" at)
      if(NOT at EQUAL 0)
        continue()
      endif()
      qm_layer_of(${file} owner)
      if(NOT owner STREQUAL unit)
        if(owner STREQUAL "")
          set(owner "no row of ${QM_LAYER_TABLE}")
        endif()
        message(FATAL_ERROR "${target} compiles as ${unit} but ${file} belongs to ${owner}")
      endif()
    endforeach()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL qm_layer_check_sources)

# qm_platform_library(NAME folder SOURCES a.cpp … [PUBLIC deps…] [PRIVATE deps…])
function(qm_platform_library folder)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  set(target qm_platform_${folder})
  list(TRANSFORM ARG_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  if(ARG_SOURCES)
    add_library(${target} STATIC ${ARG_SOURCES})
    target_link_libraries(${target} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
    qm_layer(${target} platform/${folder})
  else()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${ARG_PUBLIC})
  endif()
endfunction()

set(QM_BACKEND_GUARDS ${CMAKE_BINARY_DIR}/backend_guards)
set(qm_guard_text "#error \"game code reaches this library only through src/platform/ interfaces\"\n")

# Writes a stand-in for each header under dir: as <prefix>/<path> and, when also_bare, as
# <path> (for libraries whose include folder is normally on the path, as SDL's and Bullet's).
function(qm_guard_headers dir prefix also_bare)
  file(GLOB_RECURSE headers RELATIVE ${dir} ${dir}/*.h ${dir}/*.hpp)
  foreach(h ${headers})
    file(WRITE ${QM_BACKEND_GUARDS}/${prefix}/${h} ${qm_guard_text})
    if(also_bare)
      file(WRITE ${QM_BACKEND_GUARDS}/${h} ${qm_guard_text})
    endif()
  endforeach()
endfunction()

if(NOT EXISTS ${QM_BACKEND_GUARDS}/box2d/box2d.h)
  find_path(QM_BOX2D_DIR box2d/box2d.h REQUIRED)
  find_path(QM_SDL2_DIR SDL2/SDL.h REQUIRED)
  find_path(QM_BULLET_DIR bullet/btBulletDynamicsCommon.h REQUIRED)
  find_path(QM_SQLITE_DIR sqlite3.h REQUIRED)
  qm_guard_headers(${QM_BOX2D_DIR}/box2d box2d OFF)
  qm_guard_headers(${QM_SDL2_DIR}/SDL2 SDL2 ON)
  qm_guard_headers(${QM_BULLET_DIR}/bullet bullet ON)
  foreach(h sqlite3.h sqlite3ext.h)
    file(WRITE ${QM_BACKEND_GUARDS}/${h} ${qm_guard_text})
  endforeach()
endif()

add_library(qm_backend_guards INTERFACE)
target_include_directories(qm_backend_guards BEFORE INTERFACE ${QM_BACKEND_GUARDS})

# qm_game_library(target SOURCES folder-sources… LINKS deps…): a game folder's library, in the
# row of the folder its sources are in.
function(qm_game_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  list(TRANSFORM ARG_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  add_library(${target} STATIC ${ARG_SOURCES})
  target_link_libraries(${target} PUBLIC ${ARG_LINKS} PRIVATE qm_backend_guards)
  list(GET ARG_SOURCES 0 first)
  qm_layer_of(${first} unit)
  if(unit STREQUAL "")
    message(FATAL_ERROR "${target}: ${first} is in no row of ${QM_LAYER_TABLE}")
  endif()
  qm_layer(${target} ${unit})
endfunction()

# qm_game_rules(target name [PROBE]): the game rules for a target made elsewhere (the
# executable, the probes), in the row of name.
function(qm_game_rules target unit)
  target_link_libraries(${target} PRIVATE qm_backend_guards)
  qm_layer(${target} ${unit} ${ARGN})
endfunction()
