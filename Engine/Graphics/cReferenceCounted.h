#pragma once

#include <atomic>
#include <cstdint>

namespace quellon::Graphics
{
	// The count of a resource that is shared by pointer: it starts at 1 for whoever made the resource,
	// and the release that takes it to 0 calls tResource::Destroy, which gives back what the resource
	// holds and deletes it (on the releasing thread)
	template <class tResource>
	class cReferenceCounted
	{
	public:
		// Any thread
		void AddReference() noexcept
		{
			referenceCount.fetch_add(1);
		}
		// Returns the new count; at 0 the resource is gone
		std::uint16_t Release()
		{
			const auto newCount = static_cast<std::uint16_t>(referenceCount.fetch_sub(1) - 1);
			if (newCount == 0)
			{
				static_cast<tResource*>(this)->Destroy();
			}
			return newCount;
		}
		std::uint16_t GetReferenceCount() const noexcept { return referenceCount.load(); }

		cReferenceCounted(const cReferenceCounted&) = delete;
		cReferenceCounted& operator=(const cReferenceCounted&) = delete;

	protected:
		cReferenceCounted() noexcept = default;
		~cReferenceCounted() = default;

	private:
		std::atomic<std::uint16_t> referenceCount = 1;
	};
}
