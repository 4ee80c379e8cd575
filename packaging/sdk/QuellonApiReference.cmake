# cmake -DOUTPUT=<file> -DSOURCE=<tree> -DHEADERS=<a;b;...> -P QuellonApiReference.cmake
# The SDK's reference: each public header as the SDK installs it, under its include path, in the
# order the SDK lists them. The headers' comments are the API's documentation.
file(WRITE ${OUTPUT} "The quellon SDK's interface: every header an application may include, with its comments.\n"
  "Include each as #include \"<path>\" with the SDK's include/quellon folder on the include path\n"
  "(find_package(quellon) and pkg-config's quellon give it).\n")
foreach(header IN LISTS HEADERS)
  file(READ ${SOURCE}/${header} text)
  file(APPEND ${OUTPUT} "\n================================================================\n${header}\n"
    "================================================================\n${text}")
endforeach()
