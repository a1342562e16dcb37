# Fails when the velbo_* libraries name each other in a cycle. Configures the project afresh in
# WORK with --graphviz (tests and benchmarks off, which adds no library) and reads the edges of the
# graph it writes. Run as: cmake -DSOURCE=<repo> -DWORK=<folder> -DGENERATOR=<gen> -P this file.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${WORK}/tree" -G "${GENERATOR}"
          -DVELBO_BUILD_TESTS=OFF -DVELBO_BUILD_BENCH=OFF "--graphviz=${WORK}/libraries.dot"
  RESULT_VARIABLE configured OUTPUT_QUIET)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "configuring for the graph failed: ${configured}")
endif()

# Each edge line ends in a comment "// from -> to".
file(STRINGS "${WORK}/libraries.dot" lines REGEX "// velbo_[A-Za-z0-9_]+ -> velbo_[A-Za-z0-9_]+")
set(nodes "")
set(edges "")
foreach(line IN LISTS lines)
  string(REGEX MATCH "// (velbo_[A-Za-z0-9_]+) -> (velbo_[A-Za-z0-9_]+)" edge "${line}")
  list(APPEND nodes ${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
  list(APPEND edges "${CMAKE_MATCH_1}>${CMAKE_MATCH_2}")
endforeach()
list(REMOVE_DUPLICATES nodes)
if(NOT edges)
  message(FATAL_ERROR "no velbo_* edges in the graph: did its format change?")
endif()

# Takes away, again and again, every library that names no library left; what cannot be taken
# away lies on a cycle.
while(TRUE)
  set(removed "")
  foreach(node IN LISTS nodes)
    set(names_other FALSE)
    foreach(edge IN LISTS edges)
      if(edge MATCHES "^${node}>(.*)$" AND NOT CMAKE_MATCH_1 STREQUAL node)
        set(names_other TRUE)
        break()
      endif()
    endforeach()
    if(NOT names_other)
      list(APPEND removed ${node})
    endif()
  endforeach()
  if(NOT removed)
    break()
  endif()
  list(REMOVE_ITEM nodes ${removed})
  foreach(node IN LISTS removed)
    list(FILTER edges EXCLUDE REGEX ">${node}$")
  endforeach()
endwhile()
if(nodes)
  string(REPLACE ";" "|" alternatives "${nodes}")
  list(FILTER edges INCLUDE REGEX "^(${alternatives})>(${alternatives})$")
  string(REPLACE ";" ", " shown "${edges}")
  message(FATAL_ERROR "the libraries name each other in a cycle: ${shown}")
endif()
message(STATUS "the velbo_* libraries name each other in one direction only")
