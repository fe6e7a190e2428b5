# The check of a built-in web address (cmake/WebAddress.cmake), as a configuration runs it:
# cmake -DWEB_ADDRESS_MODULE=<cmake/WebAddress.cmake> -P web_address_test.cmake
# Each address is handed to the module in a cmake of its own; a refused one must stop it with a
# message that says what is wrong, an accepted one must give its host.
set(cases
    "http://www.vimra.example/|host: www.vimra.example"
    "http://127.0.0.1:18480/|host: 127.0.0.1"
    "http://[::1]:8080/|host: \\[::1\\]"
    "http://www.vimra.example|must be the root of the web"
    "http://www.vimra.example:8080|must be the root of the web"
    "http://www.vimra.example/Software/|must be the root of the web"
    "http://www.vimra.example/?s1=Vimra|must be the root of the web"
    "http:///|has no host"
    "www.vimra.example/|has no host")
set(failures 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 address)
  list(GET parts 1 says)
  execute_process(
      COMMAND ${CMAKE_COMMAND} -DVIMRA_DEFAULT_WEB_ADDRESS=${address} -P ${WEB_ADDRESS_MODULE}
      RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \n]+" " " said "${out}${err}")  # CMake wraps its messages
  if(says MATCHES "^host:")
    set(refused_expected FALSE)
  else()
    set(refused_expected TRUE)
  endif()
  if(result EQUAL 0)
    set(refused FALSE)
  else()
    set(refused TRUE)
  endif()
  if(NOT refused STREQUAL refused_expected OR NOT said MATCHES "${says}")
    message("FAILED: '${address}': exit ${result}, expected '${says}', said: ${said}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures} web address case(s) failed")
endif()
message("all web address cases passed")
