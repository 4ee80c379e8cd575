#pragma once

// Every heap allocation of a benchmark program goes through malloc, calloc, realloc or operator new,
// which bench/Support/AllocationHooks.cpp replaces; each replacement calls this before allocating.
// The benchmark program defines it (and decides what to count), and links
// quellon_bench_allocation_hooks.
namespace quellon::Bench
{
	void CountAllocation();
}
