/*
 * Pins the numeric values of the result codes, their division into success and failure, and how
 * the results of several steps are combined into one. The values are written out as literals, so
 * renumbering a code fails here.
 */
#include "Engine/Foundation/ResultCodes.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
	using namespace quellon;

	TEST(ResultCodes, NamedValuesAndTheSuccessTest)
	{
		struct sCase
		{
			cResultCode code;
			std::uint32_t value;
			bool isSuccess;
		};
		// Of these values only that of Success has its top bit set, and only Success counts as a
		// success.
		const sCase cases[] = {
			{ ResultCodes::Success, 0x80000015u, true },
			{ ResultCodes::Failure, 0x007F0016u, false },
			{ ResultCodes::InvalidFile, 0x007F001Au, false },
			{ ResultCodes::FileMissing, 0x007F001Cu, false },
			{ ResultCodes::OutOfMemory, 0x007F001Eu, false },
			{ ResultCodes::TimedOut, 0x00010022u, false },
			{ ResultCodes::Unset, 0x00FF007Fu, false },
		};
		for (const sCase& c : cases)
		{
			SCOPED_TRACE(c.value);
			EXPECT_EQ(c.code.GetValue(), c.value);
			EXPECT_EQ(c.code.IsSuccess(), c.isSuccess);
			EXPECT_EQ(c.code.IsFailure(), !c.isSuccess);
		}
		// Every named code is different from every other one
		for (const sCase& a : cases)
		{
			// Each code also meets itself, so this checks equal pairs as well as different ones.
			for (const sCase& b : cases)
			{
				EXPECT_EQ(a.code == b.code, a.value == b.value);
			}
		}
	}

	TEST(ResultCodes, DefaultIsUnsetAndEqualityComparesTheWholeValue)
	{
		const cResultCode result;
		EXPECT_EQ(result, ResultCodes::Unset);
		EXPECT_NE(result, ResultCodes::Success);
		// Same success flag, different codes: only equality tells a time-out from a failure
		EXPECT_EQ(ResultCodes::TimedOut.IsFailure(), ResultCodes::Failure.IsFailure());
		EXPECT_NE(ResultCodes::TimedOut, ResultCodes::Failure);
		EXPECT_EQ(cResultCode(0x007F0016u), ResultCodes::Failure);
	}

	TEST(ResultCodes, CleanUpKeepsTheFirstFailureAndRunsEveryStep)
	{
		// The second step fails first. Neither the successes after it nor the Failure in fourth
		// place may replace its OutOfMemory.
		const std::vector<cResultCode> steps = { ResultCodes::Success, ResultCodes::OutOfMemory, ResultCodes::Success, ResultCodes::Failure,
			ResultCodes::Success };
		cResultCode result = ResultCodes::Success;
		std::size_t stepsRun = 0;
		for (const cResultCode step : steps)
		{
			++stepsRun;
			ResultCodes::KeepFirstFailure(result, step);
		}
		EXPECT_EQ(stepsRun, steps.size());
		EXPECT_EQ(result, ResultCodes::OutOfMemory);

		// Without a failure the result has to stay Success.
		cResultCode allSucceeded = ResultCodes::Success;
		ResultCodes::KeepFirstFailure(allSucceeded, ResultCodes::Success);
		EXPECT_EQ(allSucceeded, ResultCodes::Success);
	}
}
