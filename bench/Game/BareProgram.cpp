// The bare minimum that the whole program is measured against: a window, an OpenGL 4.2 core context,
// the game's two effects and the board's meshes, and frames that draw every mesh with the standard
// effect until Escape is down. No log file worth the name, no settings, no loop thread, no game.
// The start-up benchmark runs it as a child process next to the real program.
#include "Engine/Foundation/Log.h"
#include "Engine/Graphics/ConstantBuffers.h"
#include "Engine/Graphics/Graphics.h"
#include "Engine/Graphics/OpenGlFunctions.h"
#include "Engine/Graphics/cEffect.h"
#include "Engine/Graphics/cMesh.h"
#include "Engine/Graphics/sRenderingContext.h"
#include "Engine/Math/cMatrix4x4.h"
#include "Engine/Platform/Keyboard.h"
#include "Engine/Platform/Messages.h"
#include "Engine/Platform/Window.h"
#include "Game/Board/BoardMeshes.h"

#include <cstdio>
#include <numbers>

int main()
{
	using namespace quellon;
	// The renderer logs its failures; a log is the one thing kept besides the drawing
	if (Log::Initialize().IsFailure())
	{
		return 1;
	}
	Platform::sWindowClass windowClass;
	windowClass.className = "QUELLON Bare Program Window Class";
	windowClass.procedure = Platform::DefaultWindowProcedure;
	windowClass.instance = Platform::GetProgramInstance();
	const Platform::tAtom atom = Platform::RegisterWindowClass(windowClass);
	const Platform::tWindow window = atom ? Platform::CreateWindow(atom, "QUELLON Bare Program", Platform::eWindowStyle::Main, windowClass.instance, nullptr) : nullptr;
	if (!window)
	{
		std::fprintf(stderr, "No window (is there an X display?)\n");
		return 1;
	}
	Platform::MoveWindow(window, 0, 0, 1280, 960, true);
	Platform::ShowWindow(window, Platform::ShowNormal);
	Graphics::sInitializationParameters parameters;
	parameters.mainWindow = window;
	parameters.instance = windowClass.instance;
	// Unpaced, as the real program runs beside it (frameRate = 0)
	parameters.framesPerSecond = 0;
	if (Graphics::Initialize(parameters).IsFailure())
	{
		return 1;
	}

	constexpr std::size_t MeshCount = BoardMeshCount;
	Graphics::cMesh* meshes[MeshCount] = {};
	Graphics::cEffect* standard = nullptr;
	Graphics::cEffect* animated = nullptr;
	if (Graphics::cEffect::Load("data/Shaders/Fragment/standard.shader", standard).IsFailure()
		|| Graphics::cEffect::Load("data/Shaders/Fragment/animatedColor.shader", animated).IsFailure())
	{
		return 1;
	}
	for (std::size_t i = 0; i < MeshCount; ++i)
	{
		if (Graphics::cMesh::Load(BoardMeshPaths[i], meshes[i]).IsFailure())
		{
			return 1;
		}
	}

	struct
	{
		Math::cMatrix4x4 worldToCamera, projection;
		float times[4] = {};
	} frameConstants;
	const Math::cMatrix4x4 cameraToWorld(Math::cQuaternion(), Math::sVector3{ 0.0f, 0.0f, 10.0f });
	frameConstants.worldToCamera = Math::cMatrix4x4::CreateWorldToCamera(cameraToWorld);
	frameConstants.projection = Math::cMatrix4x4::CreatePerspectiveProjection(std::numbers::pi_v<float> / 4.0f, 1280.0f / 960.0f, 0.1f, 100.0f);
	Math::cMatrix4x4 transforms[MeshCount];
	for (std::size_t i = 0; i < MeshCount; ++i)
	{
		transforms[i] = Math::cMatrix4x4(Math::cQuaternion(), Math::sVector3{ static_cast<float>(i % 6) * 1.5f - 3.75f, static_cast<float>(i / 6) * 1.5f - 1.5f, 0.0f });
	}
	glViewport(0, 0, 1280, 960);
	glEnable(GL_DEPTH_TEST);
	glDepthFunc(GL_LESS);
	glEnable(GL_CULL_FACE);
	glFrontFace(GL_CCW);
	Graphics::glUseProgram(standard->GetProgram());

	bool isRunning = true;
	while (isRunning)
	{
		glClearColor(0.08f, 0.1f, 0.16f, 1.0f);
		glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
		Graphics::glBindBuffer(GL_UNIFORM_BUFFER, Graphics::frameConstantBuffer.GetBufferId());
		Graphics::glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(frameConstants), &frameConstants);
		Graphics::glBindBuffer(GL_UNIFORM_BUFFER, Graphics::drawConstantBuffer.GetBufferId());
		for (std::size_t i = 0; i < MeshCount; ++i)
		{
			Graphics::glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(transforms[i]), &transforms[i]);
			Graphics::glBindVertexArray(meshes[i]->GetVertexArray());
			glDrawElements(GL_TRIANGLES, meshes[i]->GetIndexCount(), GL_UNSIGNED_SHORT, nullptr);
		}
		Platform::SwapBuffers(Graphics::renderingContext.deviceContext);
		Platform::sMessage message;
		while (Platform::PeekMessage(message))
		{
			Platform::DispatchMessage(message);
		}
		isRunning = (Platform::GetAsyncKeyState(Platform::VirtualKeys::Escape) & 0x8000) == 0;
	}

	for (auto* const mesh : meshes)
	{
		mesh->Release();
	}
	standard->Release();
	animated->Release();
	Graphics::CleanUp();
	Platform::DestroyWindow(window);
	Platform::UnregisterWindowClass(atom, windowClass.instance);
	Log::CleanUp();
	return 0;
}
