# The web build (make web): the same game compiled for WebAssembly, its assets packed for the
# browser, and our page around it, all in the build folder's web/.
#
# The libraries come from scripts/build-web-deps (Debian's sources built with emscripten);
# none of emscripten's downloaded ports is used.

set(QM_WEB_SOURCE ${CMAKE_SOURCE_DIR}/web)
# The page's files and nothing else (make web sets build/web).
set(QM_WEB_OUT ${CMAKE_BINARY_DIR}/web CACHE PATH "Where the web page's files go")
file(MAKE_DIRECTORY ${QM_WEB_OUT})

set_target_properties(quillmarsh PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QM_WEB_OUT} SUFFIX ".js")
target_link_options(quillmarsh PRIVATE
  # The game's heap grows as levels load; one thread, no exit: the page keeps it running.
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sEXIT_RUNTIME=0 -sENVIRONMENT=web
  # The packed assets arrive beside the code (quillmarsh.data.js); the store lives on IDBFS.
  -sFORCE_FILESYSTEM=1 -lidbfs.js
  -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=2
  # What SDL's own JavaScript calls (emscripten's SDL port would add them); from a file, as
  # the names begin with a dollar sign.
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${QM_WEB_SOURCE}/sdl_library_funcs.json
  # FS: the page reads its turn picture (Sprites/TurnPhone.png) from the packed assets.
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free -sEXPORTED_RUNTIME_METHODS=ccall,cwrap,UTF8ToString,FS,lengthBytesUTF8,stringToUTF8
  "SHELL:--pre-js ${QM_WEB_SOURCE}/pre.js"
  # The drawing buffer's pixel ratio is the game's choice, not the device's.
  "SHELL:--js-library ${QM_WEB_SOURCE}/drawing_ratio.js")
set_property(TARGET quillmarsh APPEND PROPERTY LINK_DEPENDS ${QM_WEB_SOURCE}/pre.js
             ${QM_WEB_SOURCE}/drawing_ratio.js)

# Code that runs once (the command line, the app's set-up, the store, the ads, the menus and
# the services' panels, the registration of every type) is compiled for size: 60 kB less for
# the page to fetch, and no slower a run frame (make web-bench). Everything a frame runs
# (physics, the engine, rendering, the level and its constructions, the loader) stays at -O3.
foreach(qm_cold qm_app qm_play qm_game qm_menus qm_services qm_platform_store qm_platform_ads
        qm_platform_app qm_platform_devaids qm_platform_host)
  target_compile_options(${qm_cold} PRIVATE -Oz)
endforeach()

