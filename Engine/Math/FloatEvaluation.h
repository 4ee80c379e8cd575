#pragma once

// The math and the game's rules are specified in single precision and must give the same results
// on every build. A compiler that evaluates float expressions in a wider type (x87 code on 32-bit
// x86 keeps them in 80-bit registers) rounds only when a value is stored, so a comparison can see
// a sum that differs from the stored one. Build 32-bit x86 with -msse2 -mfpmath=sse.
#include <cfloat>

static_assert(FLT_EVAL_METHOD == 0, "float expressions must be evaluated in float (FLT_EVAL_METHOD 0); on 32-bit x86 build with -msse2 -mfpmath=sse");
