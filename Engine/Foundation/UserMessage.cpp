/*
 * Formats a message for the user and shows it in a message box that belongs to ownerWindow.
 */
#include "Engine/Foundation/UserMessage.h"

#include "Engine/Foundation/FormattingBuffer.h"
#include "Engine/Foundation/Text.h"
#include "Engine/Platform/MessageBox.h"

#include <cstdarg>
#include <string>

// Atomic, so one thread can set the owner while another shows a message; it starts out null.
std::atomic<quellon::Platform::tWindow> quellon::UserMessage::ownerWindow{ nullptr };

void quellon::UserMessage::Show(const char* const i_format, ...)
{
	Formatting::tBuffer buffer;
	int count;
	std::va_list arguments;
	va_start(arguments, i_format);
	const Formatting::eOutcome outcome = Formatting::Format(buffer, i_format, arguments, count);
	// The argument list is finished with here: the call below works from the outcome, the buffer
	// and the format string alone.
	va_end(arguments);
	const std::string text = Formatting::MakeReplacementText(outcome, buffer, i_format, count, "user output buffer");

	// The box takes UTF-8 here; the round trip still turns invalid UTF-8 into U+FFFD
	const std::string validText = Text::Utf16ToUtf8(Text::Utf8ToUtf16(text.c_str()).c_str());
	const std::string validCaption = Text::Utf16ToUtf8(Text::Utf8ToUtf16("Message to User").c_str());
	Platform::ShowMessageBox(ownerWindow.load(), validText.c_str(), validCaption.c_str());
}
