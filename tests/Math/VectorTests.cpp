#include "Engine/Math/cMatrix4x4.h"
#include "Engine/Math/cQuaternion.h"
#include "Engine/Math/sVector3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace quellon;
using Math::cMatrix4x4;
using Math::cQuaternion;
using Math::sVector3;

namespace
{
	constexpr float pi = std::numbers::pi_v<float>;

	void ExpectNear(const sVector3& i_actual, const sVector3& i_expected, const float i_tolerance = 1.0e-5f)
	{
		EXPECT_NEAR(i_actual.x, i_expected.x, i_tolerance);
		EXPECT_NEAR(i_actual.y, i_expected.y, i_tolerance);
		EXPECT_NEAR(i_actual.z, i_expected.z, i_tolerance);
	}

	// A point through a column-major matrix
	sVector3 Transform(const cMatrix4x4& i_matrix, const sVector3& i_point)
	{
		const float* const m = i_matrix.GetElements();
		return sVector3{ m[0] * i_point.x + m[4] * i_point.y + m[8] * i_point.z + m[12], m[1] * i_point.x + m[5] * i_point.y + m[9] * i_point.z + m[13],
			m[2] * i_point.x + m[6] * i_point.y + m[10] * i_point.z + m[14] };
	}

	TEST(Vector, MinusDotCrossAndLengthGiveTheTextbookValues)
	{
		constexpr sVector3 a{ 1.0f, 2.0f, 3.0f }, b{ -4.0f, 0.5f, 2.0f };
		constexpr sVector3 difference = a - b;
		static_assert((difference.x == 5.0f) && (difference.y == 1.5f) && (difference.z == 1.0f));
		constexpr sVector3 negated = -a;
		static_assert((negated.x == -1.0f) && (negated.y == -2.0f) && (negated.z == -3.0f));
		static_assert(Math::Dot(a, b) == 3.0f);
		constexpr sVector3 x{ 1.0f, 0.0f, 0.0f }, y{ 0.0f, 1.0f, 0.0f }, z{ 0.0f, 0.0f, 1.0f };
		// Right-handed, and reversed by swapping
		ExpectNear(Math::Cross(x, y), z);
		ExpectNear(Math::Cross(y, z), x);
		ExpectNear(Math::Cross(y, x), -z);
		const sVector3 cross = Math::Cross(a, b);
		ExpectNear(cross, { 2.5f, -14.0f, 8.5f });
		EXPECT_FLOAT_EQ(Math::Dot(cross, a), 0.0f);
		EXPECT_FLOAT_EQ(Math::Dot(cross, b), 0.0f);
		EXPECT_FLOAT_EQ(Math::GetLength({ 3.0f, 4.0f, 12.0f }), 13.0f);
	}

	TEST(Vector, NormalizingKeepsTheDirectionAndLeavesAZeroVectorAlone)
	{
		const struct
		{
			sVector3 vector, expected;
		} cases[]{
			{ { 3.0f, 0.0f, -4.0f }, { 0.6f, 0.0f, -0.8f } },
			{ { 0.0f, 1.0e-20f, 0.0f }, { 0.0f, 1.0f, 0.0f } },
			{ { 1.0e30f, 1.0e30f, 0.0f }, { std::sqrt(0.5f), std::sqrt(0.5f), 0.0f } },
			{ { 0.0f, 0.0f, 0.0f }, { 0.0f, 0.0f, 0.0f } },
		};
		for (const auto& testCase : cases)
		{
			SCOPED_TRACE(testCase.vector.y);
			const sVector3 normalized = Math::GetNormalized(testCase.vector);
			EXPECT_TRUE(std::isfinite(normalized.x) && std::isfinite(normalized.y) && std::isfinite(normalized.z));
			ExpectNear(normalized, testCase.expected);
		}
	}

