# The web page's version (cmake -P, run by cmake/web.cmake after the game and its assets are
# built): a hash of what the page is made of, written where the page and its service worker
# need it, so each build's files are fetched and kept under a name of their own.
#
#   cmake -DQM_WEB_OUT=<page folder> -DQM_WEB_SOURCE=<repo>/web -DQM_WEB_DATA_JS=<packager's
#         loader> -P cmake/web_version.cmake
#
# Reads QM_WEB_OUT's quillmarsh.js, .wasm and .data as the build left them, and writes there:
# index.html (the version in its head, ?v=<version> on the two scripts it loads),
# quillmarsh.data.js (the loader with a first line that gives every file the game fetches the
# same ?v=), sw.js (the version and each file's SHA-256), manifest.webmanifest and icons/.

foreach(var QM_WEB_OUT QM_WEB_SOURCE QM_WEB_DATA_JS)
  if(NOT ${var})
    message(FATAL_ERROR "web_version.cmake: ${var} is not set")
  endif()
endforeach()

file(GLOB qm_icons RELATIVE ${QM_WEB_SOURCE} ${QM_WEB_SOURCE}/icons/*.png)
if(NOT qm_icons)
  message(FATAL_ERROR "${QM_WEB_SOURCE}/icons: no icons (tools/make_art.py draws them)")
endif()
file(MAKE_DIRECTORY ${QM_WEB_OUT}/icons)
foreach(name manifest.webmanifest ${qm_icons})
  file(COPY_FILE ${QM_WEB_SOURCE}/${name} ${QM_WEB_OUT}/${name} ONLY_IF_DIFFERENT)
endforeach()

# The version: the hash of everything the page is made of, so any change is a new version and
# a build that changes nothing keeps the one the players' browsers hold.
set(qm_inputs "")
foreach(path ${QM_WEB_OUT}/quillmarsh.js ${QM_WEB_OUT}/quillmarsh.wasm
        ${QM_WEB_OUT}/quillmarsh.data ${QM_WEB_DATA_JS} ${QM_WEB_SOURCE}/index.html
        ${QM_WEB_SOURCE}/sw.js ${QM_WEB_SOURCE}/manifest.webmanifest)
  file(SHA256 ${path} sha)
  get_filename_component(name ${path} NAME)
  string(APPEND qm_inputs "${name} ${sha}\n")
endforeach()
foreach(name ${qm_icons})
  file(SHA256 ${QM_WEB_SOURCE}/${name} sha)
  string(APPEND qm_inputs "${name} ${sha}\n")
endforeach()
string(SHA256 version "${qm_inputs}")
string(SUBSTRING ${version} 0 16 version)

# The game's version for the page's cover, from the one place it is kept.
file(STRINGS ${QM_WEB_SOURCE}/../CMakeLists.txt qm_project REGEX "^project\\(Quillmarsh VERSION ")
string(REGEX REPLACE "^project\\(Quillmarsh VERSION ([^ )]+).*" "\\1" qm_game_version "${qm_project}")
if(NOT qm_game_version)
  message(FATAL_ERROR "${QM_WEB_SOURCE}/../CMakeLists.txt: no project(Quillmarsh VERSION ...)")
endif()

# The page: its scripts by their versioned addresses.
file(READ ${QM_WEB_SOURCE}/index.html page)
foreach(script quillmarsh.data.js quillmarsh.js)
  string(FIND "${page}" "'${script}'" at)
  if(at LESS 0)
    message(FATAL_ERROR "${QM_WEB_SOURCE}/index.html: loads no '${script}' to give the version to")
  endif()
  string(REPLACE "'${script}'" "'${script}?v=${version}'" page "${page}")
endforeach()
string(FIND "${page}" "@QM_WEB_VERSION@" at)
if(at LESS 0)
  message(FATAL_ERROR "${QM_WEB_SOURCE}/index.html: no @QM_WEB_VERSION@ in its head")
endif()
string(REPLACE "@QM_WEB_VERSION@" "${version}" page "${page}")
string(REPLACE "@QM_GAME_VERSION@" "${qm_game_version}" page "${page}")
file(WRITE ${QM_WEB_OUT}/index.html "${page}")
# The policies the consent window opens, beside the page (Services.json names them as pages).
file(GLOB qm_policies ${QM_WEB_SOURCE}/../assets/Policies/*.html)
file(MAKE_DIRECTORY ${QM_WEB_OUT}/Policies)
foreach(path ${qm_policies})
  get_filename_component(name ${path} NAME)
  file(COPY_FILE ${path} ${QM_WEB_OUT}/Policies/${name} ONLY_IF_DIFFERENT)
endforeach()

# The assets' loader runs before the game's script, so its first line sets the address rule
# both use (Module.locateFile: the game's .wasm, the assets' .data).
file(READ ${QM_WEB_DATA_JS} loader)
file(WRITE ${QM_WEB_OUT}/quillmarsh.data.js
  "var Module = typeof Module !== 'undefined' ? Module : {}; Module.qmVersion = '${version}'; "
  "Module.locateFile = function (path, dir) { return (dir || '') + path + '?v=${version}'; };\n"
  "${loader}")

# The service worker: the version and the bytes it may keep of each file.
set(files "{\n")
foreach(name index.html quillmarsh.js quillmarsh.wasm quillmarsh.data quillmarsh.data.js
        manifest.webmanifest ${qm_icons})
  file(SHA256 ${QM_WEB_OUT}/${name} sha)
  string(APPEND files "  \"${name}\": \"${sha}\",\n")
endforeach()
string(REGEX REPLACE ",\n$" "\n}" files "${files}")
file(READ ${QM_WEB_SOURCE}/sw.js worker)
string(REPLACE "@QM_WEB_VERSION@" "${version}" worker "${worker}")
string(REPLACE "@QM_WEB_FILES@" "${files}" worker "${worker}")
file(WRITE ${QM_WEB_OUT}/sw.js "${worker}")
message(STATUS "The web page's version: ${version}")
