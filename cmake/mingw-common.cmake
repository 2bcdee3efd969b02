# The -posix compilers: GoogleTest needs std::mutex, which the win32 thread
# model lacks.
set(CMAKE_C_COMPILER ${ZIRK_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZIRK_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZIRK_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${ZIRK_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# ctest runs the Windows test programs through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
