#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quellon::Tests
{
	// A fresh temporary directory, removed with the object
	class cTemporaryDirectory
	{
	public:
		cTemporaryDirectory();
		~cTemporaryDirectory();
		cTemporaryDirectory(const cTemporaryDirectory&) = delete;
		cTemporaryDirectory& operator=(const cTemporaryDirectory&) = delete;

		const std::filesystem::path& Get() const { return m_path; }

	private:
		std::filesystem::path m_path;
	};

	std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& i_path);
	std::filesystem::path SourcePath(const std::string& i_relative);

	// The meshes that the game loads, in its order
	const std::vector<std::string>& BoardMeshNames();
}
