/*
 * Fixes the quaternion's storage order, its construction from an angle and an axis, the product
 * and the normalisation. Many expectations repeat the arithmetic in float, operation by operation,
 * so regrouping a sum can break a test even though the mathematics stays the same. Other tests
 * rotate vectors with the reference helpers and check the geometric meaning within a tolerance.
 */
#include "Engine/Math/cQuaternion.h"
#include "tests/Math/ReferenceRotation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

using namespace quellon;
using Math::cQuaternion;
using Math::sVector3;

namespace
{
	constexpr float pi = std::numbers::pi_v<float>;

	// Compares by value without any tolerance. A -0.0 passes as 0.0, and a NaN never passes.
	void ExpectBitEqual(const cQuaternion& i_actual, const float i_w, const float i_x, const float i_y, const float i_z)
	{
		EXPECT_EQ(i_actual.w, i_w);
		EXPECT_EQ(i_actual.x, i_x);
		EXPECT_EQ(i_actual.y, i_y);
		EXPECT_EQ(i_actual.z, i_z);
	}
}

TEST(Quaternion, IsStoredScalarFirstAndDefaultsToTheIdentity)
{
	float stored[4];
	// Equal sizes mean that the memcpy below covers the whole object and that there is no room for
	// padding or further members.
	static_assert(sizeof(cQuaternion) == sizeof(stored));
	const cQuaternion q(1.0f, 2.0f, 3.0f, 4.0f);
	std::memcpy(stored, &q, sizeof(stored));
	EXPECT_EQ(stored[0], 1.0f);
	EXPECT_EQ(stored[1], 2.0f);
	EXPECT_EQ(stored[2], 3.0f);
	EXPECT_EQ(stored[3], 4.0f);

	ExpectBitEqual(cQuaternion(), 1.0f, 0.0f, 0.0f, 0.0f);
}

TEST(Quaternion, FromAngleAndAxisHalvesTheAngleAndRoundsTheLibraryResultsToFloat)
{
	struct sCase
	{
		float angle;
		sVector3 axis;
	};
	// The axis is used as given and is not normalised. In the last case the half angle is 3.5 and
	// the axis has length 2, so y is 2 * sin(3.5), about -0.70, and the result is not a unit
	// quaternion.
	const sCase cases[] =
	{
		{ 0.0f, { 0.0f, 1.0f, 0.0f } },
		{ pi, { 0.0f, 1.0f, 0.0f } },
		{ 0.1f, { 0.6f, 0.0f, 0.8f } },
		{ -2.5f, { 0.267261f, 0.534522f, 0.801784f } },
		{ 7.0f, { 0.0f, 2.0f, 0.0f } },
	};
	for (const auto& testCase : cases)
	{
		SCOPED_TRACE(testCase.angle);
		const float h = testCase.angle * 0.5f;
		const float c = Tests::CosInDouble(h);
		// The sine is held as a float before it is multiplied by the axis. Multiplying in double
		// and rounding afterwards could give a different last bit.
		const float s = Tests::SinInDouble(h);
		ExpectBitEqual(cQuaternion(testCase.angle, testCase.axis), c, testCase.axis.x * s, testCase.axis.y * s, testCase.axis.z * s);
	}
}

TEST(Quaternion, HalfTurnAboutYKeepsTheRoundingOfCosine)
{
	// cos(pi / 2) of the float nearest pi / 2 is not 0
	const cQuaternion q(pi, sVector3{ 0.0f, 1.0f, 0.0f });
	EXPECT_FLOAT_EQ(q.w, -4.371139e-08f);
	EXPECT_NE(q.w, 0.0f);
	EXPECT_EQ(q.x, 0.0f);
	// The sine loses nothing visible here: so close to its maximum it rounds to exactly 1, while
	// the cosine keeps its small remainder.
	EXPECT_EQ(q.y, 1.0f);
	EXPECT_EQ(q.z, 0.0f);
}

TEST(Quaternion, FromAngleAndAxisRotatesVectorsByThatAngle)
{
	// A quarter turn about +z takes +x to +y and +y to -x (right-handed)
	const cQuaternion q(pi * 0.5f, sVector3{ 0.0f, 0.0f, 1.0f });
	const auto x = Tests::RotateByQuaternion(q, { 1.0, 0.0, 0.0 });
	const auto y = Tests::RotateByQuaternion(q, { 0.0, 1.0, 0.0 });
	EXPECT_NEAR(x[0], 0.0, 1e-6);
	EXPECT_NEAR(x[1], 1.0, 1e-6);
	EXPECT_NEAR(x[2], 0.0, 1e-6);
	EXPECT_NEAR(y[0], -1.0, 1e-6);
	EXPECT_NEAR(y[1], 0.0, 1e-6);
}

