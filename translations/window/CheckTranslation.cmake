# Fails when the translation is not complete for the sources. Two looks:
# - the file itself holds no entry left unfinished, and none marked obsolete
#   or vanished (lrelease leaves those out of the program);
# - lupdate run over the sources into a copy of the file brings in nothing
#   new: a text added to the sources, or one whose entry was marked obsolete,
#   comes in unfinished.
#
# -DLUPDATE=… -DSOURCES=<list file> -DROOT=<source root> -DTS=<the .ts> -DWORK=<scratch folder>

# Appends "  context: "source" is kind" for every entry of `file` not finished.
function(unfinished_entries file where out)
  file(READ ${file} text)
  # CMake lists split at semicolons; the XML's own (entities) must survive.
  string(REPLACE ";" "&semi;" text "${text}")
  string(REPLACE "</context>" "</context>;" contexts "${text}")
  set(found "")
  foreach(context IN LISTS contexts)
    string(REGEX MATCH "<name>([^<]*)</name>" name "${context}")
    set(context_name "${CMAKE_MATCH_1}")
    string(REPLACE "</message>" "</message>;" messages "${context}")
    foreach(message IN LISTS messages)
      if(message MATCHES "type=\"(unfinished|obsolete|vanished)\"")
        set(kind "${CMAKE_MATCH_1}")
        string(REGEX MATCH "<source>([^<]*)</source>" source "${message}")
        string(APPEND found "  ${context_name}: \"${CMAKE_MATCH_1}\" is ${kind} ${where}\n")
      endif()
    endforeach()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(original ${TS})
get_filename_component(name ${TS} NAME)
set(TS ${WORK}/${name})
file(COPY_FILE ${original} ${TS})
include(${CMAKE_CURRENT_LIST_DIR}/RunLupdate.cmake)

unfinished_entries(${original} "in the file" in_file)
unfinished_entries(${TS} "for the sources" for_sources)
if(in_file OR for_sources)
  message(FATAL_ERROR "${original} is not complete "
    "(run the window_translations_update target, then translate in Qt Linguist):\n${in_file}${for_sources}")
endif()
message(STATUS "${name}: every text of the sources is translated")
