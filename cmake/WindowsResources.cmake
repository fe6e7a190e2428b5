# vimra_add_resources(<target> <file.rc> [DEPENDS <files>...])
# Compiles a UTF-8 resource script with windres (code page 65001) and links the result into
# <target>. DEPENDS names the files the script pulls in (icons, manifests) so that a change to
# them rebuilds it. Relative paths are taken from the calling folder.
include_guard(GLOBAL)

if(NOT CMAKE_RC_COMPILER)
  find_program(CMAKE_RC_COMPILER NAMES x86_64-w64-mingw32-windres windres REQUIRED)
endif()

function(vimra_add_resources target rc)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "DEPENDS")
  get_filename_component(rc ${rc} ABSOLUTE)
  get_filename_component(rc_dir ${rc} DIRECTORY)
  get_filename_component(rc_name ${rc} NAME_WE)
  set(object ${CMAKE_CURRENT_BINARY_DIR}/${target}_${rc_name}_rc.o)
  add_custom_command(
      OUTPUT ${object}
      COMMAND ${CMAKE_RC_COMPILER} -c 65001 -I${rc_dir} -I${CMAKE_CURRENT_SOURCE_DIR}
              -i ${rc} -O coff -o ${object}
      DEPENDS ${rc} ${arg_DEPENDS}
      COMMENT "Compiling resources ${rc_name}.rc for ${target}"
      VERBATIM)
  target_sources(${target} PRIVATE ${object})
endfunction()