TEST(Quaternion, ProductFollowsTheHamiltonRules)
{
	const cQuaternion one(1.0f, 0.0f, 0.0f, 0.0f);
	const cQuaternion i(0.0f, 1.0f, 0.0f, 0.0f);
	const cQuaternion j(0.0f, 0.0f, 1.0f, 0.0f);
	const cQuaternion k(0.0f, 0.0f, 0.0f, 1.0f);
	struct sCase
	{
		const char* name;
		cQuaternion product;
		cQuaternion expected;
	};
	// Both orders of the mixed products are listed, because swapping the operands flips the sign:
	// i * j is k, but j * i is -k. A product with swapped operands would still pass the squares
	// and the products with one.
	const sCase cases[] =
	{
		{ "i*j", i * j, k },
		{ "j*k", j * k, i },
		{ "k*i", k * i, j },
		{ "j*i", j * i, cQuaternion(0.0f, 0.0f, 0.0f, -1.0f) },
		{ "i*k", i * k, cQuaternion(0.0f, 0.0f, -1.0f, 0.0f) },
		{ "i*i", i * i, cQuaternion(-1.0f, 0.0f, 0.0f, 0.0f) },
		{ "k*k", k * k, cQuaternion(-1.0f, 0.0f, 0.0f, 0.0f) },
		{ "1*j", one * j, j },
		{ "k*1", k * one, k },
	};
	for (const auto& testCase : cases)
	{
		SCOPED_TRACE(testCase.name);
		ExpectBitEqual(testCase.product, testCase.expected.w, testCase.expected.x, testCase.expected.y, testCase.expected.z);
	}
}

TEST(Quaternion, ProductAppliesTheRightOperandFirstAndLeavesBothUnchanged)
{
	// The two axes differ on purpose. Turns about the same axis commute, so they could not show
	// which operand is applied first.
	const cQuaternion a(0.7f, sVector3{ 0.0f, 0.0f, 1.0f });
	const cQuaternion b(1.3f, sVector3{ 1.0f, 0.0f, 0.0f });
	const cQuaternion aCopy = a, bCopy = b;
	const cQuaternion ab = a * b;
	ExpectBitEqual(a, aCopy.w, aCopy.x, aCopy.y, aCopy.z);
	ExpectBitEqual(b, bCopy.w, bCopy.x, bCopy.y, bCopy.z);

	const Tests::tVector v{ 0.3, -1.2, 2.0 };
	const auto combined = Tests::RotateByQuaternion(ab, v);
	// The right operand b turns the vector first and a turns the result, which has to equal one
	// turn by a * b.
	const auto stepByStep = Tests::RotateByQuaternion(a, Tests::RotateByQuaternion(b, v));
	for (int c = 0; c < 3; ++c)
	{
		EXPECT_NEAR(combined[c], stepByStep[c], 1e-5) << c;
	}
}

TEST(Quaternion, ProductSumsInTheFixedOrder)
{
	// Values whose sums round differently in other orders
	const cQuaternion a(0.1f, 0.7f, -0.3f, 0.9f);
	const cQuaternion b(-0.55f, 0.21f, 0.33f, -0.017f);
	// The brackets are part of the expectation. Here the three products are summed first and then
	// subtracted once; subtracting them one after another could round differently. The other
	// components add the two scalar terms, then the cross product difference.
	const float w = a.w * b.w - ((a.x * b.x + a.y * b.y) + a.z * b.z);
	const float x = (a.w * b.x + a.x * b.w) + (a.y * b.z - a.z * b.y);
	const float y = (a.w * b.y + a.y * b.w) + (a.z * b.x - a.x * b.z);
	const float z = (a.w * b.z + a.z * b.w) + (a.x * b.y - a.y * b.x);
	ExpectBitEqual(a * b, w, x, y, z);
}

TEST(Quaternion, NormalizeScalesToUnitLengthInPlace)
{
	// The expected factor divides by the length, so each case here is nonzero. The lengths range
	// from below 0.01 to above 1000.
	const cQuaternion cases[] =
	{
		cQuaternion(2.0f, 0.0f, 0.0f, 0.0f),
		cQuaternion(1.0f, 1.0f, 1.0f, 1.0f),
		cQuaternion(0.0f, 0.0f, -3.0f, 4.0f),
		cQuaternion(0.1f, 0.7f, -0.3f, 0.9f),
		cQuaternion(1e-3f, 2e-3f, -5e-4f, 7e-3f),
		cQuaternion(1000.0f, -250.0f, 12.5f, 3.0f),
	};
	for (const auto& original : cases)
	{
		SCOPED_TRACE(::testing::Message() << original.w << ' ' << original.x << ' ' << original.y << ' ' << original.z);
		cQuaternion q = original;
		q.Normalize();

		// The squares are added in the order w, x, y, z. For (0, 0, -3, 4) the sum is 25 and the
		// root 5, so the factor is 0.2 and the result (0, 0, -0.6, 0.8).
		const float sum = ((original.w * original.w + original.x * original.x) + original.y * original.y) + original.z * original.z;
		const float f = 1.0f / Tests::SqrtInDouble(sum);
		ExpectBitEqual(q, original.w * f, original.x * f, original.y * f, original.z * f);

		// Measures the length in double, as a check that does not depend on the float steps
		// repeated above.
		const double length = std::sqrt(double(q.w) * q.w + double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z);
		EXPECT_NEAR(length, 1.0, 1e-6);
	}

	cQuaternion exact(0.0f, 0.0f, -3.0f, 4.0f);
	exact.Normalize();
	// The factor 0.2 has no exact float form, so these checks allow a few units in the last place
	// instead of demanding equality.
	EXPECT_FLOAT_EQ(exact.y, -0.6f);
	EXPECT_FLOAT_EQ(exact.z, 0.8f);
}
