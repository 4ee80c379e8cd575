/*
 * Checks the 4x4 matrix: its storage, its construction from an orientation and a position, the
 * world-to-camera inverse and the perspective projection. Elements are addressed as 4 * column +
 * row throughout, and several tests run over one shared table of poses. Rotations are compared
 * with reference helpers within a tolerance, while entries that are copied, constant or built by a
 * known sequence of float steps must match exactly.
 */
#include "Engine/Math/cMatrix4x4.h"
#include "tests/Math/ReferenceRotation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numbers>

using namespace quellon;
using Math::cMatrix4x4;
using Math::cQuaternion;
using Math::sVector3;

namespace
{
	constexpr float pi = std::numbers::pi_v<float>;

	// Takes its argument by value because Normalize works in place. Returning the copy lets the
	// pose table below use it inside an initialiser.
	cQuaternion Normalized(cQuaternion i_q)
	{
		i_q.Normalize();
		return i_q;
	}

	// Rigid transforms used by several tests: unit orientations and positions
	struct sPose
	{
		// Passed to SCOPED_TRACE, so a failure inside a loop tells which pose it belongs to.
		const char* name;
		cQuaternion orientation;
		sVector3 position;
	};
	// The inverse test relies on unit orientations, so a new entry must have one too. The oblique
	// axis has a squared length of 0.9961, which is why that quaternion is normalised explicitly.
	const sPose poses[] =
	{
		{ "identity at origin", cQuaternion(), { 0.0f, 0.0f, 0.0f } },
		{ "quarter turn about z", cQuaternion(pi * 0.5f, { 0.0f, 0.0f, 1.0f }), { 1.0f, 2.0f, 3.0f } },
		{ "tilted camera", cQuaternion(-0.35f, { 1.0f, 0.0f, 0.0f }) * cQuaternion(0.8f, { 0.0f, 1.0f, 0.0f }), { -4.0f, 5.5f, 12.0f } },
		{ "oblique axis", Normalized(cQuaternion(2.2f, { 0.3f, -0.5f, 0.81f })), { 0.25f, -7.0f, 0.5f } },
		{ "half turn about y", cQuaternion(pi, { 0.0f, 1.0f, 0.0f }), { 0.0f, 0.0f, -2.0f } },
	};
}

TEST(Matrix, IsSixteenColumnMajorFloatsThatDefaultToTheIdentity)
{
	float stored[16];
	static_assert(sizeof(cMatrix4x4) == 64);
	const cMatrix4x4 identity;
	// Copying the raw bytes tests the actual memory layout, independently of the accessors.
	// GetElements must then show the same sixteen values.
	std::memcpy(stored, &identity, sizeof(stored));
	for (int index = 0; index < 16; ++index)
	{
		// The diagonal sits at 0, 5, 10 and 15, the multiples of 5.
		EXPECT_EQ(stored[index], (index % 5 == 0) ? 1.0f : 0.0f) << index;
		EXPECT_EQ(identity.GetElements()[index], stored[index]);
	}
}

TEST(Matrix, FromOrientationAndTranslationHoldsTheBodyAxesAndPosition)
{
	for (const auto& pose : poses)
	{
		SCOPED_TRACE(pose.name);
		const cMatrix4x4 m(pose.orientation, pose.position);
		// Columns 0 to 2 are the body's own axes in world space
		for (int column = 0; column < 3; ++column)
		{
			Tests::tVector axis{};
			// Rotating a unit vector along one axis gives the matching column. For example, column
			// 1, row 2 is element 6.
			axis[column] = 1.0;
			const auto expected = Tests::RotateByQuaternion(pose.orientation, axis);
			for (int row = 0; row < 3; ++row)
			{
				EXPECT_NEAR(m[4 * column + row], expected[row], 1e-6) << "row " << row << " column " << column;
			}
			EXPECT_EQ(m[4 * column + 3], 0.0f);
		}
		// The position is copied without arithmetic, so it has to match exactly.
		EXPECT_EQ(m[12], pose.position.x);
		EXPECT_EQ(m[13], pose.position.y);
		EXPECT_EQ(m[14], pose.position.z);
		EXPECT_EQ(m[15], 1.0f);
	}
}

TEST(Matrix, HalfTurnAboutYMapsXAndZToTheirOpposites)
{
	const cQuaternion q(pi, sVector3{ 0.0f, 1.0f, 0.0f });
	const cMatrix4x4 m(q, sVector3{});
	// Exactly: y = 1 and x = z = 0, so only w's rounding leaves traces off the diagonal
	const float twiceW = q.w * 2.0f;
	// Each line below is one column of the matrix. Element 2 is 2xz - 2wy, which becomes -2w when
	// y = 1 and x = z = 0; element 8 has the opposite sign.
	const float expected[16] =
	{
		-1.0f, 0.0f, -twiceW, 0.0f,
		0.0f, 1.0f, 0.0f, 0.0f,
		twiceW, 0.0f, -1.0f, 0.0f,
		0.0f, 0.0f, 0.0f, 1.0f,
	};
	for (int index = 0; index < 16; ++index)
	{
		EXPECT_EQ(m[index], expected[index]) << index;
	}
	const auto x = Tests::TransformPoint(m, { 1.0, 0.0, 0.0 });
	const auto z = Tests::TransformPoint(m, { 0.0, 0.0, 1.0 });
	EXPECT_NEAR(x[0], -1.0, 1e-6);
	EXPECT_NEAR(x[2], 0.0, 1e-6);
	EXPECT_NEAR(z[0], 0.0, 1e-6);
	EXPECT_NEAR(z[2], -1.0, 1e-6);
}

