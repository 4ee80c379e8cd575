#include "tests/Support/EndToEndTest.h"
#include "tests/Support/VirtualDisplay.h"
#include "tests/Support/Waiting.h"
#include "tests/Support/WindowManager.h"

#include <cstdlib>

namespace quellon::TestSupport
{
	void cEndToEndTest::SetUpTestSuite()
	{
		// Once: EnsureDisplay starts its display once, so a second suite of the process keeps the first one's
		static const bool s_isDisplayCleared = [] { return unsetenv("DISPLAY") == 0; }();
		ASSERT_TRUE(s_isDisplayCleared);
		std::string error;
		ASSERT_TRUE(EnsureDisplay(&error)) << error;
	}

	cEndToEndTest::cEndToEndTest() : cEndToEndTest(sOptions{}) {}

	cEndToEndTest::cEndToEndTest(const sOptions& i_options)
		: m_options(i_options), m_directory(std::make_unique<cTemporaryDirectory>()), m_program(std::make_unique<cChildProcess>())
	{
	}

	cEndToEndTest::~cEndToEndTest() = default;

	void cEndToEndTest::SetUp()
	{
		PrepareDirectory();
		if (HasFatalFailure())
		{
			return;
		}
		ASSERT_TRUE(m_x11.IsOpen());
		if (m_options.hasWindowManager)
		{
			m_windowManager = std::make_unique<cWindowManager>();
			std::string error;
			ASSERT_TRUE(m_windowManager->Start(StartTimeoutMilliseconds, &error)) << error;
		}
	}

	void cEndToEndTest::TearDown()
	{
		if (m_program->IsRunning())
		{
			m_program->Kill();
		}
	}

	::testing::AssertionResult cEndToEndTest::StartProgram(const std::string& i_path, const std::vector<std::string>& i_arguments)
	{
		if (m_program->Start(i_path, GetDirectory(), i_arguments))
		{
			return ::testing::AssertionSuccess();
		}
		return ::testing::AssertionFailure() << m_program->GetStartError();
	}

	::testing::AssertionResult cEndToEndTest::WaitForWindow(const std::string& i_className, const std::uint32_t i_timeoutMilliseconds)
	{
		m_window = m_x11.WaitForWindowByClass(i_className, i_timeoutMilliseconds);
		if (m_window != 0)
		{
			return ::testing::AssertionSuccess();
		}
		return ::testing::AssertionFailure() << "no window of the class \"" << i_className << "\"\n" << m_program->GetStandardError();
	}

	bool cEndToEndTest::WaitForTitleStart(const std::string& i_start, const std::uint32_t i_timeoutMilliseconds)
	{
		return WaitUntil([&] { return m_x11.GetTitle(m_window).value_or("").starts_with(i_start); }, i_timeoutMilliseconds);
	}

	void cEndToEndTest::Renew()
	{
		TearDown();
		m_program = std::make_unique<cChildProcess>();
		m_directory = std::make_unique<cTemporaryDirectory>();
		m_window = 0;
		PrepareDirectory();
	}

	void cEndToEndTest::PrepareDirectory()
	{
		ASSERT_FALSE(GetDirectory().empty());
		if (m_options.isDataLinked)
		{
			ASSERT_TRUE(LinkDataDirectory(GetDirectory()));
		}
	}

	bool cEndToEndTest::MirrorDataDirectory(const std::filesystem::path& i_left) const
	{
		namespace fs = std::filesystem;
		const fs::path source = GetSourceDirectory() + "/data";
		std::error_code error;
		for (auto entry = fs::recursive_directory_iterator(source, error); !error && (entry != fs::recursive_directory_iterator()); entry.increment(error))
		{
			const fs::path relative = fs::relative(entry->path(), source);
			const fs::path target = fs::path(GetDirectory()) / "data" / relative;
			if (entry->is_directory())
			{
				fs::create_directories(target, error);
			}
			else if (relative != i_left)
			{
				fs::create_directories(target.parent_path(), error);
				if (!error)
				{
					fs::create_symlink(entry->path(), target, error);
				}
			}
		}
		return !error;
	}

	const std::string& cEndToEndTest::GetDirectory() const
	{
		return m_directory->GetPath();
	}

	std::vector<std::string> cEndToEndTest::ReadLog() const
	{
		return ReadTextLines(GetDirectory() + "/quellon.log").value_or(std::vector<std::string>{});
	}
}
