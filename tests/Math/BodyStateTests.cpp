/*
 * Pins down how a rigid body's state advances with time and how its pose is predicted without
 * changing it. Each test fills in a default body, then steps it with Update or asks for a
 * prediction. Results of the linear motion are compared without tolerance, so a different order of
 * float operations can fail a test. Directions of turned axes are measured with the reference
 * rotation helpers and compared within a small tolerance. Where a test needs both a prediction and
 * a step from the same state, the prediction has to be taken first, because Update overwrites that
 * state.
 */
#include "Engine/Math/sBodyState.h"
#include "tests/Math/ReferenceRotation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

using namespace quellon;
using Math::cMatrix4x4;
using Math::cQuaternion;
using Math::sVector3;
using Motion::sBodyState;

namespace
{
	constexpr float pi = std::numbers::pi_v<float>;

	// Exact float comparison, with no tolerance. Negative zero still passes as zero here, unlike
	// in IsSameState.
	void ExpectVector(const sVector3& i_actual, const float i_x, const float i_y, const float i_z)
	{
		EXPECT_EQ(i_actual.x, i_x);
		EXPECT_EQ(i_actual.y, i_y);
		EXPECT_EQ(i_actual.z, i_z);
	}

	void ExpectQuaternion(const cQuaternion& i_actual, const cQuaternion& i_expected)
	{
		EXPECT_EQ(i_actual.w, i_expected.w);
		EXPECT_EQ(i_actual.x, i_expected.x);
		EXPECT_EQ(i_actual.y, i_expected.y);
		EXPECT_EQ(i_actual.z, i_expected.z);
	}

	void ExpectMatrix(const cMatrix4x4& i_actual, const cMatrix4x4& i_expected)
	{
		for (int index = 0; index < 16; ++index)
		{
			EXPECT_EQ(i_actual[index], i_expected[index]) << index;
		}
	}

	// Compares raw bytes, which is stricter than the helpers above: 0.0 and -0.0 count as
	// different, so even a flipped sign on a zero is noticed.
	bool IsSameState(const sBodyState& i_a, const sBodyState& i_b)
	{
		return std::memcmp(&i_a, &i_b, sizeof(sBodyState)) == 0;
	}
}

TEST(BodyState, DefaultsInFieldOrder)
{
	sBodyState body;
	ExpectVector(body.position, 0.0f, 0.0f, 0.0f);
	ExpectVector(body.velocity, 0.0f, 0.0f, 0.0f);
	ExpectVector(body.acceleration, 0.0f, 0.0f, 0.0f);
	ExpectQuaternion(body.orientation, cQuaternion(1.0f, 0.0f, 0.0f, 0.0f));
	// The default axis is already of unit length, so a test that sets just angularSpeed gets a
	// well-defined spin about y.
	ExpectVector(body.angularVelocityAxis, 0.0f, 1.0f, 0.0f);
	EXPECT_EQ(body.angularSpeed, 0.0f);

	// Plain data, laid out as declared
	static_assert(offsetof(sBodyState, position) < offsetof(sBodyState, velocity));
	// The chain of comparisons fixes the order of the fields at compile time. It says nothing
	// about exact offsets or gaps between them.
	static_assert(offsetof(sBodyState, velocity) < offsetof(sBodyState, acceleration));
	static_assert(offsetof(sBodyState, acceleration) < offsetof(sBodyState, orientation));
	static_assert(offsetof(sBodyState, orientation) < offsetof(sBodyState, angularVelocityAxis));
	static_assert(offsetof(sBodyState, angularVelocityAxis) < offsetof(sBodyState, angularSpeed));
}

TEST(BodyState, ADefaultBodyStaysPutThroughAnyNumberOfUpdates)
{
	sBodyState body;
	// Covers an ordinary frame, long steps, a tiny step and a zero step. With 100 rounds and round
	// % 5 as the index, each length is used 20 times.
	const float steps[] = { 1.0f / 15.0f, 0.5f, 3.0f, 1e-6f, 0.0f };
	for (int round = 0; round < 100; ++round)
	{
		body.Update(steps[round % 5]);
	}
	EXPECT_TRUE(IsSameState(body, sBodyState()));
}

