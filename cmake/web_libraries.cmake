# The web build's libraries are static only, under their "-static" names; the engine's folders
# link the plain names, as on a desktop.
foreach(lib SDL2 SDL2_image SDL2_ttf SDL2_mixer)
  if(NOT TARGET ${lib}::${lib} AND TARGET ${lib}::${lib}-static)
    add_library(${lib}::${lib} INTERFACE IMPORTED)
    target_link_libraries(${lib}::${lib} INTERFACE ${lib}::${lib}-static)
  endif()
endforeach()

# Emscripten 3.1.6's libc++ lacks <coroutine> under its C++20 name (web/compat/coroutine).
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/web/compat)
add_compile_options(-Wno-deprecated-experimental-coroutine)
