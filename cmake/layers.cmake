# Layers the build enforces.
#
# Every engine folder under src/platform/ is a target of its own that links its backend
# (Box2D, Bullet, SDL, SQLite) PRIVATE, so nothing above it sees the backend's headers. Game
# folders (and the command line) are declared with qm_game_library / qm_game_target: besides
# the platform targets they name, they get a folder of stand-in headers that shadow every
# backend header with an #error, since Box2D's and SQLite's headers sit on the compiler's
# default path and would otherwise be found anyway.

add_library(qm_src_root INTERFACE)
target_include_directories(qm_src_root INTERFACE ${CMAKE_SOURCE_DIR}/src)

# qm_platform_library(NAME folder SOURCES a.cpp … [PUBLIC deps…] [PRIVATE deps…])
function(qm_platform_library folder)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  set(target qm_platform_${folder})
  list(TRANSFORM ARG_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  if(ARG_SOURCES)
    add_library(${target} STATIC ${ARG_SOURCES})
    target_link_libraries(${target} PUBLIC qm_src_root ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  else()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE qm_src_root ${ARG_PUBLIC})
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

# qm_game_library(target folder-sources… LINKS deps…): a game folder's library.
function(qm_game_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  list(TRANSFORM ARG_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  add_library(${target} STATIC ${ARG_SOURCES})
  target_link_libraries(${target} PUBLIC qm_src_root ${ARG_LINKS} PRIVATE qm_backend_guards)
endfunction()

# Applies the game rules to a target made elsewhere (the executable, the probes).
function(qm_game_rules target)
  target_link_libraries(${target} PRIVATE qm_src_root qm_backend_guards)
endfunction()
