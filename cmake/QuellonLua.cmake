# Lua 5.4 as the target quellon_lua: Debian's package on Linux; for Windows, Lua's C library built
# with the cross compiler from Debian's source package of Lua 5.4 (fetched with apt-get source).
if(WIN32)
  set(QUELLON_LUA_SOURCE_DIR "" CACHE PATH "Unpacked source of Debian's lua5.4 package (fetched when empty)")
  if(NOT QUELLON_LUA_SOURCE_DIR)
    execute_process(
      COMMAND ${PROJECT_SOURCE_DIR}/tools/scripts/fetch-lua-source.sh ${PROJECT_SOURCE_DIR}/build-lua-source
      OUTPUT_VARIABLE fetched OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE fetchResult)
    if(NOT fetchResult EQUAL 0 OR NOT EXISTS ${fetched}/src/lua.h)
      message(FATAL_ERROR "Debian's source package of Lua 5.4 could not be fetched (tools/scripts/fetch-lua-source.sh)")
    endif()
    set(QUELLON_LUA_SOURCE_DIR ${fetched} CACHE PATH "Unpacked source of Debian's lua5.4 package (fetched when empty)" FORCE)
  endif()
  file(GLOB lua_sources ${QUELLON_LUA_SOURCE_DIR}/src/*.c)
  # The library only: not the stand-alone interpreter and compiler
  list(FILTER lua_sources EXCLUDE REGEX "/(lua|luac)\\.c$")
  add_library(quellon_lua STATIC ${lua_sources})
  target_include_directories(quellon_lua SYSTEM PUBLIC ${QUELLON_LUA_SOURCE_DIR}/src)
  # Lua's own code, compiled as C the way its makefile does; our warning flags are not for it
  target_compile_definitions(quellon_lua PRIVATE LUA_COMPAT_5_3)
  target_compile_options(quellon_lua PRIVATE -w)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.4)
  add_library(quellon_lua INTERFACE)
  target_link_libraries(quellon_lua INTERFACE PkgConfig::LUA)
endif()
