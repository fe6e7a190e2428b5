# vimra_check_web_address(<name> <address> <host-variable>)
# A web address built into the program is the root of the maker's web site, and the program's
# own address reader (ParseHttpUrl, online/Http.h) must read it: "http://" (in any case), the
# host (a name of letters, digits, '-', '.' and '_', or an IPv6 address in brackets), an optional
# port from 1 to 65535 and the closing "/", with nothing after it. Every reader appends its path
# directly, so any other form breaks the addresses made from it. The checks below are the
# reader's, in its order, and then the one for the root; tests/web_addresses.txt runs the same
# cases through both.
# Stops the configuration with a message naming <name> when <address> is not of that form;
# otherwise sets <host-variable> to the host (an IPv6 address with its brackets).
#
# Run as a script, it checks one address and prints its host:
#   cmake -DVIMRA_DEFAULT_WEB_ADDRESS=http://host/ -P cmake/WebAddress.cmake
include_guard(GLOBAL)
cmake_policy(VERSION 3.20)  # also when run as a script

function(vimra_check_web_address name address hostVariable)
  set(what "${name} '${address}'")
  set(form "must be an absolute HTTP address of the root of the web site: http://, host, optional port and a closing \"/\", e.g. 'http://www.vimra.example/'")

  string(SUBSTRING "${address}" 0 7 scheme)
  string(TOLOWER "${scheme}" scheme)
  if(NOT scheme STREQUAL "http://")
    message(FATAL_ERROR "${what} is not an http:// address; it ${form}")
  endif()
  # Blanks and control characters (what the reader takes for the end of an address).
  set(codes 127)
  foreach(code RANGE 1 32)
    list(APPEND codes ${code})
  endforeach()
  string(ASCII ${codes} blanks)
  if(address MATCHES "[${blanks}]")
    message(FATAL_ERROR "${what} holds an invalid character (a blank or a control character)")
  endif()

  string(SUBSTRING "${address}" 7 -1 rest)
  string(REGEX REPLACE "[/?#].*$" "" authority "${rest}")
  string(LENGTH "${authority}" length)
  string(SUBSTRING "${rest}" ${length} -1 path)
  if(authority MATCHES "@")
    message(FATAL_ERROR "${what} holds user information, which the program does not send")
  endif()

  set(hasPort FALSE)
  set(port "")
  if(authority MATCHES "^\\[")  # an IPv6 address
    set(ipv6 TRUE)
    string(FIND "${authority}" "]" close)
    if(close EQUAL -1)
      message(FATAL_ERROR "${what} has an invalid host: no \"]\" closes the IPv6 address")
    endif()
    math(EXPR length "${close} - 1")
    string(SUBSTRING "${authority}" 1 ${length} host)
    math(EXPR close "${close} + 1")
    string(SUBSTRING "${authority}" ${close} -1 after)
    if(NOT after STREQUAL "")
      if(NOT after MATCHES "^:")
        message(FATAL_ERROR "${what} has an invalid host: '${after}' after the IPv6 address")
      endif()
      set(hasPort TRUE)
      string(SUBSTRING "${after}" 1 -1 port)
    endif()
    set(allowed "0-9A-Fa-f:.")
  else()
    set(ipv6 FALSE)
    string(FIND "${authority}" ":" colon)
    set(host "${authority}")
    if(NOT colon EQUAL -1)
      string(SUBSTRING "${authority}" 0 ${colon} host)
      math(EXPR colon "${colon} + 1")
      string(SUBSTRING "${authority}" ${colon} -1 port)
      set(hasPort TRUE)
    endif()
    set(allowed "0-9A-Za-z._-")
  endif()
  if(host STREQUAL "")
    message(FATAL_ERROR "${what} is an address without a host; it ${form}")
  endif()
  if(ipv6 AND NOT host MATCHES ":")
    message(FATAL_ERROR "${what} has an invalid host: '${host}' is no IPv6 address")
  endif()
  if(host MATCHES "[^${allowed}]")
    message(FATAL_ERROR "${what}: its host '${host}' holds a character no host name has "
                        "(a name has letters, digits, '-', '.' and '_')")
  endif()
  if(hasPort AND (NOT port MATCHES "^[0-9][0-9]?[0-9]?[0-9]?[0-9]?$" OR port EQUAL 0 OR port GREATER 65535))
    message(FATAL_ERROR "${what} has an invalid port '${port}' (a port is 1 to 65535)")
  endif()

  if(ipv6)
    set(host "[${host}]")
  endif()
  if(NOT path STREQUAL "/")
    message(FATAL_ERROR "${what} must be the root of the web site: http://, host, optional port "
                        "and a closing \"/\" with nothing after it, e.g. 'http://${host}/'")
  endif()
  set(${hostVariable} "${host}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  vimra_check_web_address(VIMRA_DEFAULT_WEB_ADDRESS "${VIMRA_DEFAULT_WEB_ADDRESS}" host)
  message("host: ${host}")
endif()
