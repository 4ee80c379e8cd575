/*
 * Draws the icon from shape tests in a unit square, so one description serves every size.
 * PaintIcon lays a grid of sample points over each pixel and asks Sample for the colour at each.
 * Sample stacks the shapes from back to front with Mix, so the order of its tests decides what
 * hides what. The samples are then averaged and packed into bytes through ToByte.
 */
#include "tools/icongen/IconPainter.h"

#include <algorithm>
#include <cmath>

namespace quellon::IconGen
{
	namespace
	{
		struct sRgba
		{
			// Channels run from 0 to 1 and aren't premultiplied; the default is fully transparent.
			float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
		};

		float Square(const float i_value)
		{
			return i_value * i_value;
		}

		bool InEllipse(const float i_x, const float i_y, const float i_cx, const float i_cy, const float i_rx, const float i_ry)
		{
			return Square((i_x - i_cx) / i_rx) + Square((i_y - i_cy) / i_ry) <= 1.0f;
		}

		// Measures the distance to the nearest point of an inner square shrunk by the radius,
		// which rounds only the corners. With 0.03, 0.97 and 0.2 the inner square spans 0.23 to
		// 0.77, so (0.05, 0.05) is 0.18 off on both axes: 0.0648 exceeds 0.04 and the point is
		// outside. The side must be at least twice the radius, or the clamp bounds cross.
		bool InRoundedSquare(const float i_x, const float i_y, const float i_min, const float i_max, const float i_radius)
		{
			const float cx = std::clamp(i_x, i_min + i_radius, i_max - i_radius);
			const float cy = std::clamp(i_y, i_min + i_radius, i_max - i_radius);
			return (i_x >= i_min) && (i_x <= i_max) && (i_y >= i_min) && (i_y <= i_max) && (Square(i_x - cx) + Square(i_y - cy) <= Square(i_radius));
		}

