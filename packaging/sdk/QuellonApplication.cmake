# quellon_add_application(<name> [SOURCES] <files...>)
#   An application on the framework: main (Linux) or WinMain (Windows) calls the application's
#   quellon::Platform::RunProgram; the native backend is linked after the engine's libraries.
# quellon_add_shaders(<target> <files...>)
#   Checks each GLSL file as the OpenGL 4.20 core profile that the renderer compiles, so that an
#   error fails the build with its file and line, and copies it into the application's data folder.
#   A file below a folder named Vertex is a vertex shader, below Fragment a fragment shader.
# quellon_add_data(<target> <files or folders...>)
#   Copies other files (meshes, tables) into the application's data folder. A folder is copied with
#   all the files below it, those added later too (the build looks at the folder each time).
# The data folder is the application's folder, beside its program, with each file at its path
# relative to the calling CMakeLists.txt (data/Meshes/model.mesh stays data/Meshes/model.mesh):
# the program reads data/ from its working directory.

function(quellon_add_application name)
  set(sources ${ARGN})
  list(REMOVE_ITEM sources SOURCES)
  if(WIN32)
    add_executable(${name} WIN32 ${sources})
    # The program carries the C++ runtime, libgcc and winpthread, so it runs without MinGW's DLLs
    target_link_options(${name} PRIVATE -static)
  else()
    add_executable(${name} ${sources})
  endif()
  target_link_libraries(${name} PRIVATE quellon::entry quellon::application)
  set_target_properties(${name} PROPERTIES QUELLON_PLATFORM_BACKEND quellon::platform_native)
endfunction()

find_program(QUELLON_GLSLANG_VALIDATOR glslangValidator DOC "glslangValidator (Debian's glslang-tools), which checks shaders at build time")

# A file's path relative to the calling folder, for its place in the data folder
function(_quellon_data_path file o_source o_relative)
  get_filename_component(source ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  file(RELATIVE_PATH relative ${CMAKE_CURRENT_SOURCE_DIR} ${source})
  if(relative MATCHES "^\\.\\./")
    message(FATAL_ERROR "quellon: ${file} is outside ${CMAKE_CURRENT_SOURCE_DIR}, so it has no place in the data folder")
  endif()
  set(${o_source} ${source} PARENT_SCOPE)
  set(${o_relative} ${relative} PARENT_SCOPE)
endfunction()

function(quellon_add_shaders target)
  if(NOT QUELLON_GLSLANG_VALIDATOR)
    message(FATAL_ERROR "quellon_add_shaders needs glslangValidator (on Debian: apt-get install glslang-tools)")
  endif()
  set(stamps)
  foreach(file IN LISTS ARGN)
    _quellon_data_path(${file} source relative)
    get_filename_component(folder ${source} DIRECTORY)
    get_filename_component(folder ${folder} NAME)
    if(folder STREQUAL "Vertex")
      set(stage vert)
    elseif(folder STREQUAL "Fragment")
      set(stage frag)
    else()
      message(FATAL_ERROR "quellon_add_shaders: ${file} is in neither a Vertex nor a Fragment folder, so its stage is unknown")
    endif()
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/quellon_shaders/${target}/${relative}.checked)
    get_filename_component(stamp_folder ${stamp} DIRECTORY)
    file(MAKE_DIRECTORY ${stamp_folder})
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -DVALIDATOR=${QUELLON_GLSLANG_VALIDATOR} -DSTAGE=${stage} -DSHADER=${source}
        -P ${_quellon_sdk_cmake_dir}/QuellonCheckShader.cmake
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${source} $<TARGET_FILE_DIR:${target}>/${relative}
      COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
      DEPENDS ${source} ${_quellon_sdk_cmake_dir}/QuellonCheckShader.cmake
      COMMENT "Checking the shader ${relative}"
      VERBATIM)
    list(APPEND stamps ${stamp})
  endforeach()
  _quellon_add_data_target(${target} shaders ${stamps})
endfunction()

function(quellon_add_data target)
  set(stamps)
  set(files)
  foreach(item IN LISTS ARGN)
    get_filename_component(source ${item} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(IS_DIRECTORY ${source})
      # Each file on its own, at its own path: a folder handed to a copy would land inside the
      # folder it replaces at the next build. CONFIGURE_DEPENDS looks again at each build.
      file(GLOB_RECURSE found LIST_DIRECTORIES false CONFIGURE_DEPENDS ${source}/*)
      list(SORT found)
      list(APPEND files ${found})
    else()
      list(APPEND files ${item})
    endif()
  endforeach()
  foreach(file IN LISTS files)
    _quellon_data_path(${file} source relative)
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/quellon_data/${target}/${relative}.copied)
    get_filename_component(stamp_folder ${stamp} DIRECTORY)
    file(MAKE_DIRECTORY ${stamp_folder})
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${source} $<TARGET_FILE_DIR:${target}>/${relative}
      COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
      DEPENDS ${source}
      COMMENT "Copying ${relative}"
      VERBATIM)
    list(APPEND stamps ${stamp})
  endforeach()
  _quellon_add_data_target(${target} data ${stamps})
endfunction()

# The files are made before the program, so that a shader error stops the build before its link
function(_quellon_add_data_target target kind)
  set(name ${target}_quellon_${kind})
  set(index 1)
  while(TARGET ${name})
    math(EXPR index "${index} + 1")
    set(name ${target}_quellon_${kind}${index})
  endwhile()
  add_custom_target(${name} DEPENDS ${ARGN})
  add_dependencies(${target} ${name})
endfunction()

set(_quellon_sdk_cmake_dir ${CMAKE_CURRENT_LIST_DIR})
