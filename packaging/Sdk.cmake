# The SDK, for applications of one's own built outside this tree: the headers that an application
# includes, the engine's static libraries with the native backend and the entry point, the CMake
# package (find_package(quellon) gives quellon:: targets and quellon_add_application), the
# standard shaders and the template. All of it is the install component "Development".
include(CMakePackageConfigHelpers)

set(quellon_sdk_cmake_dir lib/cmake/quellon)
# Not share/quellon: with the prefix ~/.local that is the game's user folder ($XDG_DATA_HOME/quellon)
set(quellon_sdk_data_dir share/quellon-sdk)

# What an application includes: the application class and its start, graphics, math, the log,
# files, result codes, the keyboard and pads, and what those include (the SDK test compiles each one alone)
set(quellon_public_headers
  Engine/Application/Run.h Engine/Application/iApplication.h
  Engine/Foundation/Files.h Engine/Foundation/Log.h Engine/Foundation/ResultCodes.h Engine/Foundation/iLogLineSink.h
  Engine/Foundation/Sync/cEvent.h Engine/Foundation/Sync/cThread.h
  Engine/Graphics/Graphics.h Engine/Graphics/cEffect.h Engine/Graphics/cMesh.h Engine/Graphics/cReferenceCounted.h
  Engine/Math/FloatEvaluation.h Engine/Math/cMatrix4x4.h Engine/Math/cQuaternion.h Engine/Math/sBodyState.h Engine/Math/sVector3.h
  Engine/Platform/InputTransitions.h Engine/Platform/Keyboard.h Engine/Platform/Pads.h Engine/Platform/ProgramEntry.h Engine/Platform/Threads.h
  Engine/Platform/Types.h)
foreach(header IN LISTS quellon_public_headers)
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/${header} DESTINATION include/quellon/${folder} COMPONENT Development)
endforeach()

# The SDK's own guide and its reference (the public headers with their comments), beside the
# copyright in share/doc/quellon-dev
set(api_reference ${CMAKE_CURRENT_BINARY_DIR}/sdk/api-reference.txt)
list(TRANSFORM quellon_public_headers PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE public_header_paths)
add_custom_command(OUTPUT ${api_reference}
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${api_reference} -DSOURCE=${PROJECT_SOURCE_DIR} "-DHEADERS=${quellon_public_headers}"
    -P ${CMAKE_CURRENT_SOURCE_DIR}/sdk/QuellonApiReference.cmake
  DEPENDS ${public_header_paths} ${CMAKE_CURRENT_SOURCE_DIR}/sdk/QuellonApiReference.cmake
  COMMENT "Gathering the SDK's reference from its headers"
  VERBATIM)
add_custom_target(quellon_sdk_reference ALL DEPENDS ${api_reference})
install(FILES ${PROJECT_SOURCE_DIR}/docs/writing-an-application.md ${api_reference} DESTINATION share/doc/quellon-dev COMPONENT Development)

# The names an application sees: quellon::application, quellon::platform_native, ...
if(WIN32)
  set(system_library quellon_platform_win32_system)
  set(native_library quellon_platform_win32)
  set(quellon_sdk_system "Windows (${CMAKE_SYSTEM_PROCESSOR})")
else()
  set(system_library quellon_platform_posix)
  set(native_library quellon_platform_x11)
  set(quellon_sdk_system "Linux")
endif()
set_target_properties(quellon_application PROPERTIES EXPORT_NAME application)
set_target_properties(quellon_graphics PROPERTIES EXPORT_NAME graphics)
set_target_properties(quellon_foundation PROPERTIES EXPORT_NAME foundation)
set_target_properties(quellon_math PROPERTIES EXPORT_NAME math)
set_target_properties(quellon_options PROPERTIES EXPORT_NAME options)
set_target_properties(quellon_lua PROPERTIES EXPORT_NAME lua)
set_target_properties(quellon_platform_backend PROPERTIES EXPORT_NAME platform_backend)
set_target_properties(quellon_platform_entry PROPERTIES EXPORT_NAME entry)
set_target_properties(${system_library} PROPERTIES EXPORT_NAME platform_system)
set_target_properties(${native_library} PROPERTIES EXPORT_NAME platform_native)
install(TARGETS quellon_application quellon_graphics quellon_foundation quellon_math quellon_options quellon_lua quellon_platform_backend
    quellon_platform_entry ${system_library} ${native_library}
  EXPORT quellonTargets
  ARCHIVE DESTINATION lib COMPONENT Development
  OBJECTS DESTINATION lib/quellon-sdk COMPONENT Development)
install(EXPORT quellonTargets NAMESPACE quellon:: DESTINATION ${quellon_sdk_cmake_dir} COMPONENT Development)

configure_package_config_file(sdk/quellonConfig.cmake.in ${CMAKE_CURRENT_BINARY_DIR}/sdk/quellonConfig.cmake
  INSTALL_DESTINATION ${quellon_sdk_cmake_dir}
  PATH_VARS quellon_sdk_data_dir)
# A build of another version may be incompatible in any header, so only the same version matches
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/sdk/quellonConfigVersion.cmake COMPATIBILITY ExactVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/sdk/quellonConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/sdk/quellonConfigVersion.cmake
    sdk/QuellonApplication.cmake sdk/QuellonCheckShader.cmake
  DESTINATION ${quellon_sdk_cmake_dir} COMPONENT Development)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/Shaders DESTINATION ${quellon_sdk_data_dir}/data COMPONENT Development)

# The template that quellon-new copies: the application, its CMakeLists.txt, and a data folder with
# the standard shaders and a mesh (the teapot, until the user's own model replaces it)
set(template_dir ${quellon_sdk_data_dir}/Template)
install(FILES ${PROJECT_SOURCE_DIR}/examples/Template/CMakeLists.txt ${PROJECT_SOURCE_DIR}/examples/Template/MyApplication.cpp
  DESTINATION ${template_dir} COMPONENT Development)
