/*
 * Turns JSON text into a tree of sJson values by recursive descent, giving up before the nesting
 * passes the caller's limit. One reader is made for one text and run once. Value reads whatever
 * starts at the current byte and calls itself for the items of arrays and objects, while the
 * smaller helpers consume words, strings and escapes. They share one position, which moves back
 * only to aim an error message, and a failure travels up as false, so reading stops at the first
 * one.
 */
#include "tools/meshgen/BoundedJson.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace quellon::MeshGen
{
	namespace
	{
		class cJsonReader
		{
		public:
			cJsonReader(const std::string_view i_text, const std::size_t i_depthLimit) : m_text(i_text), m_depthLimit(i_depthLimit) {}

			// The value passed in has to be fresh: items, keys and text are appended to it, and
			// null leaves its type as found. After a failure it holds what was read up to there.
			bool Read(sJson& o_value, bool& o_isTooDeep, std::string& o_reason)
			{
				SkipSpace();
				if (Value(o_value, 0))
				{
					SkipSpace();
					// Only white space may follow the value, so "1 2" fails at byte 2. The result
					// comes from the message, not from what Fail returns.
					if (m_position != m_text.size())
					{
						Fail("text follows its JSON");
					}
				}
				o_isTooDeep = m_isTooDeep;
				o_reason = m_error;
				return m_error.empty();
			}

		private:
			bool Fail(const std::string& i_what)
			{
				if (m_error.empty())
				{
					m_error = i_what + " at byte " + std::to_string(m_position);
				}
				return false;
			}
			void SkipSpace()
			{
				// strchr also finds the terminator of its list, so without the last test a NUL
				// byte would pass for a space.
				while ((m_position < m_text.size()) && std::strchr(" \t\r\n", m_text[m_position]) && (m_text[m_position] != '\0'))
				{
					++m_position;
				}
			}
			bool Expect(const std::string_view i_word)
			{
				if (m_text.substr(m_position, i_word.size()) != i_word)
				{
					return Fail("an unexpected character in its JSON");
				}
				m_position += i_word.size();
				return true;
			}
			bool Value(sJson& o_value, const std::size_t i_depth)
			{
				if (m_position >= m_text.size())
				{
					return Fail("its JSON ends too early");
				}
				const char c = m_text[m_position];
				if ((c == '[') || (c == '{'))
				{
					// The outermost array or object has depth 0. With a limit of 2, [[1]] is read,
					// while [[[1]]] fails at byte 2, its third bracket, before a deeper call is
					// made.
					if (i_depth >= m_depthLimit)
					{
						m_isTooDeep = true;
						return Fail("arrays and objects nested more than " + std::to_string(m_depthLimit) + " levels deep");
					}
					++m_position;
					SkipSpace();
					const bool isArray = c == '[';
					o_value.type = isArray ? sJson::eType::Array : sJson::eType::Object;
					const char close = isArray ? ']' : '}';
					if ((m_position < m_text.size()) && (m_text[m_position] == close))
					{
						++m_position;
						return true;
					}
					while (true)
					{
						if (!isArray)
						{
							std::string key;
							if ((m_position >= m_text.size()) || (m_text[m_position] != '"'))
							{
								return Fail((m_position >= m_text.size()) ? "its JSON ends too early" : "an object key that is no string in its JSON");
							}
							if (!String(key))
							{
								return false;
							}
							SkipSpace();
							if (!Expect(":"))
							{
								return false;
							}
							SkipSpace();
							// The key is stored only after its colon and right before its item is
							// added, so keys and items stay equally long even when the value then
							// fails.
							o_value.keys.push_back(std::move(key));
						}
						// The child fills vectors of its own, so this one doesn't grow during the
						// call and the reference to its new item stays valid.
						if (!Value(o_value.items.emplace_back(), i_depth + 1))
						{
							return false;
						}
						SkipSpace();
						if (m_position >= m_text.size())
						{
							return Fail("its JSON ends too early");
						}
						if (m_text[m_position] == close)
						{
							++m_position;
							return true;
						}
						if (!Expect(","))
						{
							return false;
						}
						// Something must follow a comma: in [1,] the next round meets the closing
						// bracket, which starts no value, and fails.
						SkipSpace();
					}
				}
				if (c == '"')
				{
					o_value.type = sJson::eType::String;
					return String(o_value.text);
				}
				if ((c == 't') || (c == 'f'))
				{
					o_value.type = sJson::eType::Boolean;
					o_value.number = (c == 't') ? 1.0 : 0.0;
					return Expect((c == 't') ? "true" : "false");
				}
				if (c == 'n')
				{
					return Expect("null");
				}
				const std::size_t start = m_position;
				while ((m_position < m_text.size()) && std::strchr("+-0123456789.eE", m_text[m_position]) && (m_text[m_position] != '\0'))
				{
					++m_position;
				}
				// strtod needs a terminated string, which a view doesn't promise. The loop above
				// only gathers characters; strtod decides, so "1-2" is gathered whole, converted
				// up to the minus and refused because the end doesn't match.
				const std::string number(m_text.substr(start, m_position - start));
				char* end = nullptr;
				o_value.type = sJson::eType::Number;
				o_value.number = number.empty() ? 0.0 : std::strtod(number.c_str(), &end);
				if (number.empty() || (end != number.c_str() + number.size()))
				{
					m_position = start;
					return Fail("an unexpected character in its JSON");
				}
				return true;
			}
			// Writes a code point as one to four bytes, six bits in each byte after the first:
			// 0xE9 becomes 0xC3 0xA9.
			static void AppendUtf8(std::string& io_text, const std::uint32_t i_code)
			{
				if (i_code < 0x80)
				{
					io_text += static_cast<char>(i_code);
				}
				else if (i_code < 0x800)
				{
					io_text += static_cast<char>(0xC0 | (i_code >> 6));
					io_text += static_cast<char>(0x80 | (i_code & 0x3F));
				}
				else if (i_code < 0x10000)
				{
					io_text += static_cast<char>(0xE0 | (i_code >> 12));
					io_text += static_cast<char>(0x80 | ((i_code >> 6) & 0x3F));
					io_text += static_cast<char>(0x80 | (i_code & 0x3F));
				}
				else
				{
					io_text += static_cast<char>(0xF0 | (i_code >> 18));
					io_text += static_cast<char>(0x80 | ((i_code >> 12) & 0x3F));
					io_text += static_cast<char>(0x80 | ((i_code >> 6) & 0x3F));
					io_text += static_cast<char>(0x80 | (i_code & 0x3F));
				}
			}
			bool Hex4(std::uint32_t& o_code)
			{
				o_code = 0;
				for (int digit = 0; digit < 4; ++digit, ++m_position)
				{
					if ((m_position >= m_text.size()) || !std::isxdigit(static_cast<unsigned char>(m_text[m_position])))
					{
						return Fail("a bad \\u escape in its JSON");
					}
					const char h = static_cast<char>(std::tolower(static_cast<unsigned char>(m_text[m_position])));
					o_code = o_code * 16 + static_cast<std::uint32_t>((h <= '9') ? (h - '0') : (h - 'a' + 10));
				}
				return true;
			}
			// Expects the position on the opening quote, which the callers have checked, and
			// leaves it behind the closing one.
			bool String(std::string& o_text)
			{
				++m_position;
				while (true)
				{
					if (m_position >= m_text.size())
					{
						return Fail("its JSON ends too early");
					}
					const char c = m_text[m_position++];
					if (c == '"')
					{
						return true;
					}
					if (c != '\\')
					{
						o_text += c;
						continue;
					}
					if (m_position >= m_text.size())
					{
						return Fail("its JSON ends too early");
					}
					const char escape = m_text[m_position++];
					const char* const from = "\"\\/bfnrt";
					const char* const to = "\"\\/\b\f\n\r\t";
					// Both lists have the same order, so the index found in one picks the
					// character from the other. NUL is kept out because strchr would match the
					// terminator.
					if (const char* const found = (escape != '\0') ? std::strchr(from, escape) : nullptr)
					{
						o_text += to[found - from];
						continue;
					}
					if (escape != 'u')
					{
						--m_position;
						return Fail("a bad escape in its JSON");
					}
					std::uint32_t code = 0;
					if (!Hex4(code))
					{
						return false;
					}
					if ((code >= 0xD800) && (code < 0xDC00) && (m_text.substr(m_position, 2) == "\\u"))
					{
						m_position += 2;
						std::uint32_t low = 0;
						if (!Hex4(low))
						{
							return false;
						}
						code = ((low >= 0xDC00) && (low < 0xE000)) ? (0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00)) : 0xFFFD;
					}
					AppendUtf8(o_text, code);
				}
			}

			std::string_view m_text;
			std::size_t m_position = 0;
			std::size_t m_depthLimit;
			std::string m_error;
			bool m_isTooDeep = false;
		};
	}

	bool ReadBoundedJson(const std::string_view i_text, const std::size_t i_depthLimit, sJson& o_value, bool& o_isTooDeep, std::string& o_reason)
	{
		return cJsonReader(i_text, i_depthLimit).Read(o_value, o_isTooDeep, o_reason);
	}
}
