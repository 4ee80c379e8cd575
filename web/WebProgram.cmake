# The program for the page (cmake --preset web): quellon.js, quellon.wasm and quellon.data (data/,
# preloaded into the program's files at /data) in build-web/bin/, with the page's files beside them.
# Included by Game/CMakeLists.txt for the target quellon.
target_sources(quellon PRIVATE ${PROJECT_SOURCE_DIR}/Game/WebBench.cpp)
target_link_libraries(quellon PRIVATE quellon_inputbuffer_tool)
target_link_options(quellon PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  # The simulation, the log's writer and the terminal echo are threads from the start: their
  # workers are made before main runs, since a worker only starts once the main thread returns to
  # the browser
  -sPTHREAD_POOL_SIZE=8
  -sINITIAL_MEMORY=134217728
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_quellon_ApplyTableText,_quellon_GetFrameCount,_quellon_IsRuleLine,_quellon_DrawTimeline
  -sEXPORTED_RUNTIME_METHODS=FS,UTF8ToString,stringToUTF8,lengthBytesUTF8,ccall
  -sENVIRONMENT=web,worker
  --preload-file ${PROJECT_SOURCE_DIR}/data@/data
  --exclude-file ${PROJECT_SOURCE_DIR}/data/Icons)
set_property(TARGET quellon APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/web/WebProgram.cmake)
# The page and its script next to the program
foreach(file index.html quellon-page.js quellon-page.css)
  configure_file(${PROJECT_SOURCE_DIR}/web/page/${file} ${PROJECT_BINARY_DIR}/bin/${file} COPYONLY)
endforeach()
