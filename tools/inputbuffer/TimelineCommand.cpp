// timeline: a session drawn for a reader at a glance, as plain SVG. Time runs across in steps, with
// the seconds marked; the mode, the run mode, expiry and the reloads are bands along the top; below,
// one lane per input, each press a bar from its press to its end in the colour of its fate.

#include "Engine/Foundation/FileReplacement.h"
#include "tools/inputbuffer/CommandArguments.h"
#include "tools/inputbuffer/SessionRun.h"
#include "tools/inputbuffer/ToolCommands.h"
#include "tools/inputbuffer/ToolText.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace quellon::ToolCommands
{
	namespace
	{
		constexpr double LeftMargin = 130.0;
		constexpr double RightMargin = 30.0;
		constexpr double TitleHeight = 34.0;
		constexpr double BandHeight = 18.0;
		constexpr double BandGap = 4.0;
		constexpr double RowHeight = 14.0;
		constexpr double RowGap = 4.0;
		constexpr double LanePadding = 6.0;
		constexpr double AxisHeight = 44.0;
		constexpr double LegendHeight = 34.0;
		// A press used after no step at all still shows as a bar
		constexpr double ShortestBar = 4.0;
		constexpr double FontSize = 11.0;
		// Roughly, for a label of this many characters
		constexpr double CharacterWidth = 6.4;
		constexpr int StepsPerSecond = 15;

		struct sFateStyle
		{
			const char* name;
			const char* colour;
		};
		// In the order of the legend; the last is for the presses that still wait
		constexpr std::array<sFateStyle, 7> FateStyles{ {
			{ "output", "#2f9e44" },
			{ "expired", "#e8b100" },
			{ "thrown-away", "#d6336c" },
			{ "replaced", "#7950f2" },
			{ "pushed-out", "#f76707" },
			{ "cleared", "#868e96" },
			{ "waiting", "#1c7ed6" },
		} };

		const char* GetFateColour(const std::optional<ePressFate>& i_fate)
		{
			const std::string_view name = GetFateName(i_fate);
			for (const auto& style : FateStyles)
			{
				if (name == style.name)
				{
					return style.colour;
				}
			}
			return "#000000";
		}

		std::string Number(const double i_value)
		{
			char text[32];
			std::snprintf(text, sizeof(text), "%.1f", i_value);
			return text;
		}

		// A band's stretch of equal values, in steps
		struct sSegment
		{
			std::uint64_t start = 0, end = 0;
			std::string label;
			const char* colour = "";
			int value = 0;
		};

		template<typename tValue>
		std::vector<sSegment> MakeSegments(const sSessionRun& i_run, tValue (*i_value)(const sStepState&), void (*i_style)(tValue, sSegment&))
		{
			std::vector<sSegment> segments;
			for (std::size_t i = 0; i < i_run.states.size(); ++i)
			{
				const std::uint64_t start = i_run.states[i].fromStep;
				const std::uint64_t end = (i + 1 < i_run.states.size()) ? i_run.states[i + 1].fromStep : i_run.stepCount;
				if (start >= end)
				{
					continue;
				}
				const tValue value = i_value(i_run.states[i]);
				if (segments.empty() || segments.back().value != static_cast<int>(value))
				{
					sSegment segment;
					segment.start = start;
					segment.value = static_cast<int>(value);
					i_style(value, segment);
					segments.push_back(segment);
				}
				segments.back().end = end;
			}
			return segments;
		}

		class cPicture
		{
		public:
			cPicture(const sSessionRun& i_run, std::string i_name) : run(i_run), name(std::move(i_name))
			{
				const double steps = static_cast<double>(std::max<std::uint64_t>(run.stepCount, 1));
				stepWidth = std::clamp(1100.0 / steps, 0.05, 40.0);
				timeWidth = stepWidth * steps;
			}

			std::string Draw()
			{
				AssignRows();
				const double bandsTop = TitleHeight;
				const double lanesTop = bandsTop + 4 * (BandHeight + BandGap) + 8.0;
				double lanesHeight = 0.0;
				for (const auto rows : laneRows)
				{
					lanesHeight += LaneHeight(rows);
				}
				const double axisTop = lanesTop + lanesHeight;
				// Wide enough for the legend and the heading whatever the session's length
				const double width = std::max(LeftMargin + timeWidth + RightMargin, LegendWidth() + RightMargin);
				const double height = axisTop + AxisHeight + LegendHeight;

				svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
				svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Number(width) + "\" height=\"" + Number(height) + "\" viewBox=\"0 0 "
					+ Number(width) + " " + Number(height) + "\" font-family=\"DejaVu Sans, Verdana, sans-serif\" font-size=\"" + Number(FontSize) + "\">\n";
				svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
				const double seconds = static_cast<double>(run.stepCount) / StepsPerSecond;
				Text(8.0, 20.0, ToolText::XmlText(name) + ": " + std::to_string(run.stepCount) + " steps (" + Number(seconds) + " s), "
					+ std::to_string(run.presses.size()) + " presses", "font-size=\"14\" font-weight=\"bold\"");

				DrawBands(bandsTop);
				DrawGrid(bandsTop, axisTop);
				DrawLanes(lanesTop);
				DrawReloads(bandsTop + 3 * (BandHeight + BandGap), axisTop);
				DrawAxis(axisTop);
				DrawLegend(axisTop + AxisHeight);
				svg += "</svg>\n";
				return svg;
			}

		private:
			double X(const std::uint64_t i_step) const { return LeftMargin + stepWidth * static_cast<double>(i_step); }
			static double LaneHeight(const std::size_t i_rows) { return 2 * LanePadding + static_cast<double>(std::max<std::size_t>(i_rows, 1)) * (RowHeight + RowGap) - RowGap; }

			std::uint64_t EndOf(const sPressRecord& i_press) const { return i_press.endedAtStep.value_or(run.stepCount); }

			void Text(const double i_x, const double i_y, const std::string& i_xmlText, const std::string& i_attributes = "")
			{
				svg += "<text x=\"" + Number(i_x) + "\" y=\"" + Number(i_y) + "\"" + (i_attributes.empty() ? "" : " " + i_attributes) + ">" + i_xmlText + "</text>\n";
			}

			void Rect(const double i_x, const double i_y, const double i_width, const double i_height, const std::string& i_fill, const std::string& i_extra = "")
			{
				svg += "<rect x=\"" + Number(i_x) + "\" y=\"" + Number(i_y) + "\" width=\"" + Number(i_width) + "\" height=\"" + Number(i_height) + "\" fill=\""
					+ i_fill + "\"" + (i_extra.empty() ? "" : " " + i_extra) + "/>\n";
			}

			// Presses of one input that overlap in time go on rows of their own
			void AssignRows()
			{
				std::vector<std::vector<double>> rowEnds(run.inputNames.size());
				for (const auto& press : run.presses)
				{
					const std::size_t lane = LaneOf(press);
					if (lane >= rowEnds.size())
					{
						rowEnds.resize(lane + 1);
					}
					const double start = X(press.pressedAtStep);
					const double end = std::max(X(EndOf(press)), start + ShortestBar);
					std::size_t row = 0;
					while (row < rowEnds[lane].size() && rowEnds[lane][row] > start)
					{
						++row;
					}
					if (row == rowEnds[lane].size())
					{
						rowEnds[lane].push_back(end);
					}
					rowEnds[lane][row] = end;
					pressRows.push_back(row);
				}
				for (const auto& ends : rowEnds)
				{
					laneRows.push_back(ends.size());
				}
			}

			std::size_t LaneOf(const sPressRecord& i_press) const
			{
				return static_cast<std::size_t>(std::find(run.inputNames.begin(), run.inputNames.end(), i_press.input) - run.inputNames.begin());
			}

			void DrawBand(const double i_top, const char* i_title, const std::vector<sSegment>& i_segments)
			{
				Text(8.0, i_top + BandHeight - 5.0, i_title, "fill=\"#333333\"");
				Rect(X(0), i_top, timeWidth, BandHeight, "#f8f9fa");
				for (const auto& segment : i_segments)
				{
					const double width = X(segment.end) - X(segment.start);
					Rect(X(segment.start), i_top, width, BandHeight, segment.colour, "stroke=\"#ffffff\" stroke-width=\"1\"");
					if (width > CharacterWidth * static_cast<double>(segment.label.size()) + 6.0)
					{
						Text(X(segment.start) + 4.0, i_top + BandHeight - 5.0, segment.label, "fill=\"#212529\"");
					}
				}
			}

			void DrawBands(const double i_top)
			{
				DrawBand(i_top, "Mode", MakeSegments<cRules::eMode>(
											run, [](const sStepState& i_state) { return i_state.mode; },
											[](const cRules::eMode i_mode, sSegment& o_segment) {
												o_segment.label = (i_mode == cRules::eMode::Free) ? "Free" : (i_mode == cRules::eMode::Attacking) ? "Attacking" : "In the air";
												o_segment.colour = (i_mode == cRules::eMode::Free) ? "#dee2e6" : (i_mode == cRules::eMode::Attacking) ? "#ffc078" : "#a5d8ff";
											}));
				DrawBand(i_top + BandHeight + BandGap, "Run mode", MakeSegments<bool>(
																		 run, [](const sStepState& i_state) { return i_state.isLiveRunMode; },
																		 [](const bool i_isLive, sSegment& o_segment) {
																			 o_segment.label = i_isLive ? "LIVE" : "STEP";
																			 o_segment.colour = i_isLive ? "#b2f2bb" : "#dee2e6";
																		 }));
				DrawBand(i_top + 2 * (BandHeight + BandGap), "Expiry", MakeSegments<bool>(
																		   run, [](const sStepState& i_state) { return i_state.isExpiryOn; },
																		   [](const bool i_isOn, sSegment& o_segment) {
																			   o_segment.label = i_isOn ? "ON" : "OFF";
																			   o_segment.colour = i_isOn ? "#ffc9c9" : "#dee2e6";
																		   }));
				DrawBand(i_top + 3 * (BandHeight + BandGap), "Table", {});
			}

			// The seconds, faint, through the bands and the lanes
			void DrawGrid(const double i_top, const double i_bottom)
			{
				for (std::uint64_t step = 0; step <= run.stepCount; step += SecondsTick() * StepsPerSecond)
				{
					svg += "<line x1=\"" + Number(X(step)) + "\" y1=\"" + Number(i_top) + "\" x2=\"" + Number(X(step)) + "\" y2=\"" + Number(i_bottom)
						+ "\" stroke=\"#ced4da\" stroke-width=\"1\"/>\n";
				}
			}

			void DrawLanes(const double i_top)
			{
				std::vector<double> laneTops;
				double top = i_top;
				for (std::size_t lane = 0; lane < laneRows.size(); ++lane)
				{
					laneTops.push_back(top);
					const double height = LaneHeight(laneRows[lane]);
					Rect(X(0), top, timeWidth, height, (lane % 2 == 0) ? "#f1f3f5" : "#ffffff", "fill-opacity=\"0.6\"");
					const std::string label = (lane < run.inputNames.size()) ? ToolText::XmlText(run.inputNames[lane]) : "";
					Text(8.0, top + LanePadding + RowHeight - 3.0, label, "font-weight=\"bold\"");
					top += height;
				}
				for (std::size_t i = 0; i < run.presses.size(); ++i)
				{
					const sPressRecord& press = run.presses[i];
					const double x = X(press.pressedAtStep);
					const double width = std::max(X(EndOf(press)) - x, ShortestBar);
					const double y = laneTops[LaneOf(press)] + LanePadding + static_cast<double>(pressRows[i]) * (RowHeight + RowGap);
					svg += "<rect class=\"press\" x=\"" + Number(x) + "\" y=\"" + Number(y) + "\" width=\"" + Number(width) + "\" height=\"" + Number(RowHeight)
						+ "\" rx=\"2\" fill=\"" + GetFateColour(press.fate) + "\"><title>" + ToolText::XmlText(Tooltip(press)) + "</title></rect>\n";
					if (press.fate == ePressFate::Output)
					{
						// The moment of the output: a mark at the bar's end
						const double end = x + width;
						svg += "<path d=\"M" + Number(end) + " " + Number(y - 2.0) + " l4 " + Number(RowHeight / 2 + 2.0) + " l-4 " + Number(RowHeight / 2 + 2.0) + " l-4 -"
							+ Number(RowHeight / 2 + 2.0) + " z\" fill=\"#212529\"/>\n";
					}
				}
			}

			std::string Tooltip(const sPressRecord& i_press) const
			{
				std::string text = i_press.input + ": pressed at step " + std::to_string(i_press.pressedAtStep);
				if (i_press.endedAtStep)
				{
					text += ", ended at step " + std::to_string(*i_press.endedAtStep) + " (waited " + std::to_string(*i_press.endedAtStep - i_press.pressedAtStep)
						+ " steps), " + GetFateName(i_press.fate);
				}
				else
				{
					text += ", waiting at the end";
				}
				if (!i_press.detail.empty())
				{
					text += " (" + i_press.detail + ")";
				}
				return text;
			}

			void DrawReloads(const double i_top, const double i_bottom)
			{
				for (const auto step : run.reloadSteps)
				{
					svg += "<line x1=\"" + Number(X(step)) + "\" y1=\"" + Number(i_top) + "\" x2=\"" + Number(X(step)) + "\" y2=\"" + Number(i_bottom)
						+ "\" stroke=\"#495057\" stroke-width=\"1.5\" stroke-dasharray=\"4 3\"/>\n";
					Text(X(step) + 4.0, i_top + BandHeight - 5.0, "reload", "fill=\"#212529\"");
				}
			}

			// Seconds between labelled ticks, so that labels keep apart
			std::uint64_t SecondsTick() const
			{
				for (const std::uint64_t seconds : { 1u, 2u, 5u, 10u, 30u, 60u, 300u, 600u, 3600u })
				{
					if (stepWidth * static_cast<double>(seconds * StepsPerSecond) >= 44.0)
					{
						return seconds;
					}
				}
				return 36000;
			}

			void DrawAxis(const double i_top)
			{
				svg += "<line x1=\"" + Number(X(0)) + "\" y1=\"" + Number(i_top) + "\" x2=\"" + Number(X(run.stepCount)) + "\" y2=\"" + Number(i_top)
					+ "\" stroke=\"#212529\" stroke-width=\"1\"/>\n";
				// Each step a small tick while they keep apart
				if (stepWidth >= 3.0)
				{
					std::string ticks;
					for (std::uint64_t step = 0; step <= run.stepCount; ++step)
					{
						ticks += "M" + Number(X(step)) + " " + Number(i_top) + " v" + ((step % 5 == 0) ? "5" : "3") + " ";
					}
					svg += "<path d=\"" + ticks + "\" stroke=\"#495057\" stroke-width=\"1\"/>\n";
				}
				const std::uint64_t tickSteps = SecondsTick() * StepsPerSecond;
				for (std::uint64_t step = 0; step <= run.stepCount; step += tickSteps)
				{
					svg += "<line x1=\"" + Number(X(step)) + "\" y1=\"" + Number(i_top) + "\" x2=\"" + Number(X(step)) + "\" y2=\"" + Number(i_top + 8.0)
						+ "\" stroke=\"#212529\" stroke-width=\"1.5\"/>\n";
					Text(X(step), i_top + 20.0, std::to_string(step / StepsPerSecond) + " s", "text-anchor=\"middle\" font-weight=\"bold\"");
					Text(X(step), i_top + 33.0, "step " + std::to_string(step), "text-anchor=\"middle\" fill=\"#495057\" font-size=\"9\"");
				}
				// A session shorter than two seconds gets its steps numbered too
				if (run.stepCount < 2 * StepsPerSecond)
				{
					for (std::uint64_t step = 5; step <= run.stepCount; step += 5)
					{
						if (step % tickSteps != 0)
						{
							Text(X(step), i_top + 33.0, "step " + std::to_string(step), "text-anchor=\"middle\" fill=\"#495057\" font-size=\"9\"");
						}
					}
				}
				Text(8.0, i_top + 20.0, "time", "fill=\"#333333\"");
			}

			static double LegendWidth()
			{
				double x = LeftMargin;
				for (const auto& style : FateStyles)
				{
					x += 27.0 + CharacterWidth * static_cast<double>(std::string_view(style.name).size()) + 16.0;
				}
				return x + 13.0 + CharacterWidth * 24.0;
			}

			void DrawLegend(const double i_top)
			{
				double x = LeftMargin;
				const double y = i_top + 6.0;
				for (const auto& style : FateStyles)
				{
					Rect(x, y, 22.0, RowHeight, style.colour, "rx=\"2\"");
					Text(x + 27.0, y + RowHeight - 3.0, style.name);
					x += 27.0 + CharacterWidth * static_cast<double>(std::string_view(style.name).size()) + 16.0;
				}
				svg += "<path d=\"M" + Number(x + 4.0) + " " + Number(y - 2.0) + " l4 9 l-4 9 l-4 -9 z\" fill=\"#212529\"/>\n";
				Text(x + 13.0, y + RowHeight - 3.0, "the moment of an output");
				Text(8.0, y + RowHeight - 3.0, "fate", "fill=\"#333333\"");
			}

			const sSessionRun& run;
			const std::string name;
			double stepWidth = 1.0;
			double timeWidth = 1.0;
			std::vector<std::size_t> laneRows;
			std::vector<std::size_t> pressRows;
			std::string svg;
		};
	}

	int Timeline(const std::span<char* const> i_arguments)
	{
		sCommandArguments arguments;
		if (std::string error;
			!ParseCommandArguments("timeline", i_arguments, sCommandArguments::Partial | sCommandArguments::Table, 2, "a session and an SVG file", arguments, error))
		{
			return ReportUsageError(error);
		}
		sSessionRun run;
		if (!RunSession(arguments.operands[0], sSessionRunOptions{ arguments.tablePath, arguments.isPartialAllowed }, run))
		{
			return 1;
		}
		std::string name = std::filesystem::path(arguments.operands[0]).filename().string();
		if (arguments.tablePath != nullptr)
		{
			name += " with " + std::filesystem::path(arguments.tablePath).filename().string();
		}
		const std::string svg = cPicture(run, name).Draw();
		std::string errorMessage;
		// Replaced whole, as the table is: a picture open in a browser is never seen half written
		if (Files::ReplaceWholeFile(arguments.operands[1], svg.data(), static_cast<std::uint32_t>(svg.size()), &errorMessage).IsFailure())
		{
			ToolText::PrintLine(stderr, "The picture " + std::string(arguments.operands[1]) + " couldn't be written: " + errorMessage);
			return 1;
		}
		return 0;
	}
}
