#pragma once

// Init priorities for process-wide objects whose exit handlers may still log. An object that is
// constructed earlier is destroyed later, so the log, constructed first, closes after all of them,
// and the others run in the order: rendering context, shader registry, events, constant buffers.
// Use: static cThing s_thing __attribute__((init_priority(QUELLON_EXIT_ORDER_EVENTS)));
#define QUELLON_EXIT_ORDER_LOG 101
#define QUELLON_EXIT_ORDER_CONSTANT_BUFFERS 102
#define QUELLON_EXIT_ORDER_EVENTS 103
#define QUELLON_EXIT_ORDER_SHADER_REGISTRY 104
#define QUELLON_EXIT_ORDER_RENDERING_CONTEXT 105
