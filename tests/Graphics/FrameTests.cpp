// Whole frames through the hand-over: where the pixels land, the render states at work, and the
// references that frames take and give back

#include "RendererFixture.h"

#include "Engine/Foundation/Sync/cEvent.h"
#include "Engine/Graphics/cEffect.h"
#include "Engine/Graphics/cMesh.h"
#include "Engine/Math/cQuaternion.h"
#include "Engine/Math/sBodyState.h"

#include <GL/gl.h>

#include <cmath>
#include <numbers>

namespace
{
	using namespace quellon;
	using namespace quellon::Tests;
	using Graphics::cEffect;
	using Graphics::cMesh;

	constexpr sColor ClearColor{ 51, 102, 153 };
	constexpr sColor Red{ 255, 0, 0 }, Blue{ 0, 0, 255 };

	class tFrameTest : public cRendererTest
	{
	protected:
		void SetUp() override
		{
			cRendererTest::SetUp();
			if (HasFatalFailure())
			{
				return;
			}
			ASSERT_EQ(cEffect::Load("data/Shaders/Fragment/color.shader", m_effect), ResultCodes::Success) << ReadLog();
			// A camera 6 units back on +z, turned a little to the left, so that the world-to-camera
			// transform matters
			const Math::cMatrix4x4 cameraToWorld(Math::cQuaternion(0.1f, Math::sVector3{ 0.0f, 1.0f, 0.0f }), Math::sVector3{ 0.5f, 0.25f, 6.0f });
			m_worldToCamera = Math::cMatrix4x4::CreateWorldToCamera(cameraToWorld);
			m_projection = Math::cMatrix4x4::CreatePerspectiveProjection(std::numbers::pi_v<float> / 4.0f,
				static_cast<float>(m_window->GetWidth()) / static_cast<float>(m_window->GetHeight()), 0.1f, 100.0f);
		}
		void TearDown() override
		{
			if (m_effect)
			{
				m_effect->Release();
			}
			cRendererTest::TearDown();
		}

		cMesh* LoadMesh(const std::string& i_name, const std::string& i_bytes)
		{
			WriteTextFile(i_name, i_bytes);
			cMesh* mesh = nullptr;
			EXPECT_EQ(cMesh::Load(i_name.c_str(), mesh), ResultCodes::Success) << ReadLog();
			return mesh;
		}

		// The application loop thread's part of one frame, on this thread
		void BeginFrame()
		{
			ASSERT_EQ(Graphics::WaitForSubmitSlot(0), ResultCodes::Success);
			Graphics::SetClearColor(0.2f, 0.4f, 0.6f);
			Graphics::SetCamera(m_worldToCamera, m_projection);
		}
		void EndFrame()
		{
			Graphics::SetElapsedTime(1.0f, 1.0f);
			ASSERT_EQ(Graphics::SignalFrameSubmitted(), ResultCodes::Success);
		}

		static Motion::sBodyState At(const float i_x, const float i_y, const float i_z)
		{
			Motion::sBodyState body;
			body.position = { i_x, i_y, i_z };
			return body;
		}
		sPixelPosition PixelOf(const Motion::sBodyState& i_body, const Math::sVector3& i_localPoint = {}) const
		{
			return ProjectToPixel(i_body.PredictTransform(0.0f), m_worldToCamera, m_projection, i_localPoint, m_window->GetWidth(),
				m_window->GetHeight());
		}

		cEffect* m_effect = nullptr;
		Math::cMatrix4x4 m_worldToCamera, m_projection;
	};

	TEST_F(tFrameTest, AnEmptyFrameIsTheClearColour)
	{
		BeginFrame();
		EndFrame();
		Graphics::RenderFrame();
		for (const sPixelPosition position : { sPixelPosition{ 0, 0 }, sPixelPosition{ m_window->GetWidth() / 2, m_window->GetHeight() / 2 },
				 sPixelPosition{ m_window->GetWidth() - 1, m_window->GetHeight() - 1 } })
		{
			EXPECT_EQ(ReadPresentedPixel(position), ClearColor);
		}
	}

