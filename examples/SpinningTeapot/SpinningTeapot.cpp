// The smallest application worth the name on the framework: one mesh, one effect, a camera, a key
// that changes what the simulation does, and Escape. docs/writing-an-application.md walks through it.
#include "Engine/Application/Run.h"
#include "Engine/Foundation/Log.h"
#include "Engine/Graphics/Graphics.h"
#include "Engine/Graphics/cEffect.h"
#include "Engine/Graphics/cMesh.h"
#include "Engine/Math/cMatrix4x4.h"
#include "Engine/Math/sBodyState.h"
#include "Engine/Platform/Keyboard.h"
#include "Engine/Platform/ProgramEntry.h"

#include <numbers>

namespace
{
	using namespace quellon;

	class cSpinningTeapot : public Application::iApplication
	{
		// The window: its size (settings.ini may override it), title and class, by which tests and
		// the status line find it
		void GetDefaultResolution(std::uint16_t& o_width, std::uint16_t& o_height) const override
		{
			o_width = 640;
			o_height = 480;
		}
		const char* GetWindowTitle() const override { return "Spinning teapot"; }
		const char* GetWindowClassName() const override { return "Quellon Spinning Teapot Window Class"; }

		// Main thread, before the loop starts: everything that can fail is loaded here, so a missing
		// file ends the start with the framework's message box instead of a broken frame
		cResultCode Initialize() override
		{
			if (const auto result = Graphics::cEffect::Load("data/Shaders/Fragment/standard.shader", m_effect); result.IsFailure())
			{
				return result;
			}
			if (const auto result = Graphics::cMesh::Load("data/Meshes/teapot.mesh", m_mesh); result.IsFailure())
			{
				return result;
			}
			m_teapot.angularSpeed = std::numbers::pi_v<float> / 2.0f;
			m_camera.position = Math::sVector3{ 0.0f, 0.5f, 3.0f };
			Log::Message("The teapot spins; Space turns it the other way, Escape ends");
			return ResultCodes::Success;
		}
		// Main thread, after the loop ended (or after a failed start: anything may still be null)
		cResultCode CleanUp() override
		{
			if (m_mesh != nullptr)
			{
				m_mesh->Release();
				m_mesh = nullptr;
			}
			if (m_effect != nullptr)
			{
				m_effect->Release();
				m_effect = nullptr;
			}
			return ResultCodes::Success;
		}

		// Loop thread, once per iteration: each time Space went down since the last iteration, taps
		// between two frames too, while this window has the focus; Escape while it is held
		void UpdateFromInput() override
		{
			Platform::ReadKeyboardState();
			if ((Platform::GetAsyncKeyState(Platform::VirtualKeys::Escape) & KeyDownMask) != 0)
			{
				Exit(0);
			}
			m_keys.Read(GetMainWindow());
			for (std::uint32_t press = 0; press < m_keys.GetDownCount(Platform::VirtualKeys::Space); ++press)
			{
				m_teapot.angularSpeed = -m_teapot.angularSpeed;
				Log::Message("The teapot now spins %s", (m_teapot.angularSpeed > 0.0f) ? "anticlockwise" : "clockwise");
			}
		}
		// Loop thread, once per fixed simulation step (1/15 s unless GetSimulationStepPeriod says otherwise)
		void UpdateSimulationFromTime(const float i_stepSeconds) override
		{
			m_teapot.Update(i_stepSeconds);
		}
		// Loop thread, once per frame: what to draw, extrapolated from the last step so that the
		// motion is smooth at any frame rate
		void SubmitRenderData(float, const float i_sinceLastStep) override
		{
			Graphics::SetClearColor(0.1f, 0.1f, 0.15f);
			const float aspectRatio = static_cast<float>(GetResolutionWidth()) / static_cast<float>(GetResolutionHeight());
			Graphics::SetCamera(Math::cMatrix4x4::CreateWorldToCamera(Math::cMatrix4x4(m_camera.orientation, m_camera.position)),
				Math::cMatrix4x4::CreatePerspectiveProjection(std::numbers::pi_v<float> / 4.0f, aspectRatio, 0.1f, 100.0f));
			Graphics::SubmitDraw(m_teapot, m_mesh, m_effect, i_sinceLastStep);
		}

		// Bit 0 only says that the key went down since an earlier call
		static constexpr std::uint16_t KeyDownMask = 0xFFFE;

		Graphics::cMesh* m_mesh = nullptr;
		Graphics::cEffect* m_effect = nullptr;
		Motion::sBodyState m_teapot;
		Motion::sBodyState m_camera;
		Platform::cKeyChanges m_keys;
	};
}

// Called by the platform's entry point (main on Linux, WinMain on Windows)
std::int32_t quellon::Platform::RunProgram(const tInstance i_instance, const char* const i_commandLine, const std::int32_t i_showCommand)
{
	Application::sStartupArguments arguments;
	arguments.instance = i_instance;
	arguments.commandLine = i_commandLine;
	arguments.showCommand = i_showCommand;
	cSpinningTeapot application;
	return Application::Run(application, arguments);
}