	// Rotate turns a vector as the body's matrix turns a point, and a quarter turn about z takes x to y
	TEST(Vector, RotatingByAQuaternionAgreesWithItsMatrix)
	{
		ExpectNear(Math::Rotate(cQuaternion(pi * 0.5f, { 0.0f, 0.0f, 1.0f }), { 1.0f, 0.0f, 0.0f }), { 0.0f, 1.0f, 0.0f });
		ExpectNear(Math::Rotate(cQuaternion(), { 1.0f, -2.0f, 3.0f }), { 1.0f, -2.0f, 3.0f });
		cQuaternion oblique(2.2f, { 0.3f, -0.5f, 0.81f });
		oblique.Normalize();
		for (const cQuaternion& rotation : { cQuaternion(pi, { 0.0f, 1.0f, 0.0f }), cQuaternion(-0.35f, { 1.0f, 0.0f, 0.0f }) * cQuaternion(0.8f, { 0.0f, 1.0f, 0.0f }), oblique })
		{
			for (const sVector3& vector : { sVector3{ 1.0f, 0.0f, 0.0f }, sVector3{ -2.0f, 5.0f, 0.5f }, sVector3{ 0.0f, 0.0f, -3.0f } })
			{
				const sVector3 rotated = Math::Rotate(rotation, vector);
				ExpectNear(rotated, Transform(cMatrix4x4(rotation, {}), vector));
				EXPECT_NEAR(Math::GetLength(rotated), Math::GetLength(vector), 1.0e-5f);
			}
		}
	}

	// The camera sits at the eye, the target lies straight ahead on -z, up is up on screen and right
	// is right; a target at the eye or an up along the view still gives a rigid transform
	TEST(Vector, ALookAtCameraPutsTheTargetStraightAheadAndUpUp)
	{
		const struct
		{
			const char* name;
			sVector3 eye, target, up;
		} cases[]{
			{ "down -z", { 0.0f, 0.0f, 5.0f }, { 0.0f, 0.0f, 0.0f }, { 0.0f, 1.0f, 0.0f } },
			{ "oblique", { 3.0f, 4.0f, -2.0f }, { -1.0f, 0.5f, 6.0f }, { 0.0f, 1.0f, 0.0f } },
			{ "up not at right angles", { 1.0f, 2.0f, 3.0f }, { 4.0f, 2.0f, 3.0f }, { 0.3f, 2.0f, 0.0f } },
			{ "straight down, up along the view", { 0.0f, 10.0f, 0.0f }, { 0.0f, 0.0f, 0.0f }, { 0.0f, -1.0f, 0.0f } },
			{ "target at the eye", { 1.0f, 1.0f, 1.0f }, { 1.0f, 1.0f, 1.0f }, { 0.0f, 1.0f, 0.0f } },
		};
		for (const auto& testCase : cases)
		{
			SCOPED_TRACE(testCase.name);
			const cMatrix4x4 worldToCamera = cMatrix4x4::CreateLookAt(testCase.eye, testCase.target, testCase.up);
			ExpectNear(Transform(worldToCamera, testCase.eye), { 0.0f, 0.0f, 0.0f }, 1.0e-4f);
			const float distance = Math::GetLength(testCase.target - testCase.eye);
			if (distance > 0.0f)
			{
				ExpectNear(Transform(worldToCamera, testCase.target), { 0.0f, 0.0f, -distance }, 1.0e-4f);
			}
			// Rigid: lengths are kept
			const sVector3 offset{ 0.7f, -1.3f, 2.1f };
			EXPECT_NEAR(Math::GetLength(Transform(worldToCamera, testCase.eye + offset)), Math::GetLength(offset), 1.0e-4f);
			for (int i = 0; i < 16; ++i)
			{
				EXPECT_TRUE(std::isfinite(worldToCamera[static_cast<std::size_t>(i)])) << i;
			}
		}
		// Up on screen: a point above the target is above the middle, one to the world's +x of a
		// camera looking down -z is to the right
		const cMatrix4x4 view = cMatrix4x4::CreateLookAt({ 0.0f, 0.0f, 5.0f }, {}, { 0.0f, 1.0f, 0.0f });
		EXPECT_GT(Transform(view, { 0.0f, 1.0f, 0.0f }).y, 0.5f);
		EXPECT_GT(Transform(view, { 1.0f, 0.0f, 0.0f }).x, 0.5f);
		const cMatrix4x4 tilted = cMatrix4x4::CreateLookAt({ 1.0f, 2.0f, 3.0f }, { 4.0f, 2.0f, 3.0f }, { 0.3f, 2.0f, 0.0f });
		EXPECT_GT(Transform(tilted, { 4.0f, 3.0f, 3.0f }).y, 0.5f);
	}
}