	TEST_F(tFrameTest, EachDrawCallLandsWhereItsTransformAndTheCameraPutIt)
	{
		cMesh* const square = LoadMesh("square.mesh", MakeSquareMeshBytes(0.2f, 255, 0, 0));
		ASSERT_NE(square, nullptr);
		// One frame buffer update serves all three; each needs its own draw-call update
		const Motion::sBodyState bodies[] = { At(-1.5f, 1.0f, 0.0f), At(0.0f, 0.0f, 0.0f), At(1.5f, -1.0f, -2.0f) };
		BeginFrame();
		for (const auto& body : bodies)
		{
			Graphics::SubmitDraw(body, square, m_effect, 0.0f);
		}
		EndFrame();
		Graphics::RenderFrame();

		for (const auto& body : bodies)
		{
			const sPixelPosition center = PixelOf(body);
			SCOPED_TRACE(testing::Message() << "pixel " << center.x << ", " << center.y);
			ASSERT_TRUE(center.x > 0 && center.x < m_window->GetWidth() && center.y > 0 && center.y < m_window->GetHeight());
			EXPECT_EQ(ReadPresentedPixel(center), Red);
			// Just outside the square's corner it is the background again
			EXPECT_EQ(ReadPresentedPixel(PixelOf(body, { 0.3f, 0.3f, 0.0f })), ClearColor);
		}
		// Where the square would be without the camera's turn and offset
		EXPECT_EQ(ReadPresentedPixel(ProjectToPixel(Math::cMatrix4x4(), Math::cMatrix4x4(), m_projection, { -1.5f, 1.0f, -6.0f }, m_window->GetWidth(),
			m_window->GetHeight())), ClearColor);
		EXPECT_EQ(square->Release(), 0u);
	}

	TEST_F(tFrameTest, BackFacesAreCulledAndNearerSurfacesHideFartherOnes)
	{
		cMesh* const front = LoadMesh("front.mesh", MakeSquareMeshBytes(0.4f, 255, 0, 0));
		cMesh* const back = LoadMesh("back.mesh", MakeSquareMeshBytes(0.4f, 255, 0, 0, true));
		cMesh* const nearBlue = LoadMesh("near.mesh", MakeSquareMeshBytes(0.4f, 0, 0, 255));
		ASSERT_TRUE(front && back && nearBlue);
		const auto culled = At(-1.5f, 0.0f, 0.0f);
		const auto overlapNear = At(1.0f, 0.0f, 0.5f), overlapFar = At(1.5f, 0.0f, -0.5f);
		BeginFrame();
		Graphics::SubmitDraw(culled, back, m_effect, 0.0f);
		// The nearer square first: the farther one drawn after it must fail the depth test
		Graphics::SubmitDraw(overlapNear, nearBlue, m_effect, 0.0f);
		Graphics::SubmitDraw(overlapFar, front, m_effect, 0.0f);
		EndFrame();
		Graphics::RenderFrame();

		EXPECT_EQ(ReadPresentedPixel(PixelOf(culled)), ClearColor);
		// Where the two overlap the nearer one stays; where only the farther one reaches, it is drawn
		const sPixelPosition overlap = PixelOf(overlapNear, { 0.3f, 0.0f, 0.0f });
		ASSERT_LT(ProjectToPixel(overlapFar.PredictTransform(0.0f), m_worldToCamera, m_projection, { -0.4f, 0.0f, 0.0f }, m_window->GetWidth(),
			m_window->GetHeight()).x, overlap.x) << "the squares don't overlap on screen";
		EXPECT_EQ(ReadPresentedPixel(overlap), Blue);
		EXPECT_EQ(ReadPresentedPixel(PixelOf(overlapFar, { 0.3f, 0.0f, 0.0f })), Red);
		EXPECT_EQ(front->Release(), 0u);
		EXPECT_EQ(back->Release(), 0u);
		EXPECT_EQ(nearBlue->Release(), 0u);
	}

	TEST_F(tFrameTest, AFourthIndexIsIgnoredByTheDraw)
	{
		const std::vector<cMesh::sVertex> vertices = {
			{ -0.5f, -0.5f, 0.0f, 255, 0, 0, 255 },
			{ 0.5f, -0.5f, 0.0f, 255, 0, 0, 255 },
			{ -0.5f, 0.5f, 0.0f, 255, 0, 0, 255 },
		};
		cMesh* const triangle = LoadMesh("triangle.mesh", MakeMeshBytes(vertices, { 0, 1, 2, 1 }));
		ASSERT_NE(triangle, nullptr);
		EXPECT_EQ(triangle->GetIndexCount(), 4u);
		const auto body = At(0.0f, 0.0f, 0.0f);
		BeginFrame();
		Graphics::SubmitDraw(body, triangle, m_effect, 0.0f);
		EndFrame();
		Graphics::RenderFrame();

		EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
		EXPECT_EQ(ReadPresentedPixel(PixelOf(body, { -0.2f, -0.2f, 0.0f })), Red);
		EXPECT_EQ(ReadPresentedPixel(PixelOf(body, { 0.3f, 0.3f, 0.0f })), ClearColor);
		EXPECT_EQ(triangle->Release(), 0u);
	}

