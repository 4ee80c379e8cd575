// An application of one's own on the framework: a window that shows data/Meshes/model.mesh (or the
// parts model.0.mesh, model.1.mesh, ... of a model imported with --split), and Escape to end. quellon-new copied it from the SDK's template; everything here is yours to change.
#include "Engine/Application/Run.h"
#include "Engine/Foundation/Log.h"
#include "Engine/Graphics/Graphics.h"
#include "Engine/Graphics/cEffect.h"
#include "Engine/Graphics/cMesh.h"
#include "Engine/Math/cMatrix4x4.h"
#include "Engine/Math/sBodyState.h"
#include "Engine/Platform/Keyboard.h"
#include "Engine/Platform/ProgramEntry.h"

#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace
{
	using namespace quellon;

	class cMyApplication : public Application::iApplication
	{
		// The window: its size (settings.ini may override it), title and class (other programs
		// find the window by its class)
		void GetDefaultResolution(std::uint16_t& o_width, std::uint16_t& o_height) const override
		{
			o_width = 640;
			o_height = 480;
		}
		const char* GetWindowTitle() const override { return "MyApplication"; }
		const char* GetWindowClassName() const override { return "MyApplication Window Class"; }
		// The log is the application's own, so it can share a folder with another application
		const char* GetLogFileName() const override { return "MyApplication.log"; }

		// Main thread, before the loop starts: whatever can fail is loaded here, so a missing file
		// ends the start with the framework's message box
		cResultCode Initialize() override
		{
			if (const auto result = Graphics::cEffect::Load("data/Shaders/Fragment/standard.shader", m_effect); result.IsFailure())
			{
				return result;
			}
			// A model too big for one mesh file comes in parts, drawn together
			std::vector<std::string> paths;
			for (std::size_t part = 0; std::filesystem::exists("data/Meshes/model." + std::to_string(part) + ".mesh"); ++part)
			{
				paths.push_back("data/Meshes/model." + std::to_string(part) + ".mesh");
			}
			if (paths.empty())
			{
				paths.push_back("data/Meshes/model.mesh");
			}
			for (const std::string& path : paths)
			{
				Graphics::cMesh* mesh = nullptr;
				if (const auto result = Graphics::cMesh::Load(path.c_str(), mesh); result.IsFailure())
				{
					return result;
				}
				m_meshes.push_back(mesh);
			}
			// The model's origin in front of the camera, which looks down -z
			m_camera.position = Math::sVector3{ 0.0f, 0.0f, 3.0f };
			if (paths.size() == 1)
			{
				Log::Message("Showing %s; Escape ends", paths.front().c_str());
			}
			else
			{
				Log::Message("Showing %s to %s (%zu parts); Escape ends", paths.front().c_str(), paths.back().c_str(), paths.size());
			}
			return ResultCodes::Success;
		}
		// Main thread, after the loop ended, or after a failed start (then anything may be null)
		cResultCode CleanUp() override
		{
			for (Graphics::cMesh* const mesh : m_meshes)
			{
				mesh->Release();
			}
			m_meshes.clear();
			if (m_effect != nullptr)
			{
				m_effect->Release();
				m_effect = nullptr;
			}
			return ResultCodes::Success;
		}

		// Loop thread, once per iteration: the keys are polled
		void UpdateFromInput() override
		{
			Platform::ReadKeyboardState();
			if ((Platform::GetAsyncKeyState(Platform::VirtualKeys::Escape) & KeyDownMask) != 0)
			{
				Exit(0);
			}
		}
		// Loop thread, once per fixed simulation step (1/15 s)
		void UpdateSimulationFromTime(const float i_stepSeconds) override
		{
			m_model.Update(i_stepSeconds);
		}
		// Loop thread, once per frame: what to draw
		void SubmitRenderData(float, const float i_sinceLastStep) override
		{
			Graphics::SetClearColor(0.1f, 0.1f, 0.15f);
			const float aspectRatio = static_cast<float>(GetResolutionWidth()) / static_cast<float>(GetResolutionHeight());
			Graphics::SetCamera(Math::cMatrix4x4::CreateWorldToCamera(Math::cMatrix4x4(m_camera.orientation, m_camera.position)),
				Math::cMatrix4x4::CreatePerspectiveProjection(std::numbers::pi_v<float> / 4.0f, aspectRatio, 0.1f, 100.0f));
			for (Graphics::cMesh* const mesh : m_meshes)
			{
				Graphics::SubmitDraw(m_model, mesh, m_effect, i_sinceLastStep);
			}
		}

		// Bit 0 only says that the key went down since an earlier call
		static constexpr std::uint16_t KeyDownMask = 0xFFFE;

		// Each is drawn, so a model can have as many parts as a frame has draws (64)
		std::vector<Graphics::cMesh*> m_meshes;
		Graphics::cEffect* m_effect = nullptr;
		Motion::sBodyState m_model;
		Motion::sBodyState m_camera;
	};
}

// Called by the platform's entry point (main on Linux, WinMain on Windows)
std::int32_t quellon::Platform::RunProgram(const tInstance i_instance, const char* const i_commandLine, const std::int32_t i_showCommand)
{
	Application::sStartupArguments arguments;
	arguments.instance = i_instance;
	arguments.commandLine = i_commandLine;
	arguments.showCommand = i_showCommand;
	cMyApplication application;
	return Application::Run(application, arguments);
}
