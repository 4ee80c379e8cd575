// timeline: a session drawn for a reader at a glance, as plain SVG. Time runs across in steps, with
// the seconds marked; the mode, the run mode, expiry and the reloads are bands along the top; below,
// one lane per input, each press a bar from its press to its end in the colour of its fate, and a
// mark above the bar at the step of its output. The time runs at most MostTimeWidth pixels wide,
// so a long session is drawn whole at less than a pixel a step, or in part with --from and --to.

#include "Engine/Foundation/FileReplacement.h"
#include "tools/inputbuffer/CommandArguments.h"
#include "tools/inputbuffer/SessionRun.h"
#include "tools/inputbuffer/ToolCommands.h"
#include "tools/inputbuffer/ToolText.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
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
		constexpr double FontSize = 11.0;
		// Roughly, for a label of this many characters
		constexpr double CharacterWidth = 6.4;
		// Of the bold lane labels, a little wider
		constexpr double BoldCharacterWidth = 7.4;
		constexpr int StepsPerSecond = 15;
		// A step is drawn at least this wide while the time fits the most width; a press that ends in
		// the step it was pressed in covers that one step
		constexpr double NarrowestStep = 1.0;
		// The most that viewers take with room to spare (image libraries stop at 32,767 pixels)
		constexpr double MostTimeWidth = 16000.0;
		// Even below a pixel a step, a press stays visible
		constexpr double NarrowestBar = 1.0;
		constexpr double MarkHalfWidth = 3.5;
		constexpr double MarkHeight = 4.0;

		// XML text of a text from a file: its markup escaped, its control bytes and bytes that are no
		// UTF-8 shown as \xNN, and so are U+FFFE and U+FFFF, which UTF-8 holds but XML doesn't allow
		std::string Xml(const std::string_view i_text)
		{
			std::string xml = ToolText::XmlText(i_text);
			for (const std::string_view character : { std::string_view("\xEF\xBF\xBE"), std::string_view("\xEF\xBF\xBF") })
			{
				const std::string shown = (character == "\xEF\xBF\xBE") ? "\\xEF\\xBF\\xBE" : "\\xEF\\xBF\\xBF";
				for (std::size_t at = xml.find(character); at != std::string::npos; at = xml.find(character, at + shown.size()))
				{
					xml.replace(at, character.size(), shown);
				}
			}
			return xml;
		}

		// How long an XML text shows: an entity or a UTF-8 sequence is one character
		std::size_t CountShownCharacters(const std::string_view i_xml, const std::size_t i_end = std::string_view::npos)
		{
			std::size_t count = 0;
			for (std::size_t i = 0; i < std::min(i_end, i_xml.size()); ++i)
			{
				const auto byte = static_cast<unsigned char>(i_xml[i]);
				if (i_xml[i] == '&')
				{
					i = i_xml.find(';', i);
				}
				if (byte < 0x80 || byte >= 0xC0)
				{
					++count;
				}
			}
			return count;
		}

		// The XML text cut after at most its first i_count characters, never inside an entity, a
		// sequence or a byte's \xNN
		std::string_view TakeShownCharacters(const std::string_view i_xml, const std::size_t i_count)
		{
			std::size_t count = 0;
			for (std::size_t i = 0; i < i_xml.size(); ++i)
			{
				const auto byte = static_cast<unsigned char>(i_xml[i]);
				if (byte >= 0x80 && byte < 0xC0)
				{
					continue;
				}
				const std::size_t width = i_xml.substr(i, 2) == "\\x" ? 4 : 1;
				if (count + width > i_count)
				{
					return i_xml.substr(0, i);
				}
				count += width;
				i += width - 1;
				if (i_xml[i] == '&')
				{
					i = i_xml.find(';', i);
				}
			}
			return i_xml;
		}

		// One decimal is enough for coordinates and keeps the file short: 12.34 becomes "12.3".
		std::string Number(const double i_value)
		{
			char text[32];
			std::snprintf(text, sizeof(text), "%.1f", i_value);
			return text;
		}

		// A band's stretch of equal values, in steps
		struct sSegment
		{
			// Runs from start up to but not including end, so neighbouring segments share a border
			// without overlapping.
			std::uint64_t start = 0, end = 0;
			std::string label;
			const char* colour = "";
			// Modes and booleans are both held as an int, so one comparison serves all the bands.
			int value = 0;
		};

		// The steps drawn, from and to
		struct sRange
		{
			std::uint64_t from = 0, to = 0;
		};

		template<typename tValue>
		std::vector<sSegment> MakeSegments(const sSessionRun& i_run, const sRange& i_range, tValue (*i_value)(const sStepState&),
			void (*i_style)(tValue, sSegment&))
		{
			std::vector<sSegment> segments;
			for (std::size_t i = 0; i < i_run.states.size(); ++i)
			{
				const std::uint64_t start = std::max(i_run.states[i].fromStep, i_range.from);
				const std::uint64_t end = std::min((i + 1 < i_run.states.size()) ? i_run.states[i + 1].fromStep : i_run.stepCount, i_range.to);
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
			cPicture(const sSessionRun& i_run, std::string i_name, const sRange& i_range) : run(i_run), name(std::move(i_name)), range(i_range)
			{
				const double steps = static_cast<double>(std::max<std::uint64_t>(range.to - range.from, 1));
				stepWidth = std::min(std::clamp(1100.0 / steps, NarrowestStep, 40.0), MostTimeWidth / steps);
				timeWidth = stepWidth * steps;
				for (const auto& press : run.presses)
				{
					isShown.push_back(press.pressedAtStep <= range.to && EndOf(press) >= range.from);
				}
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
				const std::string steps = std::to_string(run.stepCount) + " steps (" + Number(seconds) + " s), ";
				const bool isWhole = range.from == 0 && range.to == run.stepCount;
				const std::size_t shownCount = static_cast<std::size_t>(std::count(isShown.begin(), isShown.end(), true));
				Text(8.0, 20.0, Xml(name) + ": " + (isWhole ? steps : "steps " + std::to_string(range.from) + " to " + std::to_string(range.to) + " of " + steps)
					+ std::to_string(shownCount) + " presses", "font-size=\"14\" font-weight=\"bold\"");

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
			double X(const std::uint64_t i_step) const
			{
				return LeftMargin + stepWidth * (static_cast<double>(std::clamp(i_step, range.from, range.to)) - static_cast<double>(range.from));
			}
			static double LaneHeight(const std::size_t i_rows) { return 2 * LanePadding + static_cast<double>(std::max<std::size_t>(i_rows, 1)) * (RowHeight + RowGap) - RowGap; }

			std::uint64_t EndOf(const sPressRecord& i_press) const { return i_press.endedAtStep.value_or(run.stepCount); }
			// The steps that a press covers: from its press to its end, and at least the step it was pressed in
			std::uint64_t CoveredEnd(const sPressRecord& i_press) const { return std::max(EndOf(i_press), i_press.pressedAtStep + 1); }

			// Writes its text and attributes as they are, so anything from a file must have gone
			// through ToolText::XmlText first.
			void Text(const double i_x, const double i_y, const std::string& i_xmlText, const std::string& i_attributes = "")
			{
				svg += "<text x=\"" + Number(i_x) + "\" y=\"" + Number(i_y) + "\"" + (i_attributes.empty() ? "" : " " + i_attributes) + ">" + i_xmlText + "</text>\n";
			}

			void Rect(const double i_x, const double i_y, const double i_width, const double i_height, const std::string& i_fill, const std::string& i_extra = "")
			{
				svg += "<rect x=\"" + Number(i_x) + "\" y=\"" + Number(i_y) + "\" width=\"" + Number(i_width) + "\" height=\"" + Number(i_height) + "\" fill=\""
					+ i_fill + "\"" + (i_extra.empty() ? "" : " " + i_extra) + "/>\n";
			}

			// Presses of one input whose steps overlap go on rows of their own; how wide a bar is drawn
			// doesn't matter
			void AssignRows()
			{
				std::vector<std::vector<std::uint64_t>> rowEnds(run.inputNames.size());
				for (std::size_t i = 0; i < run.presses.size(); ++i)
				{
					const sPressRecord& press = run.presses[i];
					const std::size_t lane = LaneOf(press);
					if (lane >= rowEnds.size())
					{
						rowEnds.resize(lane + 1);
					}
					if (!isShown[i])
					{
						pressRows.push_back(0);
						continue;
					}
					const std::uint64_t start = press.pressedAtStep;
					const std::uint64_t end = CoveredEnd(press);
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
				// The pale ground shows wherever there is no segment, as along the whole of the
				// Table band.
				Rect(X(0), i_top, timeWidth, BandHeight, "#f8f9fa");
				for (const auto& segment : i_segments)
				{
					const double width = X(segment.end) - X(segment.start);
					Rect(X(segment.start), i_top, width, BandHeight, segment.colour, "stroke=\"#ffffff\" stroke-width=\"1\"");
					// A label that wouldn't fit is left out rather than spilling into the next
					// segment: "Attacking" needs more than 63.6 units.
					if (width > CharacterWidth * static_cast<double>(segment.label.size()) + 6.0)
					{
						Text(X(segment.start) + 4.0, i_top + BandHeight - 5.0, segment.label, "fill=\"#212529\"");
					}
				}
			}

			void DrawBands(const double i_top)
			{
				DrawBand(i_top, "Mode", MakeSegments<cRules::eMode>(
											run, range, [](const sStepState& i_state) { return i_state.mode; },
											[](const cRules::eMode i_mode, sSegment& o_segment) {
												o_segment.label = (i_mode == cRules::eMode::Free) ? "Free" : (i_mode == cRules::eMode::Attacking) ? "Attacking" : "In the air";
												o_segment.colour = (i_mode == cRules::eMode::Free) ? "#dee2e6" : (i_mode == cRules::eMode::Attacking) ? "#ffc078" : "#a5d8ff";
											}));
				DrawBand(i_top + BandHeight + BandGap, "Run mode", MakeSegments<bool>(
																		 run, range, [](const sStepState& i_state) { return i_state.isLiveRunMode; },
																		 [](const bool i_isLive, sSegment& o_segment) {
																			 o_segment.label = i_isLive ? "LIVE" : "STEP";
																			 o_segment.colour = i_isLive ? "#b2f2bb" : "#dee2e6";
																		 }));
				DrawBand(i_top + 2 * (BandHeight + BandGap), "Expiry", MakeSegments<bool>(
																		   run, range, [](const sStepState& i_state) { return i_state.isExpiryOn; },
																		   [](const bool i_isOn, sSegment& o_segment) {
																			   o_segment.label = i_isOn ? "ON" : "OFF";
																			   o_segment.colour = i_isOn ? "#ffc9c9" : "#dee2e6";
																		   }));
				DrawBand(i_top + 3 * (BandHeight + BandGap), "Table", {});
			}

			// The seconds, faint, through the bands and the lanes
			void DrawGrid(const double i_top, const double i_bottom)
			{
				for (std::uint64_t step = FirstTick(); step <= range.to; step += SecondsTick() * StepsPerSecond)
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
					if (lane < run.inputNames.size())
					{
						DrawLaneLabel(top + LanePadding + RowHeight - 3.0, run.inputNames[lane]);
					}
					top += height;
				}
				for (std::size_t i = 0; i < run.presses.size(); ++i)
				{
					if (!isShown[i])
					{
						continue;
					}
					const sPressRecord& press = run.presses[i];
					const double x = X(press.pressedAtStep);
					const double width = std::max(X(CoveredEnd(press)) - x, NarrowestBar);
					const double y = laneTops[LaneOf(press)] + LanePadding + static_cast<double>(pressRows[i]) * (RowHeight + RowGap);
					svg += "<rect class=\"press\" x=\"" + Number(x) + "\" y=\"" + Number(y) + "\" width=\"" + Number(width) + "\" height=\"" + Number(RowHeight)
						+ "\" rx=\"" + (width > 4.0 ? "2" : "0") + "\" fill=\"" + GetPressFateRow(press.fate).colour + "\"><title>" + Xml(Tooltip(press)) + "</title></rect>\n";
					if (press.fate == ePressFate::Output && press.endedAtStep && *press.endedAtStep >= range.from && *press.endedAtStep <= range.to)
					{
						// The moment of the output: a small mark pointing down at its step, in the gap above
						// the bar, so that the bar keeps its colour
						svg += "<path class=\"output-mark\" d=\"M" + Number(X(*press.endedAtStep)) + " " + Number(y) + " l" + Number(-MarkHalfWidth) + " "
							+ Number(-MarkHeight) + " h" + Number(2 * MarkHalfWidth) + " z\" fill=\"#212529\"><title>" + Xml(press.input) + " output at step "
							+ std::to_string(*press.endedAtStep) + (press.detail.empty() ? "" : " (" + Xml(press.detail) + ")") + "</title></path>\n";
					}
				}
			}

			// A name longer than the margin takes is cut with an ellipsis; the whole name is its tooltip
			void DrawLaneLabel(const double i_y, const std::string& i_name)
			{
				const std::string label = Xml(i_name);
				const auto fitting = static_cast<std::size_t>((LeftMargin - 8.0 - 6.0) / BoldCharacterWidth);
				if (CountShownCharacters(label) <= fitting)
				{
					Text(8.0, i_y, label, "font-weight=\"bold\"");
					return;
				}
				svg += "<text class=\"lane-label\" x=\"8.0\" y=\"" + Number(i_y) + "\" font-weight=\"bold\">" + std::string(TakeShownCharacters(label, fitting - 1))
					+ "\u2026<title>" + label + "</title></text>\n";
			}

			std::string Tooltip(const sPressRecord& i_press) const
			{
				std::string text = i_press.input + ": pressed at step " + std::to_string(i_press.pressedAtStep);
				if (i_press.endedAtStep)
				{
					text += ", ended at step " + std::to_string(*i_press.endedAtStep) + " (waited " + std::to_string(*i_press.endedAtStep - i_press.pressedAtStep)
						+ " steps), " + GetPressFateRow(i_press.fate).name;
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
					if (step < range.from || step > range.to)
					{
						continue;
					}
					svg += "<line x1=\"" + Number(X(step)) + "\" y1=\"" + Number(i_top) + "\" x2=\"" + Number(X(step)) + "\" y2=\"" + Number(i_bottom)
						+ "\" stroke=\"#495057\" stroke-width=\"1.5\" stroke-dasharray=\"4 3\"/>\n";
					Text(X(step) + 4.0, i_top + BandHeight - 5.0, "reload", "fill=\"#212529\"");
				}
			}

			// The first labelled tick of the range, on a whole number of the ticks' seconds
			std::uint64_t FirstTick() const
			{
				const std::uint64_t tickSteps = SecondsTick() * StepsPerSecond;
				return (range.from + tickSteps - 1) / tickSteps * tickSteps;
			}

			// Seconds between labelled ticks, so that labels keep apart
			std::uint64_t SecondsTick() const
			{
				// Picks the shortest interval that is at least 44 units wide. At 11 units a step
				// one second takes 165, so each second is labelled. In a session of 1500 steps a
				// second takes 11, two take 22 and five take 55, so the labels are 5 s apart.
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
				svg += "<line x1=\"" + Number(X(range.from)) + "\" y1=\"" + Number(i_top) + "\" x2=\"" + Number(X(range.to)) + "\" y2=\"" + Number(i_top)
					+ "\" stroke=\"#212529\" stroke-width=\"1\"/>\n";
				// Each step a small tick while they keep apart
				if (stepWidth >= 3.0)
				{
					std::string ticks;
					for (std::uint64_t step = range.from; step <= range.to; ++step)
					{
						ticks += "M" + Number(X(step)) + " " + Number(i_top) + " v" + ((step % 5 == 0) ? "5" : "3") + " ";
					}
					svg += "<path d=\"" + ticks + "\" stroke=\"#495057\" stroke-width=\"1\"/>\n";
				}
				const std::uint64_t tickSteps = SecondsTick() * StepsPerSecond;
				for (std::uint64_t step = FirstTick(); step <= range.to; step += tickSteps)
				{
					svg += "<line x1=\"" + Number(X(step)) + "\" y1=\"" + Number(i_top) + "\" x2=\"" + Number(X(step)) + "\" y2=\"" + Number(i_top + 8.0)
						+ "\" stroke=\"#212529\" stroke-width=\"1.5\"/>\n";
					Text(X(step), i_top + 20.0, std::to_string(step / StepsPerSecond) + " s", "text-anchor=\"middle\" font-weight=\"bold\"");
					Text(X(step), i_top + 33.0, "step " + std::to_string(step), "text-anchor=\"middle\" fill=\"#495057\" font-size=\"9\"");
				}
				// A session shorter than two seconds gets its steps numbered too
				if (range.to - range.from < 2 * StepsPerSecond)
				{
					for (std::uint64_t step = (range.from / 5 + 1) * 5; step <= range.to; step += 5)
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
				for (const auto& row : PressFateRows)
				{
					x += 27.0 + CharacterWidth * static_cast<double>(std::string_view(row.name).size()) + 16.0;
				}
				return x + 27.0 + CharacterWidth * 22.0;
			}

			void DrawLegend(const double i_top)
			{
				double x = LeftMargin;
				const double y = i_top + 6.0;
				// Every fate in the table's order, the presses that still wait last
				for (const auto& row : PressFateRows)
				{
					Rect(x, y, 22.0, RowHeight, row.colour, "rx=\"2\"");
					Text(x + 27.0, y + RowHeight - 3.0, row.name);
					x += 27.0 + CharacterWidth * static_cast<double>(std::string_view(row.name).size()) + 16.0;
				}
				Rect(x, y, 22.0, RowHeight, GetPressFateRow(ePressFate::Output).colour, "rx=\"2\"");
				svg += "<path d=\"M" + Number(x + 11.0) + " " + Number(y) + " l" + Number(-MarkHalfWidth) + " " + Number(-MarkHeight) + " h" + Number(2 * MarkHalfWidth)
					+ " z\" fill=\"#212529\"/>\n";
				Text(x + 27.0, y + RowHeight - 3.0, "the step of an output");
				Text(8.0, y + RowHeight - 3.0, "fate", "fill=\"#333333\"");
			}

			const sSessionRun& run;
			const std::string name;
			const sRange range;
			std::vector<bool> isShown;
			double stepWidth = 1.0;
			double timeWidth = 1.0;
			// The number of rows in each lane, filled by AssignRows.
			std::vector<std::size_t> laneRows;
			std::vector<std::size_t> pressRows;
			std::string svg;
		};
	}

	namespace
	{
		// Decimal digits only; false for anything else and for a number past any session's steps
		bool ParseStep(const std::string_view i_text, std::uint64_t& o_step)
		{
			if (i_text.empty() || i_text.size() > 12 || i_text.find_first_not_of("0123456789") != std::string_view::npos)
			{
				return false;
			}
			o_step = std::stoull(std::string(i_text));
			return true;
		}

		// Takes --from STEP and --to STEP out of the arguments; false, with the reason printed, for a
		// value that is missing, given twice or no step number
		bool TakeRange(const std::span<char* const> i_arguments, std::vector<char*>& o_rest, std::optional<std::uint64_t>& o_from,
			std::optional<std::uint64_t>& o_to)
		{
			for (std::size_t i = 0; i < i_arguments.size(); ++i)
			{
				const std::string_view argument = i_arguments[i];
				const bool isFrom = (argument == GetToolOption(eToolOption::From).name);
				if (!isFrom && argument != GetToolOption(eToolOption::To).name)
				{
					o_rest.push_back(i_arguments[i]);
					continue;
				}
				std::optional<std::uint64_t>& step = isFrom ? o_from : o_to;
				std::uint64_t value = 0;
				if (step || i + 1 >= i_arguments.size() || !ParseStep(i_arguments[i + 1], value))
				{
					ToolText::PrintLine(stderr, std::string(argument) + (step ? " is given twice" : " needs a step number, 0 or more"));
					return false;
				}
				step = value;
				++i;
			}
			return true;
		}
	}

	int Timeline(const sToolCommand& i_command, const std::span<char* const> i_arguments)
	{
		std::vector<char*> rest;
		std::optional<std::uint64_t> from, to;
		if (!TakeRange(i_arguments, rest, from, to))
		{
			return UsageError;
		}
		if (from && to && *from > *to)
		{
			ToolText::PrintLine(stderr, "--from " + std::to_string(*from) + " comes after --to " + std::to_string(*to));
			return UsageError;
		}
		sCommandArguments arguments;
		if (std::string error; !ParseCommandArguments(i_command, rest, arguments, error))
		{
			return ReportUsageError(error);
		}
		sSessionRun run;
		if (!RunSession(arguments.operands[0], sSessionRunOptions{ arguments.tablePath, arguments.isPartialAllowed }, run))
		{
			return 1;
		}
		const sRange range{ from.value_or(0), to.value_or(run.stepCount) };
		for (const auto& [option, step] : { std::pair{ GetToolOption(eToolOption::From).name, from }, std::pair{ GetToolOption(eToolOption::To).name, to } })
		{
			if (step && *step > run.stepCount)
			{
				ToolText::PrintLine(stderr, std::string(option) + " " + std::to_string(*step) + " is past the end of the session, which has "
					+ std::to_string(run.stepCount) + " steps");
				return 1;
			}
		}
		std::string name = std::filesystem::path(arguments.operands[0]).filename().string();
		if (arguments.tablePath != nullptr)
		{
			name += " with " + std::filesystem::path(arguments.tablePath).filename().string();
		}
		const std::string svg = cPicture(run, name, range).Draw();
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
