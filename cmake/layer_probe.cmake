# One layer probe, run by ctest: cmake -DHEADER=... -DSOURCE_DIR=... -DPROBE=... -DCXX=...
#   -DFLAGS=<flags joined by |> -DEXPECT=sees|blind -P layer_probe.cmake
# A probe names a header that must exist in the tree; then it compiles a file that includes it
# with only what the layer sees. "sees": that compiles. "blind": it stops at that very header.
# So a probe whose header was renamed or removed fails instead of passing as "not found".
if(NOT EXISTS "${SOURCE_DIR}/${HEADER}")
  message(FATAL_ERROR "the probe names ${HEADER}, which is not in the tree")
endif()
string(REPLACE "|" ";" FLAGS "${FLAGS}")
execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only ${FLAGS} ${PROBE}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(EXPECT STREQUAL "sees")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${HEADER} does not compile in this layer:\n${err}")
  endif()
else()
  string(REGEX MATCH "${HEADER}'?: No such file|'${HEADER}' file not found" blind "${err}")
  if(result EQUAL 0 OR NOT blind)
    message(FATAL_ERROR "${HEADER} should be out of this layer's sight:\n${err}")
  endif()
endif()
