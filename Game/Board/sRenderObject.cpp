/*
 * Keeps one drawable object's mesh and effect referenced for as long as it points at them:
 * Initialize and SetMesh take or swap the references, CleanUp and the destructor give them back,
 * and Submit passes both on with the body.
 */
#include "Game/Board/sRenderObject.h"

#include "Engine/Graphics/Graphics.h"
#include "Engine/Graphics/cEffect.h"
#include "Engine/Graphics/cMesh.h"

namespace quellon
{
	sRenderObject::~sRenderObject()
	{
		CleanUp();
	}

	cResultCode sRenderObject::Initialize(Graphics::cMesh* const i_mesh, Graphics::cEffect* const i_effect, const Math::sVector3& i_position)
	{
		if (!i_mesh || !i_effect)
		{
			return ResultCodes::Failure;
		}
		SetMesh(i_mesh);
		// Initializing again with the same effect leaves its count alone, so the object holds one
		// reference, matching the single Release in CleanUp.
		if (i_effect != effect)
		{
			i_effect->AddReference();
			if (effect)
			{
				effect->Release();
			}
			effect = i_effect;
		}
		body.position = i_position;
		return ResultCodes::Success;
	}

	void sRenderObject::SetMesh(Graphics::cMesh* const i_mesh)
	{
		if (i_mesh == mesh)
		{
			return;
		}
		// The new reference first, so that a mesh is never let go of while it is still wanted
		if (i_mesh)
		{
			i_mesh->AddReference();
		}
		if (mesh)
		{
			mesh->Release();
		}
		mesh = i_mesh;
	}

	void sRenderObject::CleanUp()
	{
		if (mesh)
		{
			mesh->Release();
			mesh = nullptr;
		}
		if (effect)
		{
			effect->Release();
			effect = nullptr;
		}
	}

	void sRenderObject::Submit(const float i_timeOffset) const
	{
		Graphics::SubmitDraw(body, mesh, effect, i_timeOffset);
	}
}
