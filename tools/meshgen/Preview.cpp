// meshpreview <png> [meshes directory] [teapot dx] [teapot dy] [slots]
//
// Renders the board meshes where the game puts them, through the engine's own platform layer and
// renderer, reads the frame back and saves it as a PNG. A look at the result is the only way to
// judge legibility and overlaps, so the board shows a busy state: every mesh, six presses and six
// outputs, a filled buffer with presses at different ages, both markers and the teapot displaced
// as given (e.g. -0.45 0 for the far end of a dodge, 0 0.7 for the top of a jump).

#include "Engine/Foundation/Log.h"
#include "Engine/Graphics/Graphics.h"
#include "Engine/Graphics/cEffect.h"
#include "Engine/Graphics/cMesh.h"
#include "Engine/Math/cMatrix4x4.h"
#include "Engine/Math/sBodyState.h"
#include "Engine/Platform/Window.h"
#include "tools/imagefiles/PngWriter.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace
{
	using namespace quellon;

	constexpr std::int32_t width = 1280;
	constexpr std::int32_t height = 960;

	std::intptr_t PreviewWindowProcedure(const Platform::tWindow i_window, const std::uint32_t i_message, const std::uintptr_t i_wParam,
		const std::intptr_t i_lParam)
	{
		if (i_message == Platform::Messages::NcCreate)
		{
			return 1;
		}
		return Platform::DefaultWindowProcedure(i_window, i_message, i_wParam, i_lParam);
	}

	struct sPlaced
	{
		const char* mesh;
		bool animated;
		float x, y, z;
	};

	// What the board shows in the Attacking mode with a full history, five waiting presses and the teapot busy
	std::vector<sPlaced> MakeBoard(const float i_teapotDx, const float i_teapotDy, const int i_slots)
	{
		std::vector<sPlaced> board;
		const char* const icons[3] = { "icon_free", "icon_attack", "icon_air" };
		for (int i = 0; i < 3; ++i)
		{
			const float x = 1.9f * static_cast<float>(i) - 2.55f;
			board.push_back({ (i == 1) ? "button_on" : "button_off", false, x, 3.55f, -0.3f });
			board.push_back({ icons[i], false, x, 3.55f, 0.0f });
		}
		board.push_back({ "row_input", false, -3.35f, 2.2f, 0.0f });
		board.push_back({ "row_buffer", false, -3.35f, 0.9f, 0.0f });
		board.push_back({ "row_output", false, -3.35f, -0.4f, 0.0f });
		board.push_back({ "legend", false, 2.6f, 4.15f, 0.0f });
		board.push_back({ "mode_step", false, -3.6f, 4.2f, 0.0f });
		const char* const presses[4] = { "slot_light", "slot_heavy", "slot_dodge", "slot_jump" };
		for (int k = 0; k < 6; ++k)
		{
			board.push_back({ presses[k % 4], false, static_cast<float>(k) - 2.2f, 2.2f, 0.0f });
			board.push_back({ presses[(k + 1) % 4], false, static_cast<float>(k) - 2.2f, -0.4f, 0.0f });
		}
		for (int j = 0; j < i_slots; ++j)
		{
			board.push_back({ "slot_frame", false, static_cast<float>(j) - 2.2f, 0.9f, -0.4f });
		}
		// Waiting presses at different ages; the last slot stays empty
		const float fills[8] = { 0.9f, 0.6f, 0.3f, 0.1f, 0.0f, 0.5f, 0.2f, 0.0f };
		for (int j = 0; j + 1 < i_slots; ++j)
		{
			board.push_back({ presses[(j + 2) % 4], false, static_cast<float>(j) - 2.2f, 0.9f - 0.4f * fills[j], 0.0f });
		}
		board.push_back({ "marker", true, 1.0f - 2.2f, 1.32f, 0.0f });
		board.push_back({ "teapot", false, 2.95f + i_teapotDx, 0.6f + i_teapotDy, 0.0f });
		board.push_back({ "marker", false, 5.0f - 2.2f, 0.02f, 0.0f });
		return board;
	}
}

