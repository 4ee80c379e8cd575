#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// JSON of bounded depth: the depth is checked as it is read, so that neither this reader nor what
// reads the text after it ever recurses deeper than the limit
namespace quellon::MeshGen
{
	struct sJson
	{
		enum class eType
		{
			Null,
			Boolean,
			Number,
			String,
			Array,
			Object
		};
		eType type = eType::Null;
		double number = 0.0;
		std::string text;
		// An array's items, or an object's values with their keys
		std::vector<sJson> items;
		std::vector<std::string> keys;

		const sJson* Get(const std::string_view i_key) const
		{
			for (std::size_t index = 0; index < keys.size(); ++index)
			{
				if (keys[index] == i_key)
				{
					return &items[index];
				}
			}
			return nullptr;
		}
	};

	// False with what is wrong and at which byte; o_isTooDeep when that is the nesting
	bool ReadBoundedJson(std::string_view i_text, std::size_t i_depthLimit, sJson& o_value, bool& o_isTooDeep, std::string& o_reason);
}
