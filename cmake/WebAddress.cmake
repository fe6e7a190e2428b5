# vimra_check_web_address(<name> <address> <host-variable>)
# A web address built into the program is the root of the maker's web site: scheme, host (a name
# or a bracketed IPv6 address), an optional port and the closing "/", with nothing after it.
# Every reader appends its path directly, so any other form breaks the addresses made from it.
# Stops the configuration with a message naming <name> when <address> is not of that form;
# otherwise sets <host-variable> to the host.
#
# Run as a script, it checks one address and prints its host:
#   cmake -DVIMRA_DEFAULT_WEB_ADDRESS=http://host/ -P cmake/WebAddress.cmake
include_guard(GLOBAL)

function(vimra_check_web_address name address hostVariable)
  set(scheme "[A-Za-z][A-Za-z0-9+.-]*://")
  set(host "(\\[[0-9A-Fa-f:.]+\\]|[^][/:?#@]+)")
  if(NOT address MATCHES "^${scheme}${host}")
    message(FATAL_ERROR "${name} '${address}' has no host")
  endif()
  set(found ${CMAKE_MATCH_1})
  if(NOT address MATCHES "^${scheme}${host}(:[0-9]+)?/$")
    message(FATAL_ERROR "${name} '${address}' must be the root of the web site: scheme, host, "
                        "optional port and a closing \"/\" with nothing after it, e.g. 'http://${found}/'")
  endif()
  set(${hostVariable} ${found} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  vimra_check_web_address(VIMRA_DEFAULT_WEB_ADDRESS "${VIMRA_DEFAULT_WEB_ADDRESS}" host)
  message("host: ${host}")
endif()