int main(int i_argumentCount, char** i_arguments)
{
	if (i_argumentCount < 2)
	{
		std::fprintf(stderr, "Usage: %s <png> [meshes directory] [teapot dx] [teapot dy] [slots]\n", i_arguments[0]);
		return 2;
	}
	const std::filesystem::path pngPath = std::filesystem::absolute(i_arguments[1]);
	const std::filesystem::path meshDirectory =
		std::filesystem::absolute((i_argumentCount > 2) ? i_arguments[2] : (std::string(QUELLON_SOURCE_DIR) + "/data/Meshes"));
	const float teapotDx = (i_argumentCount > 3) ? std::strtof(i_arguments[3], nullptr) : 0.0f;
	const float teapotDy = (i_argumentCount > 4) ? std::strtof(i_arguments[4], nullptr) : 0.0f;
	const int slots = (i_argumentCount > 5) ? std::atoi(i_arguments[5]) : 5;

	// The engine reads data/ and writes its log in the current directory: work in a scratch one
	std::error_code error;
	const std::filesystem::path work = std::filesystem::temp_directory_path() / "quellon-mesh-preview";
	std::filesystem::remove_all(work, error);
	std::filesystem::create_directories(work / "data", error);
	std::filesystem::create_directory_symlink(std::filesystem::path(QUELLON_SOURCE_DIR) / "data/Shaders", work / "data/Shaders", error);
	std::filesystem::create_directory_symlink(meshDirectory, work / "data/Meshes", error);
	std::filesystem::current_path(work, error);
	if (error || Log::Initialize().IsFailure())
	{
		std::fprintf(stderr, "The scratch directory %s couldn't be prepared\n", work.string().c_str());
		return 1;
	}

	int exitCode = 1;
	Platform::sWindowClass windowClass;
	windowClass.className = "QUELLON Mesh Preview";
	windowClass.procedure = PreviewWindowProcedure;
	windowClass.instance = Platform::GetProgramInstance();
	const Platform::tAtom atom = Platform::RegisterWindowClass(windowClass);
	const Platform::tWindow window = atom ? Platform::CreateWindow(atom, "Mesh preview", Platform::eWindowStyle::Main, windowClass.instance, nullptr) : nullptr;
	Platform::sRect outer, client;
	if (window && Platform::GetWindowRect(window, outer) && Platform::GetClientRect(window, client)
		&& Platform::MoveWindow(window, outer.left, outer.top, (outer.right - outer.left) - client.right + width,
			(outer.bottom - outer.top) - client.bottom + height, true))
	{
		Platform::ShowWindow(window, Platform::ShowNormal);
		Graphics::sInitializationParameters parameters;
		parameters.mainWindow = window;
		parameters.instance = windowClass.instance;
		if (Graphics::Initialize(parameters).IsSuccess())
		{
			Graphics::cEffect* standard = nullptr;
			Graphics::cEffect* animated = nullptr;
			std::map<std::string, Graphics::cMesh*> meshes;
			const std::vector<sPlaced> board = MakeBoard(teapotDx, teapotDy, slots);
			bool loaded = Graphics::cEffect::Load("data/Shaders/Fragment/standard.shader", standard).IsSuccess()
				&& Graphics::cEffect::Load("data/Shaders/Fragment/animatedColor.shader", animated).IsSuccess();
			for (const sPlaced& placed : board)
			{
				if (loaded && !meshes.count(placed.mesh))
				{
					Graphics::cMesh* mesh = nullptr;
					loaded = Graphics::cMesh::Load(("data/Meshes/" + std::string(placed.mesh) + ".mesh").c_str(), mesh).IsSuccess();
					meshes[placed.mesh] = mesh;
				}
			}
			// The first frame after the resize may still go to buffers of the old size, so the second is read
			for (int frame = 0; loaded && (frame < 2) && Graphics::WaitForSubmitSlot(1000).IsSuccess(); ++frame)
			{
				Graphics::SetClearColor(0.08f, 0.1f, 0.16f);
				const Math::cMatrix4x4 cameraToWorld(Math::cQuaternion(), Math::sVector3{ 0.2f, 1.0f, 10.0f });
				Graphics::SetCamera(Math::cMatrix4x4::CreateWorldToCamera(cameraToWorld),
					Math::cMatrix4x4::CreatePerspectiveProjection(0.785398163f, static_cast<float>(width) / static_cast<float>(height), 0.1f, 100.0f));
				for (const sPlaced& placed : board)
				{
					Motion::sBodyState body;
					body.position = { placed.x, placed.y, placed.z };
					Graphics::SubmitDraw(body, meshes[placed.mesh], placed.animated ? animated : standard, 0.0f);
				}
				Graphics::SetElapsedTime(0.25f, 0.0f);
				if (Graphics::SignalFrameSubmitted().IsFailure())
				{
					break;
				}
				Graphics::RenderFrame();
				if (frame == 1)
				{
					glFinish();
					glReadBuffer(GL_FRONT);
					glPixelStorei(GL_PACK_ALIGNMENT, 1);
					std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
					glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
					// Some software setups hand back an empty front buffer; the back buffer still holds
					// the frame there (swapping copies it out)
					if (std::all_of(rgba.begin(), rgba.end(), [](const std::uint8_t i_byte) { return i_byte == 0; }))
					{
						glReadBuffer(GL_BACK);
						glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
					}
					// OpenGL counts rows from the bottom
					std::vector<std::uint32_t> argb(static_cast<std::size_t>(width) * height);
					for (std::int32_t y = 0; y < height; ++y)
					{
						for (std::int32_t x = 0; x < width; ++x)
						{
							const std::uint8_t* p = &rgba[(static_cast<std::size_t>(height - 1 - y) * width + x) * 4];
							argb[static_cast<std::size_t>(y) * width + x] = 0xFF000000u | (std::uint32_t{ p[0] } << 16) | (std::uint32_t{ p[1] } << 8) | p[2];
						}
					}
					const std::vector<std::uint8_t> png = ImageFiles::EncodePng(argb.data(), width, height);
					std::ofstream file(pngPath, std::ios::binary | std::ios::trunc);
					file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
					exitCode = file ? 0 : 1;
				}
			}
			for (auto& [name, mesh] : meshes)
			{
				if (mesh)
				{
					mesh->Release();
				}
			}
			if (standard)
			{
				standard->Release();
			}
			if (animated)
			{
				animated->Release();
			}
		}
		static_cast<void>(Graphics::CleanUp());
	}
	if (window)
	{
		Platform::DestroyWindow(window);
	}
	if (atom)
	{
		Platform::UnregisterWindowClass(atom, windowClass.instance);
	}
	if (exitCode != 0)
	{
		std::ifstream log(Log::GetFileName());
		std::fprintf(stderr, "The preview failed; the log says:\n%s\n", std::string(std::istreambuf_iterator<char>(log), {}).c_str());
	}
	static_cast<void>(Log::CleanUp());
	return exitCode;
}
