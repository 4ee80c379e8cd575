# Lua 5.4 as the target quellon_lua: Debian's package on Linux; for Windows and the web, Lua's C
# library built with the cross compiler from Debian's source package of Lua 5.4 (fetched by the
# install script).
if(WIN32 OR EMSCRIPTEN)
  set(QUELLON_LUA_SOURCE_DIR "" CACHE PATH "Unpacked source of Debian's lua5.4 package (found in build-lua-source/ when empty)")
  set(lua_source_dir ${QUELLON_LUA_SOURCE_DIR})
  if(NOT lua_source_dir)
    # Fetched by tools/scripts/install-dependencies.sh, which ./test.sh and ./run.sh run first
    file(GLOB lua_source_dirs ${PROJECT_SOURCE_DIR}/build-lua-source/lua5.4-*)
    list(SORT lua_source_dirs)
    list(POP_BACK lua_source_dirs lua_source_dir)
  endif()
  if(NOT lua_source_dir OR NOT EXISTS ${lua_source_dir}/src/lua.h)
    message(FATAL_ERROR "The Windows and web builds need Debian's source package of Lua 5.4 in build-lua-source/: "
      "run tools/scripts/install-dependencies.sh (or tools/scripts/fetch-lua-source.sh build-lua-source), "
      "or set QUELLON_LUA_SOURCE_DIR to an unpacked lua5.4 source tree")
  endif()
  # Every C file of Lua's src/ but the stand-alone interpreter and compiler: Lua's makefile lists the
  # library's files, and a list here would only copy it
  file(GLOB lua_sources RELATIVE ${lua_source_dir}/src ${lua_source_dir}/src/*.c)
  list(REMOVE_ITEM lua_sources lua.c luac.c)
  list(TRANSFORM lua_sources PREPEND ${lua_source_dir}/src/)
  add_library(quellon_lua STATIC ${lua_sources})
  target_include_directories(quellon_lua SYSTEM PUBLIC $<BUILD_INTERFACE:${lua_source_dir}/src>)
  # Lua's own code, compiled as C the way its makefile does; our warning flags are not for it
  target_compile_definitions(quellon_lua PRIVATE LUA_COMPAT_5_3)
  target_compile_options(quellon_lua PRIVATE -w)
  if(EMSCRIPTEN)
    # Debian's luaconf.h names the architecture's folder of C modules from a header of the Debian
    # build; the browser loads no C modules, so any name serves
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/lua-multiarch/lua5.4-deb-multiarch.h
      "#define DEB_HOST_MULTIARCH \"wasm32-emscripten\"\n")
    target_include_directories(quellon_lua SYSTEM PUBLIC $<BUILD_INTERFACE:${CMAKE_CURRENT_BINARY_DIR}/lua-multiarch>)
  endif()
else()
  find_package(PkgConfig REQUIRED)
  # The installed SDK's package makes the same imported target (packaging/sdk/quellonConfig.cmake.in)
  pkg_check_modules(QUELLON_LUA REQUIRED IMPORTED_TARGET lua5.4)
  add_library(quellon_lua INTERFACE)
  target_link_libraries(quellon_lua INTERFACE PkgConfig::QUELLON_LUA)
endif()
