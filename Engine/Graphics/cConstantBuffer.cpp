/*
 * Manages one OpenGL uniform buffer whose size follows from its type. Initialize picks the size
 * and allocates the storage, Update overwrites all of it, and CleanUp deletes it; a buffer id of
 * zero means there is nothing to delete.
 */
#include "Engine/Graphics/cConstantBuffer.h"

#include "Engine/Foundation/Log.h"
#include "Engine/Graphics/OpenGlErrorText.h"
#include "Engine/Graphics/OpenGlFunctions.h"
#include "Engine/Graphics/sDrawConstants.h"
#include "Engine/Graphics/sFrameConstants.h"

namespace quellon::Graphics
{
	cConstantBuffer::~cConstantBuffer()
	{
		CleanUp();
	}

	cResultCode cConstantBuffer::Initialize()
	{
		// With Frame as 0 and DrawCall as 2, a type of 3 stops here, while 1 passes and ends in
		// the default case below.
		if (type >= 3)
		{
			Log::Error("A constant buffer is being initialized with the invalid type %u", static_cast<unsigned>(type));
			return ResultCodes::Failure;
		}
		switch (static_cast<eType>(type))
		{
		case eType::Frame:
			size = static_cast<std::uint32_t>(sizeof(sFrameConstants));
			break;
		case eType::DrawCall:
			size = static_cast<std::uint32_t>(sizeof(sDrawConstants));
			break;
		default:
			Log::Error("The size couldn't be calculated for a constant buffer of type %u", static_cast<unsigned>(type));
			return ResultCodes::Failure;
		}

		glGenBuffers(1, &bufferId);
		if (LogOpenGlError("OpenGL failed to get an unused uniform buffer ID"))
		{
			return ResultCodes::Failure;
		}
		// A failure from here on leaves the id set, so CleanUp can still delete the buffer.
		glBindBuffer(GL_UNIFORM_BUFFER, bufferId);
		if (LogOpenGlError("OpenGL failed to bind the new uniform buffer %u", bufferId))
		{
			return ResultCodes::Failure;
		}
		// The contents stay undefined until the first update
		glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(size), nullptr, GL_DYNAMIC_DRAW);
		if (LogOpenGlError("OpenGL failed to allocate the new uniform buffer %u", bufferId))
		{
			return ResultCodes::Failure;
		}
		return ResultCodes::Success;
	}

	// i_data must provide at least size bytes. The buffer is bound again because another one may
	// have taken the target since.
	void cConstantBuffer::Update(const void* const i_data)
	{
		glBindBuffer(GL_UNIFORM_BUFFER, bufferId);
		glBufferSubData(GL_UNIFORM_BUFFER, 0, static_cast<GLsizeiptr>(size), i_data);
	}

	cResultCode cConstantBuffer::CleanUp()
	{
		if (bufferId == 0)
		{
			return ResultCodes::Success;
		}
		auto result = ResultCodes::Success;
		glDeleteBuffers(1, &bufferId);
		if (LogOpenGlError("OpenGL failed to delete the constant buffer"))
		{
			result = ResultCodes::Failure;
		}
		// Cleared even after a failure, so the destructor's call after an explicit CleanUp does
		// nothing.
		bufferId = 0;
		return result;
	}
}
