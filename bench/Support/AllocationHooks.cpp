// The process's allocation functions, each telling the benchmark before it allocates through glibc
#include "bench/Support/AllocationHooks.h"

#include <cstddef>
#include <new>

extern "C"
{
	// The C library's own entry points: calling malloc from the replacements would only lead back
	// into them.
	void* __libc_malloc(std::size_t);
	void* __libc_calloc(std::size_t, std::size_t);
	void* __libc_realloc(void*, std::size_t);
	void __libc_free(void*);

	void* malloc(std::size_t i_size)
	{
		quellon::Bench::CountAllocation();
		return __libc_malloc(i_size);
	}
	void* calloc(std::size_t i_count, std::size_t i_size)
	{
		quellon::Bench::CountAllocation();
		return __libc_calloc(i_count, i_size);
	}
	// Counts as one allocation even when the block is resized in place.
	void* realloc(void* i_pointer, std::size_t i_size)
	{
		quellon::Bench::CountAllocation();
		return __libc_realloc(i_pointer, i_size);
	}
	void free(void* i_pointer)
	{
		__libc_free(i_pointer);
	}
}

// Goes past the replaced malloc, so one new is counted once, not twice.
void* operator new(std::size_t i_size)
{
	quellon::Bench::CountAllocation();
	// A zero size becomes 1, since malloc may return null for 0 and that would look like a failure
	// here.
	if (void* const pointer = __libc_malloc(i_size ? i_size : 1))
	{
		return pointer;
	}
	throw std::bad_alloc();
}
void* operator new[](std::size_t i_size)
{
	// Forwards without counting, as the call below already does.
	return operator new(i_size);
}
void* operator new(std::size_t i_size, const std::nothrow_t&) noexcept
{
	quellon::Bench::CountAllocation();
	return __libc_malloc(i_size ? i_size : 1);
}
void* operator new[](std::size_t i_size, const std::nothrow_t&) noexcept
{
	return operator new(i_size, std::nothrow);
}
void operator delete(void* i_pointer) noexcept
{
	__libc_free(i_pointer);
}
void operator delete[](void* i_pointer) noexcept
{
	__libc_free(i_pointer);
}
// The size isn't needed: the heap knows each block's own.
void operator delete(void* i_pointer, std::size_t) noexcept
{
	__libc_free(i_pointer);
}
void operator delete[](void* i_pointer, std::size_t) noexcept
{
	__libc_free(i_pointer);
}
