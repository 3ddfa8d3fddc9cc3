# What the Windows build takes from the build machine: nlohmann-json's header and
# GoogleTest's source, both from Debian's packages, and the link of one
# self-contained executable.

# One executable without C++ or GCC run-time DLLs beside it: only the system's.
add_link_options(-static -static-libgcc -static-libstdc++)
# GCC cannot align the stack beyond 16 bytes on 64-bit Windows, where the vector
# paths spill 32- and 64-byte registers: the assembler makes every aligned
# vector move an unaligned one, which costs nothing on aligned data.
add_compile_options(-Wa,-muse-unaligned-vector-move)
# The Unicode forms of the system's calls by default; UTF-16 at every call.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00 WINVER=0x0A00)

# nlohmann-json is one header; the build machine's /usr/include must not come
# in front of the target's own headers, so the header is reached through a
# folder that holds nothing else.
find_path(NIZ_NLOHMANN_DIR nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
if(NOT NIZ_NLOHMANN_DIR)
  message(FATAL_ERROR "nlohmann/json.hpp not found (nlohmann-json3-dev)")
endif()
set(niz_json_dir ${PROJECT_BINARY_DIR}/nlohmann-include)
file(MAKE_DIRECTORY ${niz_json_dir})
file(CREATE_LINK ${NIZ_NLOHMANN_DIR}/nlohmann ${niz_json_dir}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${niz_json_dir})

# GoogleTest built for Windows from Debian's source (googletest).
if(NIZ_BUILD_TESTS)
  set(NIZ_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source")
  if(NOT EXISTS ${NIZ_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest's source not found in ${NIZ_GOOGLETEST_SOURCE} (googletest)")
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  add_subdirectory(${NIZ_GOOGLETEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()
