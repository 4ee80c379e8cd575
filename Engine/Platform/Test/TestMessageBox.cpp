#include "Engine/Platform/MessageBox.h"
#include "Engine/Platform/Test/TestPlatform.h"
#include "Engine/Platform/Test/TestState.h"

#include <mutex>

// The test backend's boxes are recorded and closed at once, so a test can look at what the
// user would have been shown. Either thread may show one.
namespace
{
	std::mutex s_mutex;
	std::vector<quellon::Platform::Test::sShownMessageBox> s_shownBoxes;
}

void quellon::Platform::ShowMessageBox(const tWindow i_owner, const char* const i_text, const char* const i_caption)
{
	Test::sShownMessageBox box;
	box.caption = i_caption ? i_caption : "";
	box.text = i_text ? i_text : "";
	box.owner = i_owner;
	std::lock_guard<std::mutex> lock(s_mutex);
	s_shownBoxes.push_back(std::move(box));
}

std::vector<quellon::Platform::Test::sShownMessageBox> quellon::Platform::Test::GetMessageBoxes()
{
	std::lock_guard<std::mutex> lock(s_mutex);
	return s_shownBoxes;
}

// Called by Reset
namespace quellon::Platform::Test
{
	void ResetMessageBoxes()
	{
		std::lock_guard<std::mutex> lock(s_mutex);
		s_shownBoxes.clear();
	}
}
