// What the web page's bench calls (web/page/quellon-page.js): a table's text form applied to the
// running program. The text becomes the table file that F5 reads, and F5 goes into the key queue as
// if pressed on the board, so the table passes through the same loader, the same checks and the
// same log lines as a reload on the desktop. Called on the browser's main thread.
#include "Engine/Foundation/FileReplacement.h"
#include "Engine/Foundation/Log.h"
#include "Engine/Platform/InputTransitions.h"
#include "Engine/Platform/Keyboard.h"
#include "Engine/Platform/Time.h"
#include "Game/Rules/InputTableSource.h"
#include "Game/Rules/RuleLines.h"
#include "Game/Rules/cInputBuffer.h"
#include "tools/inputbuffer/ToolCommandTable.h"
#include "tools/inputbuffer/ToolText.h"

#include <span>

#include <string>

extern "C" __attribute__((used, visibility("default"))) void quellon_ApplyTableText(const char* const i_text)
{
	using namespace quellon;
	InputTableSource::sSource source;
	std::string why;
	if (!InputTableSource::ParseSource((i_text != nullptr) ? i_text : "", source, why))
	{
		Log::Error("The input table from the page wasn't applied: %s; the running table stays", why.c_str());
		return;
	}
	const auto bytes = InputTableSource::BuildFile(source);
	std::string errorMessage;
	if (Files::ReplaceWholeFile(cInputBuffer::DefaultPath, bytes.data(), static_cast<std::uint32_t>(bytes.size()), &errorMessage).IsFailure())
	{
		Log::Error("The input table from the page couldn't be written to %s: %s; the running table stays", cInputBuffer::DefaultPath, errorMessage.c_str());
		return;
	}
	for (const bool isDown : { true, false })
	{
		Platform::sInputTransition transition;
		Platform::QueryPerformanceCounter(transition.ticks);
		transition.code = Platform::VirtualKeys::F5;
		transition.isDown = isDown;
		Platform::PushInputTransition(transition);
	}
}

// Whether a line of the log is one the rules write: the page's tests compare those with a replay
extern "C" __attribute__((used, visibility("default"))) int quellon_IsRuleLine(const char* const i_line)
{
	return ((i_line != nullptr) && quellon::IsRuleLine(i_line)) ? 1 : 0;
}

// The session's timeline as the designer's tool draws it (quellon-inputbuffer timeline SESSION
// OUT.svg), with the tool's own command: 0 when the picture was written
extern "C" __attribute__((used, visibility("default"))) int quellon_DrawTimeline(const char* const i_sessionPath, const char* const i_picturePath)
{
	const quellon::sToolCommand* const command = quellon::FindToolCommand("timeline");
	if ((command == nullptr) || (i_sessionPath == nullptr) || (i_picturePath == nullptr))
	{
		return 2;
	}
	std::string session = i_sessionPath, picture = i_picturePath;
	char* arguments[] = { session.data(), picture.data() };
	const int exitCode = command->handler(*command, std::span<char* const>(arguments));
	return quellon::ToolText::FinishOutput() ? exitCode : 1;
}