	// A frame over the limit draws its first 64 and says so once per run, with its count and the first
	// mesh left out: a game over the limit would otherwise fill the log every frame
	TEST_F(tFrameTest, AFrameHoldsAtMost64DrawCallsSaysSoOncePerRunAndGivesBackItsReferences)
	{
		cMesh* const square = LoadMesh("square.mesh", MakeSquareMeshBytes(0.2f, 255, 0, 0));
		ASSERT_NE(square, nullptr);
		cMesh* const other = LoadMesh("other.mesh", MakeSquareMeshBytes(0.2f, 0, 0, 255));
		ASSERT_NE(other, nullptr);
		const std::string limitLine = "A mesh couldn't be submitted because the frame already has the maximum of 64 draw calls (SubmitDraw calls in"
									  " one frame): the frame had 100, the first 64 are drawn and the rest, from the mesh other.mesh on, are left out;"
									  " this is logged once per run";
		const auto countLines = [&]
		{
			std::size_t count = 0;
			for (std::size_t at = ReadLog().find("A mesh couldn't be submitted"); at != std::string::npos; at = ReadLog().find("A mesh couldn't be submitted", at + 1))
			{
				++count;
			}
			return count;
		};
		for (int frame = 0; frame < 2; ++frame)
		{
			SCOPED_TRACE(frame);
			BeginFrame();
			for (int i = 0; i < 64; ++i)
			{
				Graphics::SubmitDraw(At(0.0f, 0.0f, 0.0f), square, m_effect, 0.0f);
			}
			EXPECT_EQ(square->GetReferenceCount(), 65u);
			for (int i = 0; i < 36; ++i)
			{
				Graphics::SubmitDraw(At(0.0f, 0.0f, 0.0f), (i == 0) ? other : square, m_effect, 0.0f);
			}
			EXPECT_EQ(square->GetReferenceCount(), 65u);
			EXPECT_EQ(other->GetReferenceCount(), 1u);
			EXPECT_EQ(m_effect->GetReferenceCount(), 65u);
			// Null meshes and effects are not submitted and not reported
			Graphics::SubmitDraw(At(0.0f, 0.0f, 0.0f), nullptr, m_effect, 0.0f);
			Graphics::SubmitDraw(At(0.0f, 0.0f, 0.0f), square, nullptr, 0.0f);
			EndFrame();
			EXPECT_EQ(countLines(), 1u);
			EXPECT_NE(ReadLog().find(limitLine), std::string::npos) << ReadLog();

			Graphics::RenderFrame();
			EXPECT_EQ(square->GetReferenceCount(), 1u);
			EXPECT_EQ(m_effect->GetReferenceCount(), 1u);
			EXPECT_EQ(ReadPresentedPixel(PixelOf(At(0.0f, 0.0f, 0.0f))), Red);
		}
		// Within the limit nothing is said
		BeginFrame();
		Graphics::SubmitDraw(At(0.0f, 0.0f, 0.0f), square, m_effect, 0.0f);
		EndFrame();
		Graphics::RenderFrame();
		EXPECT_EQ(countLines(), 1u);
		EXPECT_EQ(square->Release(), 0u);
		EXPECT_EQ(other->Release(), 0u);
	}

	TEST_F(tFrameTest, CleanUpGivesBackTheReferencesOfFramesNeverDrawn)
	{
		cMesh* const square = LoadMesh("square.mesh", MakeSquareMeshBytes(0.2f, 255, 0, 0));
		ASSERT_NE(square, nullptr);
		// One frame taken and drawn, one submitted and never taken, one being filled
		BeginFrame();
		Graphics::SubmitDraw(At(0.0f, 0.0f, 0.0f), square, m_effect, 0.0f);
		EndFrame();
		Graphics::RenderFrame();
		BeginFrame();
		Graphics::SubmitDraw(At(0.0f, 0.0f, 0.0f), square, m_effect, 0.0f);
		Graphics::SubmitDraw(At(1.0f, 0.0f, 0.0f), square, m_effect, 0.0f);
		EndFrame();
		// The loop thread would now wait, since the main thread still holds the other record
		EXPECT_EQ(Graphics::WaitForSubmitSlot(0), ResultCodes::TimedOut);
		EXPECT_EQ(square->GetReferenceCount(), 3u);

		EXPECT_EQ(Graphics::CleanUp(), ResultCodes::Success);
		EXPECT_EQ(square->GetReferenceCount(), 1u);
		EXPECT_EQ(m_effect->GetReferenceCount(), 1u);
		// The context is gone now; OpenGL calls of the last releases do nothing
		EXPECT_EQ(square->Release(), 0u);
		EXPECT_EQ(m_effect->Release(), 0u);
		m_effect = nullptr;
	}
}
