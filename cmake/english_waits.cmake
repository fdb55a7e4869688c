# The English whole-game play needs every English text: while
# tests/lang_known_missing.txt (the texts still being written) lists any,
# the play named here is shown as not run rather than failed.
function(tricks_english_waits test)
  set(list ${CMAKE_SOURCE_DIR}/tests/lang_known_missing.txt)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list})
  if(EXISTS ${list})
    file(STRINGS ${list} still_missing REGEX "^[^#]")
    if(still_missing)
      set_tests_properties(${test} PROPERTIES DISABLED TRUE)
    endif()
  endif()
endfunction()
