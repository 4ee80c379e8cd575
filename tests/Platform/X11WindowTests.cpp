// The X11 backend's windows, checked against what the X server holds
#include "tests/Platform/Contract/BackendTest.h"

#include "Engine/Platform/Resources.h"
#include "Engine/Platform/X11/X11Internal.h"
#include "tests/Support/EndToEnd.h"

#include <algorithm>
#include <optional>

namespace quellon::PlatformTests
{
	using namespace Platform;
	using TestSupport::cX11Session;

	class X11WindowTests : public cBackendTest {};

	TEST_F(X11WindowTests, TheXWindowLivesExactlyAsLongAsItsHandle)
	{
		sRecorder& recorder = NewRecorder();
		const tWindow window = CreateTestWindow(recorder);
		ASSERT_NE(window, nullptr);
		const ::Window native = X11::GetNativeWindow(window);
		cX11Session x11;
		ASSERT_TRUE(x11.WindowExists(native));
		ASSERT_TRUE(DestroyWindow(window));
		EXPECT_FALSE(x11.WindowExists(native));

		// Stale and made-up handles name no X window
		const tWindow handles[] = { window, nullptr, reinterpret_cast<tWindow>(std::uintptr_t{ 0x1234 }), reinterpret_cast<tWindow>(&recorder) };
		for (const tWindow handle : handles)
		{
			EXPECT_EQ(X11::GetNativeWindow(handle), 0u);
		}

		// A refused creation leaves no X window behind
		sRecorder& refused = NewRecorder();
		refused.refuseCreation = true;
		refused.postQuitOnNcDestroy = false;
		EXPECT_EQ(CreateTestWindow(refused), nullptr);
		EXPECT_EQ(x11.FindWindowByClass(m_className), 0u);
	}

	// WM_NORMAL_HINTS flags: a position given by the user, by the program
	constexpr std::uint32_t s_userPosition = 1u << 0, s_programPosition = 1u << 2;

	// The main window's sizing: outer size - client size + desired size, then MoveWindow
	struct sSizeCase
	{
		std::int32_t width, height;
		std::vector<std::uint32_t> frameExtents;    // left, right, top, bottom as a window manager sets them; empty: none
	};
	class X11WindowSizeTests : public cBackendTest, public ::testing::WithParamInterface<sSizeCase> {};

	TEST_P(X11WindowSizeTests, ClientAreaIsExactlyTheRequestedSize)
	{
		const sSizeCase& size = GetParam();
		sRecorder& recorder = NewRecorder();
		const tWindow window = CreateTestWindow(recorder);
		ASSERT_NE(window, nullptr);
		const ::Window native = X11::GetNativeWindow(window);
		cX11Session x11;
		if (!size.frameExtents.empty())
		{
			ASSERT_TRUE(x11.Set32BitProperty(native, "_NET_FRAME_EXTENTS", "CARDINAL", size.frameExtents));
		}

		sRect outer, client;
		ASSERT_TRUE(GetWindowRect(window, outer));
		ASSERT_TRUE(GetClientRect(window, client));
		EXPECT_EQ(client.left, 0);
		EXPECT_EQ(client.top, 0);
		if (!size.frameExtents.empty())
		{
			EXPECT_EQ(static_cast<std::uint32_t>((outer.right - outer.left) - client.right), size.frameExtents[0] + size.frameExtents[1]);
			EXPECT_EQ(static_cast<std::uint32_t>((outer.bottom - outer.top) - client.bottom), size.frameExtents[2] + size.frameExtents[3]);
		}
		const std::int32_t outerWidth = (outer.right - outer.left) - client.right + size.width;
		const std::int32_t outerHeight = (outer.bottom - outer.top) - client.bottom + size.height;
		ASSERT_TRUE(MoveWindow(window, outer.left, outer.top, outerWidth, outerHeight, true));

		ASSERT_TRUE(GetClientRect(window, client));
		EXPECT_EQ(client.right, size.width);
		EXPECT_EQ(client.bottom, size.height);
		std::uint32_t width = 0, height = 0;
		ASSERT_TRUE(x11.GetClientSize(native, width, height));
		EXPECT_EQ(width, static_cast<std::uint32_t>(size.width));
		EXPECT_EQ(height, static_cast<std::uint32_t>(size.height));
		// Not resizable: the size hints pin the new size
		const auto hints = x11.Get32BitProperty(native, "WM_NORMAL_HINTS");
		ASSERT_TRUE(hints && (hints->size() >= 9));
		const auto width32 = static_cast<std::uint32_t>(size.width), height32 = static_cast<std::uint32_t>(size.height);
		EXPECT_EQ((*hints)[5], width32);     // minimum
		EXPECT_EQ((*hints)[6], height32);
		EXPECT_EQ((*hints)[7], width32);     // maximum
		EXPECT_EQ((*hints)[8], height32);
		// Sized where it stands: no position asked for, so a window manager places the window
		EXPECT_EQ((*hints)[0] & (s_userPosition | s_programPosition), 0u);
		// The outer rectangle has the size asked for, and without a window manager to place the
		// frame (the extents here are only written, not applied) it is where it was
		sRect moved;
		ASSERT_TRUE(GetWindowRect(window, moved));
		if (size.frameExtents.empty())
		{
			EXPECT_EQ(moved.left, outer.left);
			EXPECT_EQ(moved.top, outer.top);
		}
		EXPECT_EQ(moved.right - moved.left, outerWidth);
		EXPECT_EQ(moved.bottom - moved.top, outerHeight);
		EXPECT_TRUE(DestroyWindow(window));
	}

