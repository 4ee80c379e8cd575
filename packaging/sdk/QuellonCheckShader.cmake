# cmake -DVALIDATOR=... -DSTAGE=vert|frag -DSHADER=<file> -P QuellonCheckShader.cmake
# The shader as the renderer compiles it: GLSL 4.20, core profile. Errors are printed as
# "<file>:<line>: error: ...", which editors and IDEs jump to, and fail the build. They go out
# through echo: message() would wrap them.
function(fail report)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${report}")
  message(FATAL_ERROR "The shader ${SHADER} doesn't compile as GLSL 4.20 core")
endfunction()

file(STRINGS ${SHADER} version_line REGEX "^[ \t]*#[ \t]*version" LIMIT_COUNT 1)
if(NOT version_line MATCHES "^[ \t]*#[ \t]*version[ \t]+420[ \t]+core[ \t]*$")
  fail("${SHADER}:1: error: the first directive must be \"#version 420 core\", the version and profile that the renderer compiles (found: \"${version_line}\")")
endif()
execute_process(COMMAND ${VALIDATOR} -S ${STAGE} --glsl-version 420 ${SHADER}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  string(REPLACE "\n" ";" lines "${output}")
  set(report "")
  foreach(line IN LISTS lines)
    # glslangValidator's "ERROR: 0:12: 'x' : undeclared identifier": 0 is the file's string number
    if(line MATCHES "^(ERROR|WARNING): [0-9]+:([0-9]+): (.*)$")
      string(TOLOWER ${CMAKE_MATCH_1} kind)
      string(APPEND report "${SHADER}:${CMAKE_MATCH_2}: ${kind}: ${CMAKE_MATCH_3}\n")
    elseif(line MATCHES "^ERROR: (.*)$")
      string(APPEND report "${SHADER}: error: ${CMAKE_MATCH_1}\n")
    endif()
  endforeach()
  if(report STREQUAL "")
    set(report "${SHADER}: error: ${output}")
  endif()
  fail("${report}")
endif()