		// A segment from a to b whose half-width narrows from i_ra to i_rb
		bool InTaperedStroke(const float i_x, const float i_y, const float i_ax, const float i_ay, const float i_bx, const float i_by,
			const float i_ra, const float i_rb)
		{
			const float dx = i_bx - i_ax, dy = i_by - i_ay;
			// Position of the nearest point along the segment, 0 at a and 1 at b; the clamp gives
			// the stroke round ends. The two ends must differ, or this divides by zero.
			const float t = std::clamp(((i_x - i_ax) * dx + (i_y - i_ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
			const float radius = i_ra + (i_rb - i_ra) * t;
			return Square(i_x - (i_ax + dx * t)) + Square(i_y - (i_ay + dy * t)) <= Square(radius);
		}

		// Source-over blending. The weighted sum is divided by the resulting alpha so that the
		// colour comes back unpremultiplied; two transparent inputs return early to avoid 0 / 0.
		sRgba Mix(const sRgba& i_under, const sRgba& i_over)
		{
			const float a = i_over.a + i_under.a * (1.0f - i_over.a);
			if (a <= 0.0f)
			{
				return {};
			}
			const auto channel = [&](const float i_u, const float i_o) {
				return (i_o * i_over.a + i_u * i_under.a * (1.0f - i_over.a)) / a;
			};
			return { channel(i_under.r, i_over.r), channel(i_under.g, i_over.g), channel(i_under.b, i_over.b), a };
		}

		// The colour at a point of the unit square (y down)
		sRgba Sample(const float i_x, const float i_y)
		{
			sRgba color;
			if (!InRoundedSquare(i_x, i_y, 0.03f, 0.97f, 0.2f))
			{
				return color;
			}
			// Dark blue ground, a little lighter at the top
			color = { 0.16f - 0.09f * i_y, 0.2f - 0.11f * i_y, 0.34f - 0.18f * i_y, 1.0f };

			const sRgba porcelain{ 0.95f, 0.9f, 0.8f, 1.0f };
			const sRgba shadowed{ 0.72f, 0.64f, 0.52f, 1.0f };
			// Handle and spout first, so that the body covers where they join it
			const bool handle = InEllipse(i_x, i_y, 0.25f, 0.57f, 0.13f, 0.13f) && !InEllipse(i_x, i_y, 0.25f, 0.57f, 0.07f, 0.07f) && (i_x < 0.4f);
			const bool spout = InTaperedStroke(i_x, i_y, 0.68f, 0.66f, 0.88f, 0.38f, 0.065f, 0.03f);
			if (handle || spout)
			{
				color = Mix(color, shadowed);
			}
			// The upper half of a flat ellipse, with a small round knob on top.
			const bool lid = (InEllipse(i_x, i_y, 0.5f, 0.42f, 0.15f, 0.07f) && (i_y <= 0.42f)) || InEllipse(i_x, i_y, 0.5f, 0.335f, 0.045f, 0.045f);
			if (lid)
			{
				color = Mix(color, porcelain);
			}
			// The ellipse would reach down to 0.8; cutting it at 0.77 gives the pot a flat base.
			if (InEllipse(i_x, i_y, 0.5f, 0.6f, 0.27f, 0.2f) && (i_y <= 0.77f))
			{
				// Rounded like a ball lit from the upper left
				const float nx = (i_x - 0.5f) / 0.27f, ny = (i_y - 0.6f) / 0.2f;
				// Height of the ball's surface facing the viewer; max keeps rounding at the rim
				// from passing a negative number to sqrt.
				const float nz = std::sqrt(std::max(0.0f, 1.0f - nx * nx - ny * ny));
				const float light = std::clamp(0.55f + 0.5f * (-0.5f * nx - 0.6f * ny + 0.62f * nz), 0.0f, 1.15f);
				color = Mix(color, { std::min(1.0f, porcelain.r * light), std::min(1.0f, porcelain.g * light), std::min(1.0f, porcelain.b * light), 1.0f });
			}
			// The four inputs
			const sRgba inputs[4] = { { 0.49f, 0.75f, 1.0f, 1.0f }, { 0.94f, 0.42f, 0.2f, 1.0f }, { 0.35f, 0.8f, 0.44f, 1.0f }, { 0.98f, 0.84f, 0.25f, 1.0f } };
			for (int k = 0; k < 4; ++k)
			{
				// Bars 0.13 wide at steps of 0.155 leave gaps of 0.025; they start at 0.2, 0.355,
				// 0.51 and 0.665.
				const float left = 0.2f + 0.155f * static_cast<float>(k);
				if ((i_x >= left) && (i_x <= left + 0.13f) && (i_y >= 0.82f) && (i_y <= 0.9f))
				{
					color = Mix(color, inputs[k]);
				}
			}
			return color;
		}

		std::uint32_t ToByte(const float i_value)
		{
			return static_cast<std::uint32_t>(std::lround(std::clamp(i_value, 0.0f, 1.0f) * 255.0f));
		}
	}

	// The sample count per side uses integer division: 16 at size 16, 10 at 24, and at 256 the
	// quotient 1 is raised to 4. i_size must not be 0.
	std::vector<std::uint32_t> PaintIcon(const std::uint32_t i_size)
	{
		// Many samples per pixel, so that small sizes stay smooth
		const std::uint32_t samples = std::max<std::uint32_t>(4, 256 / i_size);
		std::vector<std::uint32_t> pixels(static_cast<std::size_t>(i_size) * i_size);
		for (std::uint32_t y = 0; y < i_size; ++y)
		{
			for (std::uint32_t x = 0; x < i_size; ++x)
			{
				// Premultiplied sums
				float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
				for (std::uint32_t sy = 0; sy < samples; ++sy)
				{
					for (std::uint32_t sx = 0; sx < samples; ++sx)
					{
						// The added 0.5 puts each sample at the centre of its cell, so the grid is
						// symmetric within the pixel.
						const float u = (static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / static_cast<float>(samples)) / static_cast<float>(i_size);
						const float v = (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / static_cast<float>(samples)) / static_cast<float>(i_size);
						const sRgba sample = Sample(u, v);
						r += sample.r * sample.a;
						g += sample.g * sample.a;
						b += sample.b * sample.a;
						a += sample.a;
					}
				}
				const float count = static_cast<float>(samples * samples);
				std::uint32_t pixel = 0;
				if (a > 0.0f)
				{
					// Alpha is averaged over all samples, but colour only over the covered share.
					// An edge pixel half covered by opaque samples thus keeps its full colour at
					// alpha 128 instead of darkening; a pixel with no coverage stays 0.
					pixel = (ToByte(a / count) << 24) | (ToByte(r / a) << 16) | (ToByte(g / a) << 8) | ToByte(b / a);
				}
				pixels[static_cast<std::size_t>(y) * i_size + x] = pixel;
			}
		}
		return pixels;
	}
}
