#pragma once

#include "Engine/Graphics/cMesh.h"
#include "Engine/Math/cMatrix4x4.h"
#include "Engine/Math/sVector3.h"
#include "Engine/Platform/Types.h"
#include "tests/Foundation/TestDirectory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quellon::Tests
{
	// A test directory with the shader fixtures copied to data/Shaders/, and the log open in it
	class cGraphicsTestDirectory : public cTestDirectory
	{
	public:
		cGraphicsTestDirectory();
	};

	// Runs a command line in the test's directory and returns std::system's status. A folder's log is
	// one process's, so this process closes its own first and the child's is the child's alone.
	int RunInTheDirectory(const std::string& i_command);

	using TestSupport::ReadWholeText;
	using TestSupport::WriteTextFile;

	// The bytes of a mesh file with these vertices and indices
	std::string MakeMeshBytes(const std::vector<Graphics::cMesh::sVertex>& i_vertices, const std::vector<std::uint16_t>& i_indices);
	// A square of side 2 * i_halfSize around the origin in the z = 0 plane, counter-clockwise when
	// seen from +z (or clockwise, to be culled)
	std::string MakeSquareMeshBytes(float i_halfSize, std::uint8_t i_red, std::uint8_t i_green, std::uint8_t i_blue, bool i_clockwise = false);

	// A shown main window made through the platform layer
	class cMainWindow
	{
	public:
		cMainWindow();
		~cMainWindow();
		cMainWindow(const cMainWindow&) = delete;
		cMainWindow& operator=(const cMainWindow&) = delete;

		Platform::tWindow Get() const { return m_window; }
		std::int32_t GetWidth() const { return m_width; }
		std::int32_t GetHeight() const { return m_height; }

	private:
		Platform::tAtom m_class = 0;
		Platform::tWindow m_window = nullptr;
		std::int32_t m_width = 0, m_height = 0;
	};

	// Where a local-space point lands in the window, in pixels from the bottom left (as glReadPixels counts)
	struct sPixelPosition
	{
		std::int32_t x = 0, y = 0;
	};
	sPixelPosition ProjectToPixel(const Math::cMatrix4x4& i_localToWorld, const Math::cMatrix4x4& i_worldToCamera,
		const Math::cMatrix4x4& i_cameraToProjected, const Math::sVector3& i_point, std::int32_t i_width, std::int32_t i_height);

	struct sColor
	{
		std::uint8_t red = 0, green = 0, blue = 0;
		bool operator==(const sColor&) const = default;
	};
	void PrintTo(const sColor& i_color, std::ostream* o_stream);
	// From the front buffer, after the frame was presented
	sColor ReadPresentedPixel(sPixelPosition i_position);
	// Whether a helper process ended by a signal (directly, or as the shell reports it)
	bool EndedBySignal(int i_systemStatus);
	int GetExitCode(int i_systemStatus);
}
