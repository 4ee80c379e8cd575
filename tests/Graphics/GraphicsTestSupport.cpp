/*
 * Gives the renderer tests their surroundings: a directory with shaders and an open log, mesh
 * files made in memory, a real window, and helper processes whose end can be examined. A pixel
 * test works out with ProjectToPixel where a point should land and hands that position to
 * ReadPresentedPixel, as both count from the bottom left. A process test passes the status from
 * RunInTheDirectory to EndedBySignal first, because GetExitCode means something only for a process
 * that exited by itself.
 */
#include "GraphicsTestSupport.h"

#include "Engine/Foundation/Log.h"
#include "Engine/Platform/Window.h"

#include <GL/gl.h>

#include <cstdlib>
#include <ostream>

namespace quellon::Tests
{
	cGraphicsTestDirectory::cGraphicsTestDirectory()
		: cTestDirectory(eLog::OpenedNow)
	{
		// The relative paths count on the base class having made the test's directory the current
		// one. The copy creates data/Shaders but not its parent, so data has to exist first.
		std::filesystem::create_directory("data");
		std::filesystem::copy(std::filesystem::path(QUELLON_SOURCE_DIR) / "tests/Graphics/fixtures/Shaders", "data/Shaders",
			std::filesystem::copy_options::recursive);
	}

	int RunInTheDirectory(const std::string& i_command)
	{
		// Whether closing succeeded is ignored; the caller gets the command's status alone.
		static_cast<void>(Log::CleanUp());
		return std::system(i_command.c_str());
	}

	// The layout is the vertex count, the index count, the vertices and then the indices. Three
	// vertices of 16 bytes and three indices of 2 make 4 + 48 + 6 = 58 bytes. Nothing is checked
	// here, so tests can build files with indices that the loader must refuse.
	std::string MakeMeshBytes(const std::vector<Graphics::cMesh::sVertex>& i_vertices, const std::vector<std::uint16_t>& i_indices)
	{
		std::string bytes;
		const auto append16 = [&bytes](const std::uint16_t i_value) {
			bytes.push_back(static_cast<char>(i_value & 0xFF));
			bytes.push_back(static_cast<char>(i_value >> 8));
		};
		// The counts are cut to 16 bits, so callers must stay within 65535 of each.
		append16(static_cast<std::uint16_t>(i_vertices.size()));
		append16(static_cast<std::uint16_t>(i_indices.size()));
		for (const auto& vertex : i_vertices)
		{
			// The build is little-endian like the file
			bytes.append(reinterpret_cast<const char*>(&vertex), sizeof(vertex));
		}
		for (const auto index : i_indices)
		{
			append16(index);
		}
		return bytes;
	}

	std::string MakeSquareMeshBytes(const float i_halfSize, const std::uint8_t i_red, const std::uint8_t i_green, const std::uint8_t i_blue,
		const bool i_clockwise)
	{
		const float h = i_halfSize;
		const std::vector<Graphics::cMesh::sVertex> vertices = {
			{ -h, -h, 0.0f, i_red, i_green, i_blue, 255 },
			{ h, -h, 0.0f, i_red, i_green, i_blue, 255 },
			{ h, h, 0.0f, i_red, i_green, i_blue, 255 },
			{ -h, h, 0.0f, i_red, i_green, i_blue, 255 },
		};
		// The corners run from bottom left around to top left, and both triangles share the
		// diagonal 0-2. Swapping the last two indices of each, as in 0, 1, 2 to 0, 2, 1, turns its
		// winding.
		const std::vector<std::uint16_t> counterClockwise = { 0, 1, 2, 0, 2, 3 };
		const std::vector<std::uint16_t> clockwise = { 0, 2, 1, 0, 3, 2 };
		return MakeMeshBytes(vertices, i_clockwise ? clockwise : counterClockwise);
	}

	namespace
	{
		std::intptr_t TestWindowProcedure(const Platform::tWindow i_window, const std::uint32_t i_message, const std::uintptr_t i_wParam,
			const std::intptr_t i_lParam)
		{
			// By the Win32 convention this message needs a nonzero answer for the creation to go
			// on.
			if (i_message == Platform::Messages::NcCreate)
			{
				return 1;
			}
			return Platform::DefaultWindowProcedure(i_window, i_message, i_wParam, i_lParam);
		}
	}

