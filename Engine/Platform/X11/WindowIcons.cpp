// A window's icons: _NET_WM_ICON holds the width, height and pixels of every image of the class's
// icon groups (Engine/Platform/Resources.h)
#include "Engine/Platform/Resources.h"
#include "Engine/Platform/X11/X11Internal.h"

#include <X11/Xatom.h>

#include <vector>

namespace quellon::Platform::X11
{
	void SetIcons(Display* const i_display, const ::Window i_window, const Front::sClassRecord& i_class)
	{
		std::vector<unsigned long> data;
		std::optional<std::uint16_t> done;
		for (const auto& identifier : { i_class.largeIcon, i_class.smallIcon })
		{
			if (!identifier || (done == identifier))
			{
				continue;
			}
			done = identifier;
			const sIconGroup* const group = FindIconResource(*identifier);
			if (!group)
			{
				continue;
			}
			for (std::size_t i = 0; i < group->imageCount; ++i)
			{
				const sIconImage& image = group->images[i];
				if (!image.argb || (image.width == 0) || (image.height == 0))
				{
					continue;
				}
				data.push_back(image.width);
				data.push_back(image.height);
				const std::size_t pixelCount = std::size_t{ image.width } * image.height;
				data.insert(data.end(), image.argb, image.argb + pixelCount);
			}
		}
		// Without icons of its own the window keeps the window manager's default application icon
		if (!data.empty())
		{
			XChangeProperty(i_display, i_window, GetAtom(i_display, "_NET_WM_ICON"), XA_CARDINAL, 32, PropModeReplace,
				reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
		}
	}
}