TEST(BodyState, UpdateIsAnExplicitEulerStep)
{
	sBodyState body;
	// These values and all results are exact in binary, so equality is fair. Position must use the
	// velocity from before the step: 0 + 1 * 0.5 = 0.5, and then velocity becomes 1 + 2 * 0.5 = 2.
	// Updating velocity first would put the body at 1.0. The second step gives 0.5 + 2 * 0.5 = 1.5
	// and a velocity of 3.
	body.velocity = { 1.0f, 0.0f, 0.0f };
	body.acceleration = { 2.0f, 0.0f, 0.0f };

	body.Update(0.5f);
	ExpectVector(body.position, 0.5f, 0.0f, 0.0f);
	ExpectVector(body.velocity, 2.0f, 0.0f, 0.0f);

	body.Update(0.5f);
	ExpectVector(body.position, 1.5f, 0.0f, 0.0f);
	ExpectVector(body.velocity, 3.0f, 0.0f, 0.0f);
	ExpectVector(body.acceleration, 2.0f, 0.0f, 0.0f);
}

TEST(BodyState, UpdateMovesEachComponentInTheFixedOrder)
{
	sBodyState body;
	body.position = { 0.1f, -3.7f, 1000.3f };
	body.velocity = { 0.3f, 12.25f, -0.07f };
	body.acceleration = { -9.81f, 0.6f, 0.013f };
	// Update overwrites position and velocity, so the expected values need the old ones.
	const sBodyState before = body;
	const float dt = 1.0f / 15.0f;

	body.Update(dt);
	// Most of these inputs are not exact in binary, so the expectation repeats the operations in
	// float: the product is formed first and the old value is added to it.
	ExpectVector(body.position, before.velocity.x * dt + before.position.x, before.velocity.y * dt + before.position.y,
		before.velocity.z * dt + before.position.z);
	ExpectVector(body.velocity, dt * before.acceleration.x + before.velocity.x, dt * before.acceleration.y + before.velocity.y,
		dt * before.acceleration.z + before.velocity.z);
}

TEST(BodyState, PredictionIgnoresAccelerationAndChangesNothing)
{
	sBodyState body;
	body.velocity = { 1.0f, 0.0f, 0.0f };
	body.acceleration = { 2.0f, 0.0f, 0.0f };
	body.angularSpeed = 1.5f;
	const sBodyState before = body;

	// Velocity alone gives 1 * 0.5 = 0.5. Counting the acceleration as well would give 0.75 with
	// the usual half a t squared term.
	ExpectVector(body.PredictPosition(0.5f), 0.5f, 0.0f, 0.0f);
	(void)body.PredictOrientation(0.5f);
	(void)body.PredictTransform(0.5f);
	EXPECT_TRUE(IsSameState(body, before));
}

TEST(BodyState, PredictionAtZeroIsTheCurrentNormalisedPose)
{
	sBodyState body;
	body.position = { 3.0f, -1.0f, 0.25f };
	body.velocity = { 5.0f, 6.0f, 7.0f };
	// Not of unit length: the prediction normalises
	body.orientation = cQuaternion(0.0f, 0.0f, 2.0f, 0.0f);
	// A nonzero spin and velocity show that a zero time step cancels both: the angle is 4 * 0 = 0,
	// which leaves the orientation's direction alone.
	body.angularSpeed = 4.0f;

	ExpectVector(body.PredictPosition(0.0f), 3.0f, -1.0f, 0.25f);
	ExpectQuaternion(body.PredictOrientation(0.0f), cQuaternion(0.0f, 0.0f, 1.0f, 0.0f));
	// The expected matrix is built from the unit quaternion, so the transform must use the
	// normalised orientation as well, not the stored one of length 2.
	ExpectMatrix(body.PredictTransform(0.0f), cMatrix4x4(cQuaternion(0.0f, 0.0f, 1.0f, 0.0f), body.position));
}

TEST(BodyState, HalfTurnPerSecondAboutYForOneSecond)
{
	sBodyState body;
	body.angularSpeed = pi;
	// Both predictions are taken before Update, while the body still holds its starting pose.
	const cQuaternion predicted = body.PredictOrientation(1.0f);
	const cMatrix4x4 predictedTransform = body.PredictTransform(1.0f);
	body.Update(1.0f);

	EXPECT_FLOAT_EQ(body.orientation.w, -4.371139e-08f);
	EXPECT_EQ(body.orientation.x, 0.0f);
	EXPECT_EQ(body.orientation.y, 1.0f);
	EXPECT_EQ(body.orientation.z, 0.0f);
	// Prediction by one step and the step itself agree exactly when nothing accelerates
	ExpectQuaternion(predicted, body.orientation);
	ExpectMatrix(predictedTransform, cMatrix4x4(body.orientation, body.position));

	const auto x = Tests::TransformPoint(predictedTransform, { 1.0, 0.0, 0.0 });
	const auto z = Tests::TransformPoint(predictedTransform, { 0.0, 0.0, 1.0 });
	EXPECT_NEAR(x[0], -1.0, 1e-6);
	EXPECT_NEAR(x[2], 0.0, 1e-6);
	EXPECT_NEAR(z[0], 0.0, 1e-6);
	EXPECT_NEAR(z[2], -1.0, 1e-6);
}