	// Each step needs the one before it. After a failure the remaining members keep their null or
	// zero values, which the destructor checks. ADD_FAILURE is used because GoogleTest's fatal
	// assertions can't be used in a constructor.
	cMainWindow::cMainWindow()
	{
		Platform::sWindowClass windowClass;
		windowClass.className = "QUELLON Graphics Test Window Class";
		windowClass.procedure = TestWindowProcedure;
		windowClass.instance = Platform::GetProgramInstance();
		m_class = Platform::RegisterWindowClass(windowClass);
		if (m_class == 0)
		{
			ADD_FAILURE() << "The test window's class couldn't be registered";
			return;
		}
		m_window = Platform::CreateWindow(m_class, "QUELLON Graphics Test", Platform::eWindowStyle::Main, windowClass.instance, nullptr);
		if (!m_window)
		{
			ADD_FAILURE() << "The test window couldn't be created";
			return;
		}
		Platform::ShowWindow(m_window, Platform::ShowNormal);
		Platform::sRect client;
		if (Platform::GetClientRect(m_window, client))
		{
			m_width = client.right;
			m_height = client.bottom;
		}
	}

	// The window goes first, since a class can't be unregistered while a window of it exists.
	cMainWindow::~cMainWindow()
	{
		if (m_window)
		{
			Platform::DestroyWindow(m_window);
		}
		if (m_class != 0)
		{
			Platform::UnregisterWindowClass(m_class, Platform::GetProgramInstance());
		}
	}

	sPixelPosition ProjectToPixel(const Math::cMatrix4x4& i_localToWorld, const Math::cMatrix4x4& i_worldToCamera,
		const Math::cMatrix4x4& i_cameraToProjected, const Math::sVector3& i_point, const std::int32_t i_width, const std::int32_t i_height)
	{
		// Column vectors on the right of column-major matrices
		const auto transform = [](const Math::cMatrix4x4& i_matrix, const double (&i_vector)[4], double (&o_result)[4]) {
			for (int row = 0; row < 4; ++row)
			{
				o_result[row] = 0.0;
				for (int column = 0; column < 4; ++column)
				{
					// Column-major: the element at row 0, column 3 is number 12.
					o_result[row] += static_cast<double>(i_matrix[static_cast<std::size_t>(4 * column + row)]) * i_vector[column];
				}
			}
		};
		const double local[4] = { i_point.x, i_point.y, i_point.z, 1.0 };
		double world[4], camera[4], clip[4];
		transform(i_localToWorld, local, world);
		transform(i_worldToCamera, world, camera);
		transform(i_cameraToProjected, camera, clip);
		// The divide needs a point in front of the camera; nothing is clipped here. In a window
		// 800 wide, x of 0 becomes pixel 400 and -1 becomes 0, while 1 gives 800, one past the
		// last pixel.
		const double ndcX = clip[0] / clip[3], ndcY = clip[1] / clip[3];
		return { static_cast<std::int32_t>((ndcX + 1.0) * 0.5 * i_width), static_cast<std::int32_t>((ndcY + 1.0) * 0.5 * i_height) };
	}

	void PrintTo(const sColor& i_color, std::ostream* const o_stream)
	{
		*o_stream << "(" << int(i_color.red) << ", " << int(i_color.green) << ", " << int(i_color.blue) << ")";
	}

	sColor ReadPresentedPixel(const sPixelPosition i_position)
	{
		glFinish();
		glReadBuffer(GL_BACK);
		GLubyte pixel[4] = {};
		glPixelStorei(GL_PACK_ALIGNMENT, 1);
		glReadPixels(i_position.x, i_position.y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
		return { pixel[0], pixel[1], pixel[2] };
	}

	bool EndedBySignal(const int i_systemStatus)
	{
		// A wait status: the low 7 bits are the signal; a shell between reports 128 + signal
		return ((i_systemStatus & 0x7F) != 0) || (GetExitCode(i_systemStatus) > 128);
	}

	// The exit code is in bits 8 to 15: a status of 256 is code 1. After a direct signal these
	// bits are 0, which looks like success.
	int GetExitCode(const int i_systemStatus)
	{
		return (i_systemStatus >> 8) & 0xFF;
	}
}
