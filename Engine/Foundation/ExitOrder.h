#pragma once

// Init priorities for process-wide objects whose exit handlers may still log. An object that is
// constructed earlier is destroyed later, so the log, constructed first, closes after all of them,
// and the others run in the order: rendering context, shader registry, events, constant buffers.
// Use: static cThing s_thing __attribute__((init_priority(QUELLON_EXIT_ORDER_EVENTS)));
// The end of the process itself (a run that a signal ended ends by that signal) comes after the log.
#define QUELLON_EXIT_ORDER_PROCESS_END 101
#define QUELLON_EXIT_ORDER_LOG 102
#define QUELLON_EXIT_ORDER_CONSTANT_BUFFERS 103
#define QUELLON_EXIT_ORDER_EVENTS 104
#define QUELLON_EXIT_ORDER_SHADER_REGISTRY 105
#define QUELLON_EXIT_ORDER_RENDERING_CONTEXT 106