TEST(BodyState, SpinIsAboutTheAxisInTheBodysOwnFrame)
{
	// A body already turned a quarter about z spins about its own y, which points along world -x
	sBodyState body;
	body.orientation = cQuaternion(pi * 0.5f, sVector3{ 0.0f, 0.0f, 1.0f });
	// Over the half-second step this gives an angle of 0.6 * 0.5 = 0.3 radians.
	body.angularSpeed = 0.6f;
	body.Update(0.5f);

	const auto ownY = Tests::RotateByQuaternion(body.orientation, { 0.0, 1.0, 0.0 });
	// The spin axis itself must not move. Had the spin been about world y instead, own y would
	// have swung to about (-0.955, 0, 0.296).
	EXPECT_NEAR(ownY[0], -1.0, 1e-6);
	EXPECT_NEAR(ownY[1], 0.0, 1e-6);
	EXPECT_NEAR(ownY[2], 0.0, 1e-6);
	// Own x, which pointed along world +y, turned by 0.3 radians about world -x
	const auto ownX = Tests::RotateByQuaternion(body.orientation, { 1.0, 0.0, 0.0 });
	EXPECT_NEAR(ownX[0], 0.0, 1e-6);
	EXPECT_NEAR(ownX[1], std::cos(0.3), 1e-6);
	EXPECT_NEAR(ownX[2], -std::sin(0.3), 1e-6);
}

TEST(BodyState, AnAxisOfLengthTwoTurnsFartherButStaysAUnitRotation)
{
	sBodyState body;
	body.angularVelocityAxis = { 0.0f, 2.0f, 0.0f };
	body.angularSpeed = 1.0f;
	const float dt = 0.5f;

	const cQuaternion increment(body.angularSpeed * dt, body.angularVelocityAxis);
	// With half the angle at 0.25, w is cos(0.25) = 0.969 and y is 2 * sin(0.25) = 0.495, so the
	// length is about 1.088. This confirms that the case really needs normalising before Update is
	// tested.
	const double incrementLength = std::sqrt(double(increment.w) * increment.w + double(increment.y) * increment.y);
	EXPECT_GT(incrementLength, 1.01);

	body.Update(dt);
	const cQuaternion& q = body.orientation;
	EXPECT_NEAR(std::sqrt(double(q.w) * q.w + double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z), 1.0, 1e-6);
	EXPECT_EQ(q.x, 0.0f);
	EXPECT_EQ(q.z, 0.0f);
	EXPECT_GT(q.y, 0.0f);
	// The doubled vector part turns by 2 atan(2 tan(0.25)) instead of 0.5
	const double angle = 2.0 * std::atan2(double(q.y), double(q.w));
	// Normalising keeps the ratio y / w, which is 2 * tan(0.25) = 0.511, and so the angle is about
	// 0.944 radians. The check below it keeps the result clearly apart from 0.5.
	EXPECT_NEAR(angle, 2.0 * std::atan(2.0 * std::tan(0.25)), 1e-5);
	EXPECT_GT(angle, 0.5 + 0.4);
}

TEST(BodyState, ManySmallStepsKeepTheOrientationUnitLength)
{
	sBodyState body;
	// The squared length of this axis is 0.9961, so each increment is slightly shorter than a unit
	// quaternion. Over 900 steps that would shrink the orientation to about 0.91 if it were not
	// normalised along the way.
	body.angularVelocityAxis = { 0.3f, -0.5f, 0.81f };
	body.angularSpeed = 7.0f;
	for (int step = 0; step < 15 * 60; ++step)
	{
		body.Update(1.0f / 15.0f);
	}
	const cQuaternion& q = body.orientation;
	EXPECT_NEAR(std::sqrt(double(q.w) * q.w + double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z), 1.0, 1e-6);
}
