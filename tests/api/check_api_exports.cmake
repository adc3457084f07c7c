# Fails unless every function and object LIBRARY (libkelvo-cpp) defines for
# others is the C++ API's, in namespace kelvo and outside its internals
# (kelvo::api), or the C API's (kelvo_*, from kelvo.h); weak and unique definitions of the standard library's
# templates may come along.
execute_process(COMMAND ${NM} -D --defined-only -C ${LIBRARY}
                OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(api 0)
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^[0-9a-f]+ ([A-Za-z]) (.*)$")
    continue()
  endif()
  set(kind "${CMAKE_MATCH_1}")
  set(name "${CMAKE_MATCH_2}")
  if(kind MATCHES "^[TDBR]$")
    if(name MATCHES "^kelvo_[a-z0-9_]+$")
      # the C API
    elseif(NOT name MATCHES "^kelvo::" OR name MATCHES "^kelvo::api::")
      message(FATAL_ERROR "libkelvo-cpp exports ${name}, which is not the C++ API")
    endif()
    math(EXPR api "${api} + 1")
  endif()
endforeach()
if(api EQUAL 0)
  message(FATAL_ERROR "libkelvo-cpp exports nothing of the C++ API")
endif()
