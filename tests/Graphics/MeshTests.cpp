// Mesh files: the size checks, the index check, the upload and the reference counts

#include "RendererFixture.h"

#include "Engine/Foundation/Files.h"
#include "Engine/Graphics/OpenGlFunctions.h"
#include "Engine/Graphics/cMesh.h"
#include "Engine/Platform/GlContext.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{
	using namespace quellon;
	using namespace quellon::Tests;
	using tMeshTest = cRendererTest;

	// Three vertices take 48 bytes in a file, and 2 is the highest index that is valid for them.
	const std::vector<Graphics::cMesh::sVertex> triangle = {
		{ 0.0f, 0.0f, 0.0f, 255, 0, 0, 255 },
		{ 1.0f, 0.0f, 0.0f, 0, 255, 0, 255 },
		{ 0.0f, 1.0f, 0.0f, 0, 0, 255, 255 },
	};

	// The counts and the body size are independent, so a header can promise nothing while the size
	// still adds up. The counts are written low byte first and the body is all zeros.
	std::string WithHeader(const std::uint16_t i_vertexCount, const std::uint16_t i_indexCount, const std::size_t i_bodySize)
	{
		std::string bytes = { static_cast<char>(i_vertexCount & 0xFF), static_cast<char>(i_vertexCount >> 8),
			static_cast<char>(i_indexCount & 0xFF), static_cast<char>(i_indexCount >> 8) };
		bytes.append(i_bodySize, '\0');
		return bytes;
	}

	// While it lives, the renderer's glGenVertexArrays and glGenBuffers record the names that they
	// hand out, and the n-th glBufferData asks for a negative size, which OpenGL itself refuses with
	// GL_INVALID_VALUE. At that call it counts how many of the names made so far are live objects.
	class cFailingUpload
	{
	public:
		// The state is static because a plain OpenGL function pointer can't carry an object, so
		// only one of these may live at a time. It is reset here since the values of the case
		// before are still in it. The renderer's functions must be loaded already, as their
		// pointers are saved and replaced.
		explicit cFailingUpload(const int i_failingCall)
		{
			s_isVertexArray = reinterpret_cast<PFNGLISVERTEXARRAYPROC>(Platform::GetGlProcAddress("glIsVertexArray"));
			s_isBuffer = reinterpret_cast<PFNGLISBUFFERPROC>(Platform::GetGlProcAddress("glIsBuffer"));
			s_failingCall = i_failingCall;
			s_callCount = 0;
			// Stays at -1 if the failing call is never reached, which no count of live names can
			// equal.
			s_liveAtFailure = -1;
			s_vertexArrays.clear();
			s_buffers.clear();
			s_realGenVertexArrays = std::exchange(Graphics::glGenVertexArrays, &GenVertexArrays);
			s_realGenBuffers = std::exchange(Graphics::glGenBuffers, &GenBuffers);
			s_realBufferData = std::exchange(Graphics::glBufferData, &BufferData);
		}
		// Only the function pointers are put back. The recorded names and the live count stay,
		// because the test reads them after this object is gone.
		~cFailingUpload()
		{
			Graphics::glGenVertexArrays = s_realGenVertexArrays;
			Graphics::glGenBuffers = s_realGenBuffers;
			Graphics::glBufferData = s_realBufferData;
		}
		cFailingUpload(const cFailingUpload&) = delete;
		cFailingUpload& operator=(const cFailingUpload&) = delete;

		// Uses the saved query functions, so it works after the destructor too. A generated name
		// counts as an object only once it has been bound, so names that were merely handed out
		// are not counted.
		static bool IsLive(const std::vector<GLuint>& i_vertexArrays, const std::vector<GLuint>& i_buffers, int& o_liveCount)
		{
			o_liveCount = 0;
			for (const GLuint name : i_vertexArrays)
			{
				o_liveCount += (s_isVertexArray(name) == GL_TRUE) ? 1 : 0;
			}
			for (const GLuint name : i_buffers)
			{
				o_liveCount += (s_isBuffer(name) == GL_TRUE) ? 1 : 0;
			}
			return o_liveCount > 0;
		}

		static inline std::vector<GLuint> s_vertexArrays, s_buffers;
		static inline int s_liveAtFailure = -1;

	private:
		static void APIENTRY GenVertexArrays(const GLsizei i_count, GLuint* const o_names)
		{
			// The real function goes first, since the names exist in o_names only after it has
			// returned.
			s_realGenVertexArrays(i_count, o_names);
			s_vertexArrays.insert(s_vertexArrays.end(), o_names, o_names + i_count);
		}
		static void APIENTRY GenBuffers(const GLsizei i_count, GLuint* const o_names)
		{
			s_realGenBuffers(i_count, o_names);
			s_buffers.insert(s_buffers.end(), o_names, o_names + i_count);
		}
		static void APIENTRY BufferData(const GLenum i_target, const GLsizeiptr i_size, const void* const i_data, const GLenum i_usage)
		{
			// Calls are counted from 1, so a failing call of 2 lets the vertex upload through and
			// stops the index upload.
			const bool isFailing = ++s_callCount == s_failingCall;
			if (isFailing)
			{
				// Counted before the real call fails, while the loader has had no chance to delete
				// anything. Only the count matters here, so the returned bool is dropped.
				IsLive(s_vertexArrays, s_buffers, s_liveAtFailure);
			}
			s_realBufferData(i_target, isFailing ? -1 : i_size, i_data, i_usage);
		}

		static inline PFNGLISVERTEXARRAYPROC s_isVertexArray = nullptr;
		static inline PFNGLISBUFFERPROC s_isBuffer = nullptr;
		static inline PFNGLGENVERTEXARRAYSPROC s_realGenVertexArrays = nullptr;
		static inline PFNGLGENBUFFERSPROC s_realGenBuffers = nullptr;
		static inline PFNGLBUFFERDATAPROC s_realBufferData = nullptr;
		static inline int s_failingCall = 0, s_callCount = 0;
	};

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
		// Three of the refused files have a size that matches their header and fail for their
		// counts alone: 4 bytes for 0 and 0, 4 + 3 * 2 = 10 without vertices, 4 + 3 * 16 = 52
		// without indices. The index case has the right size too, but index 3 needs a fourth
		// vertex. The files one byte off show that the size has to match exactly in both
		// directions.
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
		// The cut at 57 bytes and the sizes in the expected messages are written for this length.
		ASSERT_EQ(valid.size(), 58u);
		for (const auto& testCase : cases)
		{
			SCOPED_TRACE(testCase.name);
			const std::string path = std::string("meshes/") + testCase.name + ".mesh";
			if (testCase.bytes)
			{
				WriteTextFile(path, *testCase.bytes);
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
				// The path is part of the line and differs for each case, so a line logged by an
				// earlier case can't satisfy this search.
				EXPECT_NE(ReadLog().find("The mesh file " + path + " " + testCase.expectedMessage), std::string::npos) << ReadLog();
			}
		}
	}

	TEST_F(tMeshTest, AMissingFileIsAnInvalidFileWithTheLoadersReason)
	{
		std::string loaderReason;
		sDataBuffer buffer;
		// The loader is asked directly first, to learn the reason that the mesh's log line must
		// repeat. The result code differs on purpose in the two checks: the loader says
		// FileMissing and the mesh turns it into InvalidFile.
		ASSERT_EQ(Files::LoadWholeFile("missing.mesh", buffer, &loaderReason), ResultCodes::FileMissing);
		// An empty reason would leave only the fixed text to search for, and the check below would
		// prove nothing about the reason.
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
		WriteTextFile("triangle.mesh", MakeMeshBytes(triangle, { 0, 1, 2 }));

		Graphics::cMesh* first = nullptr;
		Graphics::cMesh* second = nullptr;
		ASSERT_EQ(Graphics::cMesh::Load("triangle.mesh", first), ResultCodes::Success);
		ASSERT_EQ(Graphics::cMesh::Load("triangle.mesh", second), ResultCodes::Success);
		// Loading the same path twice must give two meshes with their own OpenGL objects;
		// otherwise releasing the first would take them away from the second.
		EXPECT_NE(first, second);
		EXPECT_NE(first->GetVertexArray(), second->GetVertexArray());
		EXPECT_NE(first->GetVertexBuffer(), second->GetVertexBuffer());

		// The names are copied because the mesh can't be asked any more after its last release.
		const GLuint vertexArray = first->GetVertexArray(), vertexBuffer = first->GetVertexBuffer(), indexBuffer = first->GetIndexBuffer();
		// With two references the first release returns 1 and must leave the objects alone; the
		// second returns 0 and must delete all three.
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

	TEST_F(tMeshTest, AnUploadThatFailsMidwayReturnsNoMeshAndDeletesWhatItMade)
	{
		struct sCase
		{
			const char* name;
			int failingBufferData;
			std::size_t vertexArraysMade, buffersMade;
			std::string expectedLine;
		};
		// The vertex array and the vertex buffer exist when the first upload fails, so 1 + 1 = 2
		// names are live. By the second upload the index buffer has been added, which makes 1 + 2
		// = 3.
		const sCase cases[] = {
			{ "vertices", 1, 1, 1, "OpenGL failed to allocate the vertex buffer: invalid value" },
			{ "indices", 2, 1, 2, "OpenGL failed to allocate the index buffer: invalid value" },
		};
		WriteTextFile("triangle.mesh", MakeMeshBytes(triangle, { 0, 1, 2 }));
		for (const auto& testCase : cases)
		{
			SCOPED_TRACE(testCase.name);
			// Not null before, so that the null after is the loader's doing
			int notAMesh = 0;
			// The pointer only has to be non-null and is not dereferenced here.
			Graphics::cMesh* mesh = reinterpret_cast<Graphics::cMesh*>(&notAMesh);
			cResultCode result = ResultCodes::Success;
			{
				// Lives just for the load, so the real functions are back before anything is
				// checked.
				const cFailingUpload failingUpload(testCase.failingBufferData);
				result = Graphics::cMesh::Load("triangle.mesh", mesh);
			}
			EXPECT_EQ(result, ResultCodes::Failure);
			EXPECT_EQ(mesh, nullptr);
			const auto lines = ReadLogLines();
			// Compares whole lines and wants exactly one, so a failure reported twice fails as
			// well. The two cases expect different lines and can share a log.
			EXPECT_EQ(std::count(lines.begin(), lines.end(), testCase.expectedLine), 1) << ReadLog();

			// Everything made before the failure was a live object then, and nothing of it is left
			ASSERT_EQ(cFailingUpload::s_vertexArrays.size(), testCase.vertexArraysMade);
			ASSERT_EQ(cFailingUpload::s_buffers.size(), testCase.buffersMade);
			EXPECT_EQ(cFailingUpload::s_liveAtFailure, static_cast<int>(testCase.vertexArraysMade + testCase.buffersMade));
			int liveCount = 0;
			// The names are those recorded during the load. None may be a live object now, though
			// all of them were at the failing call.
			EXPECT_FALSE(cFailingUpload::IsLive(cFailingUpload::s_vertexArrays, cFailingUpload::s_buffers, liveCount)) << liveCount << " left";
			// The refused upload raised an error, so the loader must have read it itself and left
			// none for later calls.
			EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
		}

		// The renderer is still usable: the same file loads once nothing fails
		Graphics::cMesh* mesh = nullptr;
		ASSERT_EQ(Graphics::cMesh::Load("triangle.mesh", mesh), ResultCodes::Success);
		EXPECT_EQ(mesh->Release(), 0u);
	}
}
