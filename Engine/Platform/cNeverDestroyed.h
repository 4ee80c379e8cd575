#pragma once

#include <new>

namespace quellon::Platform
{
	// An object that is built in place and never destroyed: for state that exit handlers, and
	// threads still running at exit, may use after every static destructor has run. Kept as a
	// function-local static, so it is built on first use, once, whichever thread comes first;
	// having no destructor of its own, it registers nothing to run at exit.
	template <typename tObject>
	class cNeverDestroyed
	{
	public:
		cNeverDestroyed()
		{
			new (m_storage) tObject();
		}
		cNeverDestroyed(const cNeverDestroyed&) = delete;
		cNeverDestroyed& operator=(const cNeverDestroyed&) = delete;

		tObject& Get()
		{
			return *std::launder(reinterpret_cast<tObject*>(m_storage));
		}

	private:
		alignas(tObject) unsigned char m_storage[sizeof(tObject)];
	};
}