TEST(Matrix, WorldToCameraOfACameraAtZTenIsATranslationBack)
{
	const cMatrix4x4 cameraToWorld(cQuaternion(), sVector3{ 0.0f, 0.0f, 10.0f });
	const cMatrix4x4 worldToCamera = cMatrix4x4::CreateWorldToCamera(cameraToWorld);
	for (int index = 0; index < 16; ++index)
	{
		// Element 14 is the z translation. With no rotation, the inverse just negates it, from 10
		// to -10.
		const float expected = (index == 14) ? -10.0f : ((index % 5 == 0) ? 1.0f : 0.0f);
		EXPECT_EQ(worldToCamera[index], expected) << index;
	}
}

TEST(Matrix, WorldToCameraInvertsARigidTransform)
{
	for (const auto& pose : poses)
	{
		SCOPED_TRACE(pose.name);
		const cMatrix4x4 cameraToWorld(pose.orientation, pose.position);
		const cMatrix4x4 worldToCamera = cMatrix4x4::CreateWorldToCamera(cameraToWorld);
		// An inverse times its original is the identity. The tolerance is wider than for the plain
		// rotation columns because rounding errors in the rotation are multiplied by positions of
		// up to 12.
		const auto product = Tests::Multiply(worldToCamera, cameraToWorld);
		for (int index = 0; index < 16; ++index)
		{
			EXPECT_NEAR(product[index], (index % 5 == 0) ? 1.0 : 0.0, 1e-5) << index;
		}
		// The camera sits at the origin of its own space
		const auto cameraPosition = Tests::TransformPoint(worldToCamera, { pose.position.x, pose.position.y, pose.position.z });
		for (int c = 0; c < 3; ++c)
		{
			EXPECT_NEAR(cameraPosition[c], 0.0, 1e-5) << c;
		}
		EXPECT_EQ(worldToCamera[15], 1.0f);
	}
}

TEST(Matrix, PerspectiveProjectionOfAQuarterTurnFieldOfView)
{
	const float fieldOfView = pi / 4.0f, aspectRatio = 1.0f, zNear = 0.1f, zFar = 100.0f;
	const cMatrix4x4 m = cMatrix4x4::CreatePerspectiveProjection(fieldOfView, aspectRatio, zNear, zFar);

	// The tangent takes half the 45 degree angle, so the scale is 1 / tan(22.5 degrees) = 2.414.
	// The depth entries are 100.1 / -99.9 = -1.002 and 2 * 0.1 * 100 / -99.9 = -0.2002.
	EXPECT_NEAR(m[0], 2.414f, 5e-4f);
	EXPECT_NEAR(m[5], 2.414f, 5e-4f);
	EXPECT_NEAR(m[10], -1.002f, 5e-4f);
	EXPECT_NEAR(m[14], -0.2f, 5e-4f);
	// This entry puts -z into the clip-space w, which makes the later division one by distance.
	EXPECT_EQ(m[11], -1.0f);
	for (int index = 0; index < 16; ++index)
	{
		if (index != 0 && index != 5 && index != 10 && index != 11 && index != 14)
		{
			EXPECT_EQ(m[index], 0.0f) << index;
		}
	}

	// The same steps in float, one at a time
	const float yScale = 1.0f / Tests::TanInDouble(fieldOfView * 0.5f);
	// The reciprocal is rounded once and then multiplied in. Dividing by (zNear - zFar) directly
	// could differ in the last bit and fail the exact checks below.
	const float d = 1.0f / (zNear - zFar);
	EXPECT_EQ(m[0], yScale / aspectRatio);
	EXPECT_EQ(m[5], yScale);
	EXPECT_EQ(m[10], (zNear + zFar) * d);
	EXPECT_EQ(m[14], ((zNear + zNear) * zFar) * d);
}

TEST(Matrix, PerspectiveProjectionDividesXByTheAspectRatio)
{
	const float aspectRatio = 1280.0f / 960.0f;
	const cMatrix4x4 m = cMatrix4x4::CreatePerspectiveProjection(pi / 4.0f, aspectRatio, 0.1f, 100.0f);
	// The aspect ratio is 4 / 3, so the x scale is 2.414 / 1.333 = 1.811.
	EXPECT_NEAR(m[0], 1.811f, 5e-4f);
	EXPECT_EQ(m[0], m[5] / aspectRatio);
}

TEST(Matrix, PerspectiveProjectionMapsTheNearAndFarPlanesToTheDepthRange)
{
	const float zNear = 0.5f, zFar = 40.0f;
	const cMatrix4x4 m = cMatrix4x4::CreatePerspectiveProjection(1.2f, 1.5f, zNear, zFar);
	struct sCase
	{
		double distance, expectedDepth;
	};
	// The near plane maps to -1 and the far plane to 1, as in OpenGL's default clip space.
	const sCase cases[] = { { zNear, -1.0 }, { zFar, 1.0 } };
	for (const auto& testCase : cases)
	{
		SCOPED_TRACE(testCase.distance);
		// A point straight ahead of the camera lies on its -z axis
		const double z = -testCase.distance;
		// With x = y = 0 just the z and translation columns contribute. At the near plane, z =
		// -0.5 gives about 0.5127 - 1.0127 = -0.5, and dividing by w = 0.5 yields -1.
		const double clipZ = double(m[10]) * z + double(m[14]);
		const double clipW = double(m[11]) * z + double(m[15]);
		EXPECT_NEAR(clipW, testCase.distance, 1e-9);
		EXPECT_NEAR(clipZ / clipW, testCase.expectedDepth, 1e-5);
	}
}
