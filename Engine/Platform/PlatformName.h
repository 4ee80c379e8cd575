#pragma once

// The system's name as the program's messages give it ("Linux failed to ...", "Windows couldn't
// ..."): a string literal, so that it joins the text around it at compile time
#ifdef _WIN32
#define QUELLON_PLATFORM_NAME "Windows"
#else
#define QUELLON_PLATFORM_NAME "Linux"
#endif
