# Builds each folder-order probe (target|folder|header|refused or accepted) one after the other.
# A refused one must fail on its header not being found, an accepted one must build.
foreach(case IN LISTS CASES)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 target)
  list(GET fields 1 folder)
  list(GET fields 2 header)
  list(GET fields 3 expect)
  if(NOT EXISTS ${SOURCE_DIR}/src/${header})
    message(FATAL_ERROR "${target}: src/${header} is gone; give the probe a header that exists")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${target}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REPLACE "." "\\." pattern "${header}")
  if(expect STREQUAL "accepted")
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${target}: ${folder} may include ${header} but did not build:\n"
                          "${out}${err}")
    endif()
    message(STATUS "${target}: ${folder} includes ${header}")
  else()
    if(rc EQUAL 0)
      message(FATAL_ERROR "${target}: ${folder} included ${header}, against the folder order, "
                          "and built")
    endif()
    # GCC: "x.h: No such file or directory"; clang: "'x.h' file not found".
    if(NOT "${out}${err}" MATCHES "${pattern}(: No such file or directory|' file not found)")
      message(FATAL_ERROR "${target} failed for another reason:\n${out}${err}")
    endif()
    message(STATUS "${target}: ${folder} cannot include ${header}")
  endif()
endforeach()
