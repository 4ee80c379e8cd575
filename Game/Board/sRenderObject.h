#pragma once

#include "Engine/Foundation/ResultCodes.h"
#include "Engine/Math/sBodyState.h"
#include "Engine/Math/sVector3.h"

namespace quellon
{
	namespace Graphics
	{
		class cMesh;
		class cEffect;
	}

	// One drawable thing on the board: where it is, and one counted reference each to what it is
	// drawn as and with. Without a mesh or an effect it is not drawn.
	struct sRenderObject
	{
		Motion::sBodyState body;
		Graphics::cMesh* mesh = nullptr;
		Graphics::cEffect* effect = nullptr;

		sRenderObject() = default;
		// Gives back what it still holds, as CleanUp does
		~sRenderObject();
		sRenderObject(const sRenderObject&) = delete;
		sRenderObject& operator=(const sRenderObject&) = delete;

		// Failure, and nothing changes, when the mesh or the effect is missing
		cResultCode Initialize(Graphics::cMesh* i_mesh, Graphics::cEffect* i_effect, const Math::sVector3& i_position);
		// During play: the object shows another mesh, or (for a mesh that failed to load) none
		void SetMesh(Graphics::cMesh* i_mesh);
		// Gives back both references; safe on an object that holds nothing
		void CleanUp();

		// Appends a draw call for the body predicted at the offset (nothing without a mesh or an effect)
		void Submit(float i_timeOffset) const;
	};
}