	INSTANTIATE_TEST_SUITE_P(Sizes, X11WindowSizeTests,
		::testing::Values(sSizeCase{ 1280, 960, {} }, sSizeCase{ 333, 217, {} }, sSizeCase{ 1280, 960, { 4, 6, 24, 3 } }));

	TEST_F(X11WindowTests, AMoveElsewhereAsksForItsPositionInTheHints)
	{
		sRecorder& recorder = NewRecorder();
		const tWindow window = CreateTestWindow(recorder);
		ASSERT_NE(window, nullptr);
		const ::Window native = X11::GetNativeWindow(window);
		cX11Session x11;
		// A new window leaves its place to the window manager
		auto hints = x11.Get32BitProperty(native, "WM_NORMAL_HINTS");
		ASSERT_TRUE(hints && (hints->size() >= 9));
		EXPECT_EQ((*hints)[0] & (s_userPosition | s_programPosition), 0u);

		ASSERT_TRUE(MoveWindow(window, 40, 30, 300, 200, true));
		hints = x11.Get32BitProperty(native, "WM_NORMAL_HINTS");
		ASSERT_TRUE(hints && (hints->size() >= 9));
		EXPECT_EQ((*hints)[0] & (s_userPosition | s_programPosition), s_userPosition);
		EXPECT_EQ((*hints)[1], 40u);
		EXPECT_EQ((*hints)[2], 30u);
		sRect moved;
		ASSERT_TRUE(GetWindowRect(window, moved));
		EXPECT_EQ(moved.left, 40);
		EXPECT_EQ(moved.top, 30);
		EXPECT_EQ(moved.right - moved.left, 300);
		EXPECT_EQ(moved.bottom - moved.top, 200);
		EXPECT_TRUE(DestroyWindow(window));
	}

	TEST_F(X11WindowTests, MainStyleIsFindableFixedAndTitled)
	{
		sRecorder& recorder = NewRecorder();
		ASSERT_NE(RegisterTestClass(), 0);
		const char* const title = "Pelko's QUELLON Game -- OpenGL \xC3\xBC";    // with a non-ASCII letter
		const tWindow window = CreateWindow(m_class, title, eWindowStyle::Main, GetProgramInstance(), &recorder);
		ASSERT_NE(window, nullptr);
		const ::Window native = X11::GetNativeWindow(window);
		cX11Session x11;

		EXPECT_EQ(x11.GetClass(native), std::make_pair(m_className, m_className));
		EXPECT_EQ(x11.FindWindowByClass(m_className), native);
		EXPECT_EQ(x11.GetStringProperty(native, "_NET_WM_NAME"), std::string(title));
		EXPECT_EQ(x11.GetWmName(native), std::string(title));

		const auto protocols = x11.Get32BitProperty(native, "WM_PROTOCOLS");
		ASSERT_TRUE(protocols);
		EXPECT_NE(std::find(protocols->begin(), protocols->end(), x11.GetAtom("WM_DELETE_WINDOW")), protocols->end());

		// No sizing border and no maximize box; a title, a window menu, minimize and close
		const auto motif = x11.Get32BitProperty(native, "_MOTIF_WM_HINTS");
		ASSERT_TRUE(motif && (motif->size() == 5));
		const std::uint32_t functions = (*motif)[1], decorations = (*motif)[2];
		EXPECT_EQ(functions & (1u << 0 | 1u << 1 | 1u << 4), 0u) << "all, resize or maximize";
		EXPECT_EQ(functions & (1u << 3 | 1u << 5), 1u << 3 | 1u << 5) << "minimize and close";
		EXPECT_EQ(decorations & (1u << 0 | 1u << 2 | 1u << 6), 0u) << "all, resize handles or maximize";
		EXPECT_EQ(decorations & (1u << 3 | 1u << 4 | 1u << 5), 1u << 3 | 1u << 4 | 1u << 5) << "title, menu and minimize";

		// Not shown until ShowWindow, and shown when it returns
		EXPECT_FALSE(x11.IsWindowViewable(native));
		ShowWindow(window, ShowNormal);
		EXPECT_TRUE(x11.IsWindowViewable(native));
		EXPECT_TRUE(DestroyWindow(window));
	}

