# Runs lupdate over the screens' sources into a .ts file.
#
# lupdate's own C++ reader does not know nested namespace definitions
# ("namespace tolvane::app {"), and would file every text under its bare class
# name, where Qt looks under "tolvane::app::MainScreen". It reads copies of
# the sources in which each such line is spelt out one namespace at a time;
# the closing lines carry the namespace's name, so they are spelt out too.
#
# -DLUPDATE=… -DSOURCES=<list file> -DROOT=<source root> -DWORK=<scratch folder> -DTS=<the .ts>
cmake_minimum_required(VERSION 3.25)

# "a::b" → "namespace a { namespace b {" and "} }".
function(spelt_namespaces path opening_out closing_out)
  string(REPLACE "::" ";" names "${path}")
  list(LENGTH names depth)
  list(TRANSFORM names PREPEND "namespace ")
  list(TRANSFORM names APPEND " {")
  list(JOIN names " " opening)
  string(REPEAT "} " ${depth} closing)
  set(${opening_out} "${opening}" PARENT_SCOPE)
  set(${closing_out} "${closing}" PARENT_SCOPE)
endfunction()

file(STRINGS ${SOURCES} sources)
set(copies "")
foreach(source IN LISTS sources)
  file(READ ${source} text)
  # "namespace a::b::c {" opens a, b and c. A short block (forward declarations)
  # closes with a bare "}", a longer one with "}  // namespace a::b::c".
  set(short_block "namespace ([A-Za-z_]+::[A-Za-z_:]+) \\{([^{}]*)\\}")
  string(REGEX MATCH "${short_block}" block "${text}")
  while(block)
    set(body "${CMAKE_MATCH_2}")
    spelt_namespaces("${CMAKE_MATCH_1}" opening closing)
    string(REPLACE "${block}" "${opening}${body}${closing}" text "${text}")
    string(REGEX MATCH "${short_block}" block "${text}")
  endwhile()
  string(REGEX MATCHALL "namespace [A-Za-z_]+::[A-Za-z_:]+ \\{" openings "${text}")
  foreach(found IN LISTS openings)
    string(REGEX REPLACE "namespace ([A-Za-z_:]+) \\{" "\\1" path "${found}")
    spelt_namespaces("${path}" opening closing)
    string(REPLACE "${found}" "${opening}" text "${text}")
    string(REPLACE "}  // namespace ${path}\n" "${closing}\n" text "${text}")
  endforeach()
  file(RELATIVE_PATH relative ${ROOT} ${source})
  file(WRITE ${WORK}/${relative} "${text}")
  list(APPEND copies ${WORK}/${relative})
endforeach()
# The copies include each other as the sources do ("ui/Screen.h").
list(JOIN copies "\n" lines)
string(PREPEND lines "-I${WORK}/src\n")
file(WRITE ${WORK}/sources.lst "${lines}\n")

# Source lines are left out of the file so that moving code does not touch
# the translation; entries no source uses any more go.
execute_process(COMMAND ${LUPDATE} -locations none -source-language zh_CN -target-language en_GB -no-obsolete @${WORK}/sources.lst -ts ${TS}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "lupdate failed (${status}):\n${output}")
endif()
