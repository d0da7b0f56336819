# Checks the C++ files of the source tree against its .clang-format, changing nothing:
#   cmake -DCLANG_FORMAT=clang-format-14 -DSOURCE_DIR=DIR -P CheckFormat.cmake
# Fails with the list of files that clang-format would change.
if(NOT CLANG_FORMAT)
  message(FATAL_ERROR "clang-format-14 is not installed: scripts/deps.sh installs it")
endif()
set(patterns "")
foreach(folder src tests tools fuzz bench)
  foreach(extension cpp h cc hpp)
    list(APPEND patterns ${SOURCE_DIR}/${folder}/*.${extension})
  endforeach()
endforeach()
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${SOURCE_DIR} ${patterns})
list(SORT files)
list(LENGTH files count)
if(count EQUAL 0)
  message(FATAL_ERROR "No C++ files found under ${SOURCE_DIR}")
endif()

execute_process(COMMAND ${CLANG_FORMAT} --style=file:${SOURCE_DIR}/.clang-format --dry-run
    --Werror ${files}
  WORKING_DIRECTORY ${SOURCE_DIR}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(status EQUAL 0)
  message(STATUS "${count} files formatted as .clang-format says")
  return()
endif()

# clang-format names each place it would change as FILE:LINE:COLUMN: error: ...
string(REGEX MATCHALL "[^\n]+:[0-9]+:[0-9]+: error: code should be clang-formatted" places
  "${output}")
set(off "")
foreach(place ${places})
  string(REGEX REPLACE ":[0-9]+:[0-9]+: error: .*" "" file "${place}")
  list(APPEND off ${file})
endforeach()
list(REMOVE_DUPLICATES off)
if(off STREQUAL "")
  message(FATAL_ERROR "clang-format failed (status ${status}):\n${output}")
endif()
list(JOIN off "\n  " listed)
message(FATAL_ERROR "Not formatted as .clang-format says (clang-format-14 -i FILE... fixes "
  "them):\n  ${listed}")
