# The -posix compilers: GoogleTest needs std::mutex, which the -win32 ones lack.
set(CMAKE_C_COMPILER ${KS_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KS_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KS_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${KS_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# One self-contained exe: no libstdc++, libgcc or winpthread DLL beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# The system libraries every program links, without libuuid: a program that
# needs an interface's or class's id from it links uuid itself.
set(KS_MINGW_STANDARD_LIBRARIES
  "-lkernel32 -luser32 -lgdi32 -lwinspool -lshell32 -lole32 -loleaut32 -lcomdlg32 -ladvapi32")
set(CMAKE_C_STANDARD_LIBRARIES "${KS_MINGW_STANDARD_LIBRARIES}" CACHE STRING "Libraries linked by default with all C applications.")
set(CMAKE_CXX_STANDARD_LIBRARIES "${KS_MINGW_STANDARD_LIBRARIES}" CACHE STRING "Libraries linked by default with all C++ applications.")
