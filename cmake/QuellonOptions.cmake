# Compiler settings shared by every target of the project.
add_library(quellon_options INTERFACE)
# The warnings are this tree's: an application built on the installed SDK (packaging/Sdk.cmake)
# chooses its own, and includes the installed headers instead of the source tree
target_compile_options(quellon_options INTERFACE $<BUILD_INTERFACE:-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion>)
if(QUELLON_WARNINGS_AS_ERRORS)
  target_compile_options(quellon_options INTERFACE $<BUILD_INTERFACE:-Werror>)
endif()
target_compile_features(quellon_options INTERFACE cxx_std_20)
target_include_directories(quellon_options INTERFACE $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}> $<INSTALL_INTERFACE:include/quellon>)

if(QUELLON_SANITIZE)
  add_compile_options(-fsanitize=${QUELLON_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${QUELLON_SANITIZE})
endif()

if(WIN32)
  if(QUELLON_SANITIZE OR QUELLON_BUILD_FUZZERS)
    message(FATAL_ERROR "The Windows build has no sanitizer or fuzzer builds")
  endif()
  # Windows 7 and later (slim reader/writer locks); the programs carry the C++ runtime, libgcc and
  # winpthread inside, so that they run without MinGW's DLLs
  target_compile_definitions(quellon_options INTERFACE _WIN32_WINNT=0x0601 WINVER=0x0601)
  add_link_options(-static)
endif()

find_package(Threads REQUIRED)

# quellon_test(<name> SOURCES <files...> LIBRARIES <libs...> [BACKEND <backend library>] [LABELS <labels...>]
#              [TIMEOUT <seconds>] [RUN_SERIAL])
# BACKEND: the windowing backend that the engine libraries call into (QUELLON_PLATFORM_BACKEND).
# RUN_SERIAL: no other test runs beside its cases (for cases that load the machine on purpose).
# The label "thread" marks programs that the ThreadSanitizer build runs; quellon_thread_tests
# builds just those.
# A GoogleTest program whose cases become ctest tests. Each case runs with the source tree in
# QUELLON_SOURCE_DIR (compile definition) so it can find data/; cases that write files make their
# own temporary directory.
function(quellon_test name)
  cmake_parse_arguments(T "RUN_SERIAL" "TIMEOUT;BACKEND" "SOURCES;LIBRARIES;LABELS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set(serial "")
  if(T_RUN_SERIAL)
    set(serial RUN_SERIAL TRUE)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBRARIES} GTest::gtest GTest::gtest_main quellon_options)
  if(T_BACKEND)
    set_target_properties(${name} PROPERTIES QUELLON_PLATFORM_BACKEND ${T_BACKEND})
  endif()
  target_compile_definitions(${name} PRIVATE QUELLON_SOURCE_DIR="${QUELLON_TEST_SOURCE_DIR}" QUELLON_BINARY_DIR="${QUELLON_TEST_BINARY_DIR}")
  # One label made of all of them: a list would lose all but its first entry on its way into the
  # discovered test list, and ctest -L / -LE match labels as regular expressions anyway
  string(REPLACE ";" "," labels "${T_LABELS}")
  # Listing the cases of a Windows program under Wine can take longer than the default 5 s
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${labels}" TIMEOUT ${T_TIMEOUT} ${serial})
  if("thread" IN_LIST T_LABELS)
    if(NOT TARGET quellon_thread_tests)
      add_custom_target(quellon_thread_tests)
    endif()
    add_dependencies(quellon_thread_tests ${name})
  endif()
endfunction()

# The command words before a program of this build when a test program starts another through the
# shell: the emulator that runs the 32-bit x86 Linux build's programs here, whether or not the kernel
# could; none elsewhere (Wine's programs start Windows programs themselves)
set(QUELLON_TEST_LAUNCHER "")
if(CMAKE_CROSSCOMPILING_EMULATOR AND NOT WIN32)
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " QUELLON_TEST_LAUNCHER)
  string(APPEND QUELLON_TEST_LAUNCHER " ")
endif()

# The source and build trees as the test programs see them: a Windows build that runs under Wine on
# this machine reaches them through Wine's drive Z:, the root of the Unix file system
if(WIN32 AND CMAKE_CROSSCOMPILING AND CMAKE_HOST_UNIX)
  set(QUELLON_TEST_SOURCE_DIR "Z:${PROJECT_SOURCE_DIR}")
  set(QUELLON_TEST_BINARY_DIR "Z:${PROJECT_BINARY_DIR}")
else()
  set(QUELLON_TEST_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
  set(QUELLON_TEST_BINARY_DIR "${PROJECT_BINARY_DIR}")
endif()

# quellon_wine_launcher(<target> [KEYBOARD]): for a Windows build made on Linux, a shell script next
# to the target's .exe, named like the target without .exe, that runs it under Wine
# (tools/scripts/wine-run.sh). The Linux end-to-end suites start the Windows programs through these.
# With KEYBOARD, for a program that reads the keys, the script first lets go of every key that the
# Wine session still holds down (tests/Support/ReleaseKeys.cpp), when the tests are built.
function(quellon_wine_launcher target)
  cmake_parse_arguments(PARSE_ARGV 1 launcher "KEYBOARD" "" "")
  if(WIN32 AND CMAKE_CROSSCOMPILING AND CMAKE_HOST_UNIX)
    set(run "${PROJECT_SOURCE_DIR}/tools/scripts/wine-run.sh")
    set(release "")
    if(launcher_KEYBOARD)
      set(keys "${PROJECT_BINARY_DIR}/bin/quellon-release-keys.exe")
      set(release "if [ -f \"${keys}\" ]; then \"${run}\" \"${keys}\"; fi\n")
    endif()
    file(GENERATE OUTPUT "$<TARGET_FILE_DIR:${target}>/$<TARGET_FILE_BASE_NAME:${target}>"
      CONTENT "#!/bin/sh\n${release}exec \"${run}\" \"$(dirname \"$0\")/$<TARGET_FILE_NAME:${target}>\" \"$@\"\n"
      FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endfunction()
