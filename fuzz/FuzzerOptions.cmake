# Coverage for libFuzzer and the address and undefined-behaviour checks on every target of the
# build, so the engine code that a fuzz target calls is instrumented too. libFuzzer comes with clang.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "QUELLON_BUILD_FUZZERS needs clang as the C++ compiler (libFuzzer comes with it): configure with -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
endif()
if(QUELLON_SANITIZE)
  message(FATAL_ERROR "QUELLON_BUILD_FUZZERS brings its own sanitizers; leave QUELLON_SANITIZE empty")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
