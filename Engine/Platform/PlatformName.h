#pragma once

// The system's name as the program's messages give it ("Linux failed to ...", "Windows couldn't
// ..."): a string literal, so that it joins the text around it at compile time
#if defined(_WIN32)
#define QUELLON_PLATFORM_NAME "Windows"
#elif defined(__EMSCRIPTEN__)
#define QUELLON_PLATFORM_NAME "The browser"
#else
#define QUELLON_PLATFORM_NAME "Linux"
#endif