install(FILES ${PROJECT_SOURCE_DIR}/data/Shaders/Vertex/standard.shader DESTINATION ${template_dir}/data/Shaders/Vertex COMPONENT Development)
install(FILES ${PROJECT_SOURCE_DIR}/data/Shaders/Fragment/standard.shader DESTINATION ${template_dir}/data/Shaders/Fragment COMPONENT Development)
install(FILES ${PROJECT_SOURCE_DIR}/data/Meshes/teapot.mesh DESTINATION ${template_dir}/data/Meshes RENAME model.mesh COMPONENT Development)
configure_file(${PROJECT_SOURCE_DIR}/examples/Template/quellon-new.in ${CMAKE_CURRENT_BINARY_DIR}/sdk/quellon-new @ONLY)
install(PROGRAMS ${CMAKE_CURRENT_BINARY_DIR}/sdk/quellon-new DESTINATION bin COMPONENT Development)
if(NOT WIN32)
  # The mesh tool imports the user's models (meshgen import); the Windows SDK's users run the
  # Linux SDK's
  install(TARGETS quellon_meshgen_tool RUNTIME DESTINATION bin COMPONENT Development)
endif()

if(WIN32)
  # The Windows SDK as a zip, for building Windows applications on Linux: the Development component
  # and a toolchain file for its MinGW-w64 compilers, in one folder named like the zip. Made by
  # cmake --build <build> --target quellon_sdk_zip, into <build>/package.
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(sdk_system win64)
  else()
    set(sdk_system win32)
  endif()
  set(sdk_name quellon-sdk-${PROJECT_VERSION}-${sdk_system})
  set(quellon_sdk_toolchain Toolchain-${QUELLON_MINGW_TRIPLET}.cmake)
  configure_file(sdk/Toolchain-w64-mingw32.cmake.in ${CMAKE_CURRENT_BINARY_DIR}/sdk/${quellon_sdk_toolchain} @ONLY)
  # The Wine runner of this tree, to start an application under Wine on Linux; in the zip its Wine
  # prefix lies beside it instead of in the tree's build-wine-prefix
  file(READ ${PROJECT_SOURCE_DIR}/tools/scripts/wine-run.sh wine_runner)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/scripts/wine-run.sh)
  string(REPLACE [[root=$(cd "$(dirname "$0")/../.." && pwd)]] [[root=$(cd "$(dirname "$0")" && pwd)]] zip_wine_runner "${wine_runner}")
  if(zip_wine_runner STREQUAL wine_runner)
    message(FATAL_ERROR "tools/scripts/wine-run.sh no longer finds its root as the SDK zip's copy expects")
  endif()
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/sdk/zip/wine-run.sh "${zip_wine_runner}")
  file(CHMOD ${CMAKE_CURRENT_BINARY_DIR}/sdk/zip/wine-run.sh PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(staging ${CMAKE_CURRENT_BINARY_DIR}/sdk-zip)
  add_custom_target(quellon_sdk_zip
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${staging}
    COMMAND ${CMAKE_COMMAND} -E env --unset=DESTDIR ${CMAKE_COMMAND} --install ${PROJECT_BINARY_DIR} --component Development --prefix ${staging}/${sdk_name}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_BINARY_DIR}/sdk/${quellon_sdk_toolchain} ${staging}/${sdk_name}/
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_BINARY_DIR}/sdk/zip/wine-run.sh ${staging}/${sdk_name}/
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/package
    COMMAND ${CMAKE_COMMAND} -E chdir ${staging} ${CMAKE_COMMAND} -E tar cf ${PROJECT_BINARY_DIR}/package/${sdk_name}.zip --format=zip ${sdk_name}
    COMMENT "Making package/${sdk_name}.zip"
    VERBATIM)
  add_dependencies(quellon_sdk_zip quellon_sdk_reference quellon_application quellon_graphics quellon_foundation quellon_math quellon_lua quellon_platform_entry
    ${system_library} ${native_library})
endif()

if(NOT WIN32)
  # pkg-config's view of the same, for builds without CMake: the entry point's object, the
  # libraries in link order (the backend after the engine's), and what they link. Shaders are then
  # the build's own to check.
  # In the architecture's own folder where Debian has one (lib/x86_64-linux-gnu/pkgconfig), where
  # pkg-config looks and a cross build's doesn't: the libraries are this architecture's
  set(pkgconfig_dir lib/pkgconfig)
  set(pkgconfig_prefix "\${pcfiledir}/../..")
  if(CMAKE_LIBRARY_ARCHITECTURE)
    set(pkgconfig_dir lib/${CMAKE_LIBRARY_ARCHITECTURE}/pkgconfig)
    set(pkgconfig_prefix "\${pcfiledir}/../../..")
  endif()
  file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/sdk/quellon.pc CONTENT
"prefix=${pkgconfig_prefix}
includedir=\${prefix}/include/quellon
libdir=\${prefix}/lib

Name: quellon
Description: The quellon real-time 3D framework's SDK (static libraries)
Version: ${PROJECT_VERSION}
Requires: lua5.4 x11 xi gl glx glu
Cflags: -std=c++20 -ffp-contract=off -I\${includedir}
Libs: \${libdir}/quellon-sdk/objects-$<CONFIG>/quellon_platform_entry/X11/Main.cpp.o -L\${libdir} -lquellon_application -lquellon_graphics -lquellon_foundation -lquellon_math -lquellon_platform_x11 -lquellon_platform_posix -pthread -ldl
")
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/sdk/quellon.pc DESTINATION ${pkgconfig_dir} COMPONENT Development)
endif()