	TEST_F(X11WindowTests, HiddenStyleIsNeverShown)
	{
		sRecorder& recorder = NewRecorder();
		const tWindow window = CreateTestWindow(recorder, eWindowStyle::Hidden);
		ASSERT_NE(window, nullptr);
		ShowWindow(window, ShowNormal);
		cX11Session x11;
		EXPECT_TRUE(x11.WindowExists(X11::GetNativeWindow(window)));
		EXPECT_FALSE(x11.IsWindowViewable(X11::GetNativeWindow(window)));
		EXPECT_FALSE(x11.Get32BitProperty(X11::GetNativeWindow(window), "_MOTIF_WM_HINTS"));
		EXPECT_TRUE(DestroyWindow(window));
	}

	TEST_F(X11WindowTests, IconsComeFromTheClassesIconGroup)
	{
		static const std::uint32_t small[] = { 0xFF102030, 0x80405060, 0x00000000, 0xFFFFFFFF };
		static const std::uint32_t wide[] = { 0xFF0000FF, 0xFF00FF00, 0xFFFF0000 };
		static const sIconImage images101[] = { { 2, 2, small }, { 3, 1, wide } };
		static const sIconImage images102[] = { { 1, 1, wide } };
		static const sIconGroup groups[] = { { 101, images101, 2 }, { 102, images102, 1 } };
		SetIconResources(groups, 2);

		struct sIconCase
		{
			std::optional<std::uint16_t> identifier;
			std::optional<std::vector<std::uint32_t>> expected;
		};
		const sIconCase cases[] = {
			{ 101, std::vector<std::uint32_t>{ 2, 2, 0xFF102030, 0x80405060, 0x00000000, 0xFFFFFFFF, 3, 1, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000 } },
			// Without an icon of its own, or with one the program doesn't have, the window manager's default
			{ std::nullopt, std::nullopt },
			{ 999, std::nullopt },
		};
		cX11Session x11;
		for (const sIconCase& testCase : cases)
		{
			const std::uint16_t identifier = testCase.identifier.value_or(0);
			ASSERT_NE(RegisterTestClass(testCase.identifier ? &identifier : nullptr), 0);
			sRecorder& recorder = NewRecorder();
			const tWindow window = CreateTestWindow(recorder);
			ASSERT_NE(window, nullptr);
			EXPECT_EQ(x11.Get32BitProperty(X11::GetNativeWindow(window), "_NET_WM_ICON"), testCase.expected)
				<< "icon " << identifier;
			EXPECT_TRUE(DestroyWindow(window));
			EXPECT_TRUE(UnregisterWindowClass(m_class, GetProgramInstance()));
			m_class = 0;
		}
		SetIconResources(nullptr, 0);
	}

	TEST_F(X11WindowTests, XErrorsFailTheCallInsteadOfEndingTheProcess)
	{
		sRecorder& recorder = NewRecorder();
		const tWindow window = CreateTestWindow(recorder);
		ASSERT_NE(window, nullptr);
		// The X window goes away behind the backend's back
		cX11Session x11;
		ASSERT_TRUE(x11.DestroyWindow(X11::GetNativeWindow(window)));

		sRect rect;
		EXPECT_FALSE(GetClientRect(window, rect));
		EXPECT_EQ(GetLastError(), ErrorCodes::XRequestFailed);
		EXPECT_FALSE(GetWindowRect(window, rect));
		EXPECT_EQ(GetLastError(), ErrorCodes::XRequestFailed);
		EXPECT_FALSE(MoveWindow(window, 0, 0, 300, 200, true));
		EXPECT_EQ(GetLastError(), ErrorCodes::XRequestFailed);
		// The handle itself is still the program's to destroy
		EXPECT_TRUE(DestroyWindow(window));
		EXPECT_EQ(recorder.GetMessages().back(), Messages::NcDestroy);
	}
}
