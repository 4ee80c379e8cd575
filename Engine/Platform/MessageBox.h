#pragma once

#include "Engine/Platform/Types.h"

namespace quellon::Platform
{
	// A modal box with the caption, the text (both UTF-8) and one OK button, owned by the window
	// when there is one; returns when the user closed it (Return, Escape or a click on OK). With no
	// display at all the caption and text go to standard error.
	void ShowMessageBox(tWindow i_owner, const char* i_text, const char* i_caption);
}