# The resource root as the browser fetches it: the repository's assets slimmed by
# web/stage_assets.py (sounds as Ogg Vorbis, scenes without indentation, the fonts cut down to
# the game's letters: 1.8 MB where the desktop's copy is 12 MB), packed into one file by
# emscripten's packager with the loader that mounts it at /assets (where the game looks,
# beside its executable at /). The game draws with the regular DejaVu face only
# (render/text_cache.cpp), so the bold one stays out. Debian's own Python has fontTools
# (python3-fonttools); oggenc is Debian's vorbis-tools.
file(GLOB_RECURSE qm_web_assets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
find_program(QM_FILE_PACKAGER file_packager.py PATHS ${EMSCRIPTEN_ROOT_PATH}/tools
             /usr/share/emscripten/tools REQUIRED NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(QM_DEBIAN_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
             REQUIRED)
find_program(QM_OGGENC oggenc PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(QM_WEB_ASSETS ${CMAKE_BINARY_DIR}/web-assets)
get_filename_component(qm_font_name ${QM_FONT_REGULAR} NAME)
get_filename_component(qm_cjk_name ${QM_FONT_CJK} NAME)
# The packager's loader goes to the build tree: the page's copy gets the version first (below).
set(QM_WEB_DATA_JS ${CMAKE_BINARY_DIR}/web-stage/quillmarsh.data.js)
add_custom_command(
  OUTPUT ${QM_WEB_ASSETS}.stamp
  COMMAND ${QM_DEBIAN_PYTHON} ${QM_WEB_SOURCE}/stage_assets.py ${CMAKE_SOURCE_DIR}/assets
          ${QM_WEB_ASSETS} --oggenc ${QM_OGGENC} --main-font ${QM_FONT_REGULAR}@Fonts/${qm_font_name}
          --font ${QM_FONT_CJK}@Fonts/${qm_cjk_name}
  COMMAND ${CMAKE_COMMAND} -E touch ${QM_WEB_ASSETS}.stamp
  DEPENDS ${QM_WEB_SOURCE}/stage_assets.py ${qm_web_assets} ${QM_FONT_REGULAR} ${QM_FONT_CJK}
  COMMENT "Slimming the assets for the browser"
  VERBATIM)
add_custom_command(
  OUTPUT ${QM_WEB_OUT}/quillmarsh.data ${QM_WEB_DATA_JS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/web-stage
  COMMAND ${Python3_EXECUTABLE} ${QM_FILE_PACKAGER} ${QM_WEB_OUT}/quillmarsh.data
          --preload ${QM_WEB_ASSETS}@/assets --js-output=${QM_WEB_DATA_JS}
          --no-node
  DEPENDS ${QM_WEB_ASSETS}.stamp
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Packing the assets for the browser"
  VERBATIM)
# Installing and offline play: the page's version (a hash of its files) in the page, the
# assets' loader and the service worker, with the manifest and the icons (tools/make_art.py
# draws them into web/icons/) beside them.
file(GLOB qm_web_icons CONFIGURE_DEPENDS ${QM_WEB_SOURCE}/icons/*.png)
add_custom_command(
  OUTPUT ${QM_WEB_OUT}/index.html ${QM_WEB_OUT}/quillmarsh.data.js ${QM_WEB_OUT}/sw.js
         ${QM_WEB_OUT}/manifest.webmanifest
  COMMAND ${CMAKE_COMMAND} -DQM_WEB_OUT=${QM_WEB_OUT} -DQM_WEB_SOURCE=${QM_WEB_SOURCE}
          -DQM_WEB_DATA_JS=${QM_WEB_DATA_JS} -P ${CMAKE_SOURCE_DIR}/cmake/web_version.cmake
  DEPENDS quillmarsh ${QM_WEB_OUT}/quillmarsh.data ${QM_WEB_DATA_JS}
          ${CMAKE_SOURCE_DIR}/cmake/web_version.cmake ${QM_WEB_SOURCE}/index.html
          ${QM_WEB_SOURCE}/sw.js ${QM_WEB_SOURCE}/manifest.webmanifest ${qm_web_icons}
  COMMENT "Giving the web page its version"
  VERBATIM)
add_custom_target(qm_web_page ALL
  DEPENDS ${QM_WEB_OUT}/quillmarsh.data ${QM_WEB_OUT}/quillmarsh.data.js ${QM_WEB_OUT}/index.html
          ${QM_WEB_OUT}/sw.js)
add_dependencies(qm_web_page quillmarsh)

# make web-bench: the frame bench (bench/frame_bench.cpp) in a page of its own, build/web-bench,
# apart from the game's page; built only when asked for.
set(QM_WEB_BENCH_OUT ${CMAKE_BINARY_DIR}/web-bench)
add_executable(quillmarsh_frame_bench EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/frame_bench.cpp)
target_link_libraries(quillmarsh_frame_bench PRIVATE qm_src_root qm_game qm_platform qm_platform_host)
target_include_directories(quillmarsh_frame_bench PRIVATE ${CMAKE_SOURCE_DIR}/bench)
target_compile_definitions(quillmarsh_frame_bench PRIVATE QM_BENCH_ASSET_DIR="/assets")
set_target_properties(quillmarsh_frame_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                      ${QM_WEB_BENCH_OUT} SUFFIX ".js")
target_link_options(quillmarsh_frame_bench PRIVATE -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=0
  -sENVIRONMENT=web -sFORCE_FILESYSTEM=1)
add_custom_command(TARGET quillmarsh_frame_bench POST_BUILD
  COMMAND ${Python3_EXECUTABLE} ${QM_FILE_PACKAGER} ${QM_WEB_BENCH_OUT}/frame_bench.data
          --preload ${QM_ASSET_DIR}@/assets --js-output=${QM_WEB_BENCH_OUT}/frame_bench.data.js
          --no-node
  COMMAND ${CMAKE_COMMAND} -E copy ${QM_WEB_SOURCE}/bench.html ${QM_WEB_BENCH_OUT}/index.html
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
add_dependencies(quillmarsh_frame_bench qm_assets)
