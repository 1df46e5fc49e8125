# The core's English translation, three ways (cmake -DMODE=... -P this file):
#   check    fails while TS_FILE has an unfinished text;
#   current  runs lupdate over the sources into a copy of TS_FILE and fails
#            when that brings in a text the translation does not have yet;
#   update   runs lupdate over the sources into TS_FILE itself.
# current and update need LUPDATE (the program) and SOURCE_DIR (the project).

function(lupdate_into ts)
  execute_process(
    COMMAND ${LUPDATE} -silent -no-obsolete -locations none -source-language zh_CN -target-language en
            -tr-function-alias QT_TRANSLATE_NOOP+=TOLVANE_TRANSLATE_NOOP
            ${SOURCE_DIR}/src/platform ${SOURCE_DIR}/src/model ${SOURCE_DIR}/src/cli ${SOURCE_DIR}/src/main.cpp
            -ts ${ts}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "lupdate failed (${status})")
  endif()
endfunction()

function(fail_on_unfinished ts)
  file(READ ${ts} text)
  string(REGEX MATCHALL "<source>[^<]*</source>[ \n\t]*<translation type=\"unfinished\"" unfinished "${text}")
  list(LENGTH unfinished count)
  if(count GREATER 0)
    string(REGEX REPLACE "[ \n\t]*<translation type=\"unfinished\"" "" unfinished "${unfinished}")
    string(REPLACE ";" "\n  " unfinished "${unfinished}")
    message(FATAL_ERROR "${ts}: ${count} unfinished texts:\n  ${unfinished}\n"
                        "Translate them (linguist, or by hand) and remove type=\"unfinished\".")
  endif()
endfunction()

if(MODE STREQUAL "check")
  fail_on_unfinished(${TS_FILE})
elseif(MODE STREQUAL "current")
  get_filename_component(name ${TS_FILE} NAME)
  set(copy ${SCRATCH}/${name})
  file(COPY ${TS_FILE} DESTINATION ${SCRATCH})
  lupdate_into(${copy})
  fail_on_unfinished(${copy})
elseif(MODE STREQUAL "update")
  lupdate_into(${TS_FILE})
else()
  message(FATAL_ERROR "MODE must be check, current or update")
endif()
