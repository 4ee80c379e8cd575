// A fixed ring under one mutex: pushes come from the backends' reader threads a few at a time, and
// one take a frame empties it, so nothing waits long and nothing allocates after the start
#include "Engine/Platform/InputTransitions.h"

#include <array>
#include <mutex>

namespace quellon::Platform
{
	namespace
	{
		struct sQueue
		{
			std::mutex mutex;
			std::array<sInputTransition, InputTransitionCapacity> ring{};
			std::size_t first = 0;
			std::size_t count = 0;
			std::size_t droppedCount = 0;
		};

		sQueue& GetQueue()
		{
			// Never destroyed: a reader thread may still push while the program's statics are destroyed
			static sQueue* const queue = new sQueue;
			return *queue;
		}
	}

	void PushInputTransition(const sInputTransition& i_transition)
	{
		sQueue& queue = GetQueue();
		const std::lock_guard<std::mutex> lock(queue.mutex);
		if (queue.count == queue.ring.size())
		{
			++queue.droppedCount;
			return;
		}
		queue.ring[(queue.first + queue.count) % queue.ring.size()] = i_transition;
		++queue.count;
	}

	std::size_t TakeInputTransitions(sInputTransition* const o_transitions, const std::size_t i_capacity, std::size_t& o_droppedCount)
	{
		sQueue& queue = GetQueue();
		const std::lock_guard<std::mutex> lock(queue.mutex);
		std::size_t taken = 0;
		while ((taken < i_capacity) && (queue.count > 0))
		{
			o_transitions[taken++] = queue.ring[queue.first];
			queue.first = (queue.first + 1) % queue.ring.size();
			--queue.count;
		}
		o_droppedCount = queue.droppedCount;
		queue.droppedCount = 0;
		return taken;
	}

	void ClearInputTransitions()
	{
		sQueue& queue = GetQueue();
		const std::lock_guard<std::mutex> lock(queue.mutex);
		queue.first = 0;
		queue.count = 0;
		queue.droppedCount = 0;
	}
}
