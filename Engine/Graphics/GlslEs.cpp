/*
 * Turns a desktop GLSL shader into GLSL ES 3.00 by text substitution, without parsing the
 * language. RewriteAsGlslEs checks and replaces the version line, then copies the body across and
 * stops at each layout qualifier that its pattern finds. RewriteLayout filters that qualifier's
 * list: it moves block bindings into the result's blockBindings and drops the locations that ES
 * refuses. The first qualifier that can't be kept ends the rewrite with a reason.
 */
#include "Engine/Graphics/GlslEs.h"

#include <algorithm>
#include <charconv>
#include <regex>

namespace quellon::Graphics
{
	namespace
	{
		std::string_view Trimmed(std::string_view i_text)
		{
			while (!i_text.empty() && ((i_text.front() == ' ') || (i_text.front() == '\t')))
			{
				i_text.remove_prefix(1);
			}
			while (!i_text.empty() && ((i_text.back() == ' ') || (i_text.back() == '\t') || (i_text.back() == '\r') || (i_text.back() == '\n')))
			{
				i_text.remove_suffix(1);
			}
			return i_text;
		}

		// Rewrites one layout qualifier's list; false with o_error set when it can't be kept
		bool RewriteLayout(const std::string& i_list, const std::string& i_storage, const std::string& i_name, const bool i_isBlock,
			const bool i_isVertexShader, std::string& o_list, sGlslEsSource& io_source, std::string& o_error)
		{
			// ES allows locations only where the program meets the outside: attributes and fragment outputs
			const bool isLocationAllowed = (i_storage == "in") ? i_isVertexShader : ((i_storage == "out") ? !i_isVertexShader : true);
			// Uniforms fall to the last case and keep their locations.
			std::string_view rest = i_list;
			while (!rest.empty())
			{
				const auto comma = rest.find(',');
				const std::string_view item = Trimmed(rest.substr(0, comma));
				// Without a comma this was the last item, and an empty rest ends the loop.
				rest = (comma == std::string_view::npos) ? std::string_view() : rest.substr(comma + 1);
				const auto equals = item.find('=');
				const std::string_view key = Trimmed(item.substr(0, equals));
				if (key == "binding")
				{
					if (!i_isBlock)
					{
						o_error = "the uniform " + i_name + " has a binding and isn't a block (GLSL ES 3.00 has no bindings)";
						return false;
					}
					const std::string_view value = (equals == std::string_view::npos) ? std::string_view() : Trimmed(item.substr(equals + 1));
					std::uint32_t binding = 0;
					const auto parsed = std::from_chars(value.data(), value.data() + value.size(), binding);
					// The number must fill the whole value: "2" passes, while "2u", "-1" and a
					// named constant are refused.
					if (value.empty() || (parsed.ec != std::errc()) || (parsed.ptr != (value.data() + value.size())))
					{
						o_error = "the binding of the uniform block " + i_name + " isn't a number (" + std::string(value) + ")";
						return false;
					}
					io_source.blockBindings.push_back({ i_name, binding });
					continue;
				}
				if ((key == "location") && !isLocationAllowed)
				{
					continue;
				}
				// The separator depends on what was kept, not on the position in the source:
				// "binding = 1, std140" gives "std140" with no leading comma.
				if (!o_list.empty())
				{
					o_list += ", ";
				}
				o_list += item;
			}
			return true;
		}
	}

	bool RewriteAsGlslEs(const std::string_view i_source, const bool i_isVertexShader, sGlslEsSource& o_source, std::string& o_error)
	{
		o_source = {};
		o_error.clear();
		// The version line: the first line that isn't blank
		std::size_t versionStart = 0;
		while ((versionStart < i_source.size()) && ((i_source[versionStart] == ' ') || (i_source[versionStart] == '\t') ||
			(i_source[versionStart] == '\r') || (i_source[versionStart] == '\n')))
		{
			++versionStart;
		}
		// A source that ends without a line break gives npos here, which min turns into the end of
		// the text.
		const auto versionEnd = std::min(i_source.find('\n', versionStart), i_source.size());
		static const std::regex versionLine(R"(#[ \t]*version[ \t]+[34][0-9]0([ \t]+core)?[ \t]*\r?)");
		const std::string version(i_source.substr(versionStart, versionEnd - versionStart));
		if (!std::regex_match(version, versionLine))
		{
			o_error = "its first line isn't the version of a desktop core shader (\"#version 420 core\")";
			return false;
		}
		// Starts at the line break that ends the version line, so the new header below needs none
		// of its own.
		const std::string body(i_source.substr(versionEnd));

		// layout(...) before in, out or uniform, and the name after it; a uniform's name followed by
		// a brace is a block's
		static const std::regex layout(R"(layout[ \t]*\(([^)]*)\)([ \t\r\n]*)(uniform|in|out)([ \t\r\n]+)(\w+)([ \t\r\n]*\{)?)");
		// ES has no default float precision in fragment shaders, so one must be stated before the
		// body's first float.
		std::string text = "#version 300 es\nprecision highp float;\nprecision highp int;";
		auto position = body.cbegin();
		for (std::sregex_iterator match(body.cbegin(), body.cend(), layout), end; match != end; ++match)
		{
			const auto& found = *match;
			// Copies the text between the previous match and this one unchanged; position then
			// skips the old qualifier.
			text.append(position, found[0].first);
			position = found[0].second;
			const std::string storage = found[3].str();
			const bool isBlock = (storage == "uniform") && found[6].matched;
			std::string list;
			if (!RewriteLayout(found[1].str(), storage, found[5].str(), isBlock, i_isVertexShader, list, o_source, o_error))
			{
				return false;
			}
			// An emptied list drops the whole qualifier: in a vertex shader "layout(location = 1)
			// out vec3" becomes "out vec3", while "layout(std140, binding = 2) uniform" before a
			// block keeps "layout(std140)".
			if (!list.empty())
			{
				text += "layout(" + list + ")" + found[2].str();
			}
			text += storage + found[4].str() + found[5].str() + found[6].str();
		}
		// The rest after the last match, or the whole body if nothing matched.
		text.append(position, body.cend());
		o_source.text = std::move(text);
		return true;
	}
}
