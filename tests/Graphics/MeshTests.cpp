// Mesh files: the size checks, the index check, the upload and the reference counts

#include "RendererFixture.h"

#include "Engine/Foundation/Files.h"
#include "Engine/Graphics/cMesh.h"
#include "Engine/Platform/GlContext.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <optional>
#include <string>

namespace
{
	using namespace quellon;
	using namespace quellon::Tests;
	using tMeshTest = cRendererTest;

	const std::vector<Graphics::cMesh::sVertex> triangle = {
		{ 0.0f, 0.0f, 0.0f, 255, 0, 0, 255 },
		{ 1.0f, 0.0f, 0.0f, 0, 255, 0, 255 },
		{ 0.0f, 1.0f, 0.0f, 0, 0, 255, 255 },
	};

	std::string WithHeader(const std::uint16_t i_vertexCount, const std::uint16_t i_indexCount, const std::size_t i_bodySize)
	{
		std::string bytes = { static_cast<char>(i_vertexCount & 0xFF), static_cast<char>(i_vertexCount >> 8),
			static_cast<char>(i_indexCount & 0xFF), static_cast<char>(i_indexCount >> 8) };
		bytes.append(i_bodySize, '\0');
		return bytes;
	}

	TEST_F(tMeshTest, FilesAreCheckedBeforeAnythingIsUploaded)
	{
		struct sCase
		{
			const char* name;
			std::optional<std::string> bytes;    // none: the file doesn't exist
			cResultCode expectedResult;
			std::string expectedMessage;         // after "The mesh file <path> "
		};
		const std::string valid = MakeMeshBytes(triangle, { 0, 1, 2 });
		const sCase cases[] = {
			{ "empty", std::string(), ResultCodes::InvalidFile, "is only 0 bytes, which is too small to be a mesh" },
			{ "three-bytes", std::string(3, '\x01'), ResultCodes::InvalidFile, "is only 3 bytes, which is too small to be a mesh" },
			{ "no-counts", WithHeader(0, 0, 0), ResultCodes::InvalidFile,
				"is 4 bytes, but it says that it has 0 vertices and 0 indices (which would be 4 bytes)" },
			{ "no-vertices", WithHeader(0, 3, 6), ResultCodes::InvalidFile,
				"is 10 bytes, but it says that it has 0 vertices and 3 indices (which would be 10 bytes)" },
			{ "no-indices", WithHeader(3, 0, 48), ResultCodes::InvalidFile,
				"is 52 bytes, but it says that it has 3 vertices and 0 indices (which would be 52 bytes)" },
			{ "one-byte-too-many", valid + '\0', ResultCodes::InvalidFile,
				"is 59 bytes, but it says that it has 3 vertices and 3 indices (which would be 58 bytes)" },
			{ "one-byte-too-few", valid.substr(0, 57), ResultCodes::InvalidFile,
				"is 57 bytes, but it says that it has 3 vertices and 3 indices (which would be 58 bytes)" },
			{ "index-beyond-vertices", MakeMeshBytes(triangle, { 0, 1, 3 }), ResultCodes::InvalidFile, "has an index (3) that is beyond its 3 vertices" },
			{ "exact", valid, ResultCodes::Success, "" },
		};
		ASSERT_EQ(valid.size(), 58u);
		for (const auto& testCase : cases)
		{
			SCOPED_TRACE(testCase.name);
			const std::string path = std::string("meshes/") + testCase.name + ".mesh";
			if (testCase.bytes)
			{
				WriteFile(path, *testCase.bytes);
			}
			Graphics::cMesh* mesh = nullptr;
			EXPECT_EQ(Graphics::cMesh::Load(path.c_str(), mesh), testCase.expectedResult);
			if (testCase.expectedResult.IsSuccess())
			{
				ASSERT_NE(mesh, nullptr);
				EXPECT_EQ(mesh->GetIndexCount(), 3u);
				EXPECT_EQ(mesh->GetReferenceCount(), 1u);
				EXPECT_NE(mesh->GetVertexArray(), 0u);
				EXPECT_EQ(mesh->Release(), 0u);
			}
			else
			{
				EXPECT_EQ(mesh, nullptr);
				EXPECT_NE(ReadLog().find("The mesh file " + path + " " + testCase.expectedMessage), std::string::npos) << ReadLog();
			}
		}
	}

	TEST_F(tMeshTest, AMissingFileIsAnInvalidFileWithTheLoadersReason)
	{
		std::string loaderReason;
		sDataBuffer buffer;
		ASSERT_EQ(Files::LoadWholeFile("missing.mesh", buffer, &loaderReason), ResultCodes::FileMissing);
		ASSERT_FALSE(loaderReason.empty());

		Graphics::cMesh* mesh = nullptr;
		EXPECT_EQ(Graphics::cMesh::Load("missing.mesh", mesh), ResultCodes::InvalidFile);
		EXPECT_EQ(mesh, nullptr);
		EXPECT_NE(ReadLog().find("The mesh file missing.mesh couldn't be loaded: " + loaderReason), std::string::npos) << ReadLog();
	}

	TEST_F(tMeshTest, TheLastReleaseDeletesTheGlObjectsAndLoadsShareNothing)
	{
		const auto isVertexArray = reinterpret_cast<PFNGLISVERTEXARRAYPROC>(Platform::GetGlProcAddress("glIsVertexArray"));
		const auto isBuffer = reinterpret_cast<PFNGLISBUFFERPROC>(Platform::GetGlProcAddress("glIsBuffer"));
		ASSERT_TRUE(isVertexArray && isBuffer);
		WriteFile("triangle.mesh", MakeMeshBytes(triangle, { 0, 1, 2 }));

		Graphics::cMesh* first = nullptr;
		Graphics::cMesh* second = nullptr;
		ASSERT_EQ(Graphics::cMesh::Load("triangle.mesh", first), ResultCodes::Success);
		ASSERT_EQ(Graphics::cMesh::Load("triangle.mesh", second), ResultCodes::Success);
		EXPECT_NE(first, second);
		EXPECT_NE(first->GetVertexArray(), second->GetVertexArray());
		EXPECT_NE(first->GetVertexBuffer(), second->GetVertexBuffer());

		const GLuint vertexArray = first->GetVertexArray(), vertexBuffer = first->GetVertexBuffer(), indexBuffer = first->GetIndexBuffer();
		first->AddReference();
		EXPECT_EQ(first->Release(), 1u);
		EXPECT_EQ(isVertexArray(vertexArray), GL_TRUE);
		EXPECT_EQ(isBuffer(vertexBuffer), GL_TRUE);
		EXPECT_EQ(first->Release(), 0u);
		EXPECT_EQ(isVertexArray(vertexArray), GL_FALSE);
		EXPECT_EQ(isBuffer(vertexBuffer), GL_FALSE);
		EXPECT_EQ(isBuffer(indexBuffer), GL_FALSE);

		// The other mesh is untouched
		EXPECT_EQ(isVertexArray(second->GetVertexArray()), GL_TRUE);
		EXPECT_EQ(second->Release(), 0u);
		EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
	}
}
