#pragma once

#include "GraphicsTestSupport.h"

#include "Engine/Graphics/Graphics.h"

#include <gtest/gtest.h>

#include <memory>

namespace quellon::Tests
{
	// A temporary directory with the shader fixtures, a shown main window and the renderer
	// initialized on it (a real OpenGL 4.2 core context)
	class cRendererTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			m_directory = std::make_unique<cGraphicsTestDirectory>();
			m_window = std::make_unique<cMainWindow>();
			ASSERT_NE(m_window->Get(), nullptr);
			Graphics::sInitializationParameters parameters;
			parameters.mainWindow = m_window->Get();
			ASSERT_EQ(Graphics::Initialize(parameters), ResultCodes::Success) << ReadLog();
		}
		void TearDown() override
		{
			EXPECT_EQ(Graphics::CleanUp(), ResultCodes::Success) << ReadLog();
			m_window.reset();
			m_directory.reset();
		}

		std::unique_ptr<cGraphicsTestDirectory> m_directory;
		std::unique_ptr<cMainWindow> m_window;
	};
}
