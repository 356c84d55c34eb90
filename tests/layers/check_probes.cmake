# Builds each probe target one after the other; each must fail, and fail on the backend
# header itself (not on something unrelated).
foreach(target ${TARGETS})
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${target}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(rc EQUAL 0)
    message(FATAL_ERROR "${target}: a game target included a backend header and built")
  endif()
  if(NOT "${out}${err}" MATCHES "game code reaches this library only through src/platform/")
    message(FATAL_ERROR "${target} failed for another reason:\n${out}${err}")
  endif()
  message(STATUS "${target}: refused")
endforeach()
