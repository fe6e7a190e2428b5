# The same cross compilers in their -win32 flavour: the compiler's win32 thread model, whose C++
# runtime (guards of function-local statics, per-thread exception state) is built on the system's
# own threads, without the POSIX thread layer of the -posix flavour; its C++ library has no
# std::thread and no std::mutex. Vimra.exe is built with it, in a build of its own (see
# app/CMakeLists.txt), which keeps the executable some 23 KB smaller.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64.cmake)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-win32)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-win32)
unset(VIMRA_PROGRAM_TOOLCHAIN)
