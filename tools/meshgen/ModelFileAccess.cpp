/*
 * Lets Assimp open just the model and the companion files that the checks gathered, and for
 * reading only. A requested path is resolved to its canonical form and looked up in the allowed
 * set, then answered from disk or, for OBJ text and its combined materials, from the strings in
 * sModelFiles. Those strings are borrowed, not copied, so the sModelFiles must outlive the
 * returned file system and its streams.
 */
#include "tools/meshgen/ModelFileAccess.h"

#include <assimp/DefaultIOSystem.h>
#include <assimp/MemoryIOWrapper.h>

#include <filesystem>
#include <set>

namespace quellon::MeshGen
{
	namespace
	{
		namespace fs = std::filesystem;

		class cCheckedFileAccess final : public Assimp::DefaultIOSystem
		{
		public:
			cCheckedFileAccess(const std::string& i_modelPath, const sModelFiles& i_files) : m_files(i_files)
			{
				std::error_code error;
				// If this fails the path stays empty, which no path resolved in Find equals.
				m_model = fs::canonical(i_modelPath, error);
				m_allowed.insert(m_model);
				m_allowed.insert(i_files.companions.begin(), i_files.companions.end());
			}

			bool Exists(const char* const i_path) const override { return Find(i_path) != eFile::None; }

			Assimp::IOStream* Open(const char* const i_path, const char* const i_mode) override
			{
				const std::string mode = i_mode ? i_mode : "rb";
				if (mode.find_first_of("wa+") != std::string::npos)
				{
					return nullptr;
				}
				switch (Find(i_path))
				{
				case eFile::ObjText:
					return new Assimp::MemoryIOStream(reinterpret_cast<const std::uint8_t*>(m_files.objText.data()), m_files.objText.size());
				case eFile::Materials:
					return new Assimp::MemoryIOStream(reinterpret_cast<const std::uint8_t*>(m_files.materialText.data()), m_files.materialText.size());
				case eFile::Allowed:
					return DefaultIOSystem::Open(i_path, "rb");
				case eFile::None:
				default:
					return nullptr;
				}
			}

		private:
			enum class eFile
			{
				None,
				Allowed,
				ObjText,
				Materials
			};
			eFile Find(const char* const i_path) const
			{
				if (!i_path)
				{
					return eFile::None;
				}
				const fs::path path(i_path);
				// Tested before the disk is asked, since the combined library lives in memory and
				// canonical would fail for it.
				if (m_files.isObj && (path.filename() == CombinedMaterialLibraryName))
				{
					return eFile::Materials;
				}
				// Resolving first makes different spellings of one file, and links to it, compare
				// equal.
				std::error_code error;
				const fs::path resolved = fs::canonical(path, error);
				if (error || !m_allowed.contains(resolved))
				{
					return eFile::None;
				}
				return (m_files.isObj && (resolved == m_model)) ? eFile::ObjText : eFile::Allowed;
			}

			const sModelFiles& m_files;
			fs::path m_model;
			std::set<fs::path> m_allowed;
		};
	}

	std::unique_ptr<Assimp::IOSystem> MakeCheckedFileAccess(const std::string& i_modelPath, const sModelFiles& i_files)
	{
		return std::make_unique<cCheckedFileAccess>(i_modelPath, i_files);
	}
}
