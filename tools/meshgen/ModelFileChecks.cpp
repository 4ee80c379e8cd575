/*
 * Checks a glTF or OBJ model before the model library parses it, and checks an output path against
 * the model's own inputs. CheckModelFile reads the whole file and picks a checker by its ending.
 * The glTF check works upward through buffers, views, accessors, mesh indices and the node graph,
 * each stage using the lengths and counts of the one before. The OBJ check rewrites the text so
 * that one combined material library replaces those it names. Both gather companions in
 * sModelFiles, which CheckOutputPath reuses. The first failure ends a check with a message.
 */
#include "tools/meshgen/ModelFileChecks.h"

#include "tools/meshgen/BoundedJson.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

namespace quellon::MeshGen
{
	// Stands in the rewritten OBJ text as the only library name. The file access recognises it by
	// file name and answers with the combined text from memory, so both sides have to use this
	// constant.
	const char* const CombinedMaterialLibraryName = ".quellon-meshgen-materials.mtl";

	namespace
	{
		namespace fs = std::filesystem;
		constexpr const char* MalformedGltf = "the model can't be read: it is no well-formed glTF 2.0 file";

		// Replaces o_bytes with at most i_limit bytes from the start of the file. A file shorter
		// than the limit still counts as success, so a caller that needs an exact length compares
		// sizes itself, as the buffer read in CheckGltf does. A file that can't be opened leaves
		// o_bytes as it was.
		bool ReadBytes(const fs::path& i_path, std::string& o_bytes, const std::size_t i_limit = std::numeric_limits<std::size_t>::max())
		{
			std::ifstream file(i_path, std::ios::binary);
			if (!file)
			{
				return false;
			}
			o_bytes.clear();
			char chunk[65536];
			while (o_bytes.size() < i_limit)
			{
				// The last request shrinks to what the limit leaves: with a limit of 70000 the
				// reads ask for 65536 and then 4464 bytes.
				file.read(chunk, static_cast<std::streamsize>(std::min(sizeof(chunk), i_limit - o_bytes.size())));
				if (file.gcount() <= 0)
				{
					break;
				}
				o_bytes.append(chunk, static_cast<std::size_t>(file.gcount()));
			}
			// Reaching the end of the file sets the eof and fail bits, so only the bad bit tells
			// of a real read error.
			return !file.bad();
		}

		// A count or an index: a whole number from 0 up
		bool GetCount(const sJson* const i_object, const char* const i_key, std::uint64_t& o_value, const bool i_isRequired, std::string& o_errorMessage,
			const std::string& i_where)
		{
			// A null object counts as one without the key, so a caller can pass in the result of
			// another Get as it is.
			const sJson* const value = i_object ? i_object->Get(i_key) : nullptr;
			if (!value)
			{
				if (i_isRequired)
				{
					o_errorMessage = std::string(MalformedGltf) + " (" + i_where + " has no \"" + i_key + "\")";
				}
				// An optional key that is absent succeeds and leaves o_value alone, so the
				// caller's initial value is the default, such as mode 4 in CheckGltf.
				return !i_isRequired;
			}
			// Written as !(x >= 0.0) so that a NaN is refused too. The cap lies just under 2^53,
			// up to which a double holds whole numbers exactly, so the cast below loses nothing.
			// Both 2.5 and -1 fail here.
			if ((value->type != sJson::eType::Number) || !(value->number >= 0.0) || (value->number > 9.0e15) || (std::floor(value->number) != value->number))
			{
				o_errorMessage = std::string(MalformedGltf) + " (" + i_where + "'s \"" + i_key + "\" is no whole number from 0 up)";
				return false;
			}
			o_value = static_cast<std::uint64_t>(value->number);
			return true;
		}
		// A missing key and a value of another type both read as an empty array, so callers can
		// loop without a test. The reference points into the JSON tree or to the shared empty
		// vector, and it holds only while that tree stays unchanged.
		const std::vector<sJson>& GetArray(const sJson& i_object, const char* const i_key)
		{
			static const std::vector<sJson> none;
			const sJson* const value = i_object.Get(i_key);
			return (value && (value->type == sJson::eType::Array)) ? value->items : none;
		}
		// Reads an index into a list of i_size entries: with 3 entries, 0 to 2 pass and 3 is
		// refused. After success o_index has a value exactly when the key is present, so a
		// required index can be dereferenced without a test.
		bool GetIndex(const sJson* const i_object, const char* const i_key, const std::size_t i_size, std::optional<std::size_t>& o_index,
			const bool i_isRequired, std::string& o_errorMessage, const std::string& i_where)
		{
			std::uint64_t value = 0;
			o_index.reset();
			if (!GetCount(i_object, i_key, value, i_isRequired, o_errorMessage, i_where))
			{
				return false;
			}
			// GetCount also succeeds for an absent optional key, with value still 0, which would
			// otherwise pass for entry 0.
			if (i_object && i_object->Get(i_key))
			{
				if (value >= i_size)
				{
					o_errorMessage = std::string(MalformedGltf) + " (" + i_where + "'s \"" + i_key + "\" " + std::to_string(value) + " names nothing)";
					return false;
				}
				o_index = static_cast<std::size_t>(value);
			}
			return true;
		}

		// Adds without wrapping: a sum past the 64-bit maximum stays at that maximum, so a later
		// comparison with a limit still fails instead of seeing a small number. The test subtracts
		// because the plain sum could already have wrapped.
		std::uint64_t SaturatingAdd(const std::uint64_t i_a, const std::uint64_t i_b)
		{
			return (i_a > std::numeric_limits<std::uint64_t>::max() - i_b) ? std::numeric_limits<std::uint64_t>::max() : i_a + i_b;
		}

		// Turns each character into 6 bits and puts out a byte whenever 8 have gathered. For
		// "TWFu", T is 19 and W is 22: of the 12 bits then held, the top 8 give 77 ('M') and 4
		// stay for the next character. The first '=' ends the text, and a character outside the
		// alphabet, white space included, fails it.
		bool DecodeBase64(const std::string_view i_text, std::string& o_bytes)
		{
			o_bytes.clear();
			std::uint32_t bits = 0;
			int count = 0;
			for (const char c : i_text)
			{
				int value = -1;
				if ((c >= 'A') && (c <= 'Z')) value = c - 'A';
				else if ((c >= 'a') && (c <= 'z')) value = c - 'a' + 26;
				else if ((c >= '0') && (c <= '9')) value = c - '0' + 52;
				else if (c == '+') value = 62;
				else if (c == '/') value = 63;
				else if (c == '=') break;
				else return false;
				// Old bits fall off the top of the 32-bit value without effect, as at most the
				// lowest 12 are still to be read.
				bits = (bits << 6) | static_cast<std::uint32_t>(value);
				count += 6;
				if (count >= 8)
				{
					count -= 8;
					o_bytes += static_cast<char>((bits >> count) & 0xFF);
				}
			}
			return true;
		}

		// Decodes in a single pass, so "a%20b" gives "a b", and "%2541" gives "%41" rather than
		// "A". A '%' without two hex digits after it stays as written.
		std::string DecodePercents(const std::string& i_text)
		{
			std::string decoded;
			for (std::size_t index = 0; index < i_text.size(); ++index)
			{
				if ((i_text[index] == '%') && (index + 2 < i_text.size()) && std::isxdigit(static_cast<unsigned char>(i_text[index + 1]))
					&& std::isxdigit(static_cast<unsigned char>(i_text[index + 2])))
				{
					decoded += static_cast<char>(std::strtol(i_text.substr(index + 1, 2).c_str(), nullptr, 16));
					index += 2;
				}
				else
				{
					decoded += i_text[index];
				}
			}
			return decoded;
		}

		// The folder, with its links resolved, holds the path
		bool IsInside(const fs::path& i_folder, const fs::path& i_path)
		{
			// Compares whole path components, not characters, so /a/mod doesn't hold /a/model/x.
			// Both paths must already be canonical, and a folder counts as inside itself.
			auto folder = i_folder.begin();
			auto path = i_path.begin();
			for (; folder != i_folder.end(); ++folder, ++path)
			{
				if ((path == i_path.end()) || (*folder != *path))
				{
					return false;
				}
			}
			return true;
		}

		fs::path FolderOf(const std::string& i_path)
		{
			const fs::path folder = fs::path(i_path).parent_path();
			// A bare file name has an empty parent, which canonical can't resolve; "." names the
			// same folder.
			return folder.empty() ? fs::path(".") : folder;
		}

		// A file the model names, as the library would open it: a regular file (a FIFO would block the
		// read, a device never ends); for a glTF also inside the model's folder
		bool ResolveNamedFile(const fs::path& i_folder, const std::string& i_name, const std::string& i_what, const bool i_isKeptInFolder, fs::path& o_path,
			std::string& o_errorMessage)
		{
			std::error_code error;
			// An absolute name replaces the folder in this join instead of being appended to it.
			const fs::path path = i_folder / i_name;
			if (!fs::exists(path, error))
			{
				o_errorMessage = "the model can't be read: " + i_what + " \"" + i_name + "\" that the model names doesn't exist beside it";
				return false;
			}
			// The canonical path has its links followed, which the folder test below depends on.
			// It is also the form in which the file access compares its allowed files.
			o_path = fs::canonical(path, error);
			if (error)
			{
				o_errorMessage = "the model can't be read: " + i_what + " \"" + i_name + "\" can't be looked at: " + error.message();
				return false;
			}
			if (i_isKeptInFolder)
			{
				// The folder is resolved as well: were it reached through a link, its own files
				// would seem to lie outside it.
				const fs::path folder = fs::canonical(i_folder, error);
				if (error || !IsInside(folder, o_path))
				{
					o_errorMessage = "the model can't be read: " + i_what + " \"" + i_name
						+ "\" lies outside the model's folder (its links followed): a glTF file's buffers are named relative to the model and "
						  "stay beside it";
					return false;
				}
			}
			if (!fs::is_regular_file(o_path, error))
			{
				o_errorMessage = "the model can't be read: " + i_what + " \"" + i_name + "\" is not a regular file";
				return false;
			}
			return true;
		}

		// One glTF accessor as read from the JSON. elementSize is in bytes, the size of a
		// component times the components in an element. Without a view the accessor has no stored
		// bytes behind it.
		struct sAccessor
		{
			std::optional<std::size_t> view;
			std::uint64_t offset = 0, count = 0, elementSize = 0;
			std::uint64_t componentType = 0;
		};
		// A range of bytes within one buffer. A stride of 0 means that the elements lie back to
		// back.
		struct sView
		{
			std::size_t buffer = 0;
			std::uint64_t offset = 0, length = 0, stride = 0;
		};

		// Gives 0 for an unknown name. The 0 carries through the product in CheckGltf, where one
		// test then catches an unknown type and an unknown component type alike.
		std::uint64_t GetComponentCount(const std::string& i_type)
		{
			static const std::map<std::string, std::uint64_t> counts{ { "SCALAR", 1 }, { "VEC2", 2 }, { "VEC3", 3 }, { "VEC4", 4 }, { "MAT2", 4 },
				{ "MAT3", 9 }, { "MAT4", 16 } };
			const auto found = counts.find(i_type);
			return (found == counts.end()) ? 0 : found->second;
		}
		// Bytes in one component, or 0 for a code that isn't listed.
		std::uint64_t GetComponentSize(const std::uint64_t i_componentType)
		{
			switch (i_componentType)
			{
			case 5120:
			case 5121:
				return 1;
			case 5122:
			case 5123:
				return 2;
			case 5125:
			case 5126:
				return 4;
			default:
				return 0;
			}
		}

		// The node graph as the flattening walks it: every path to a node makes a copy of it, so a
		// node listed twice doubles all below it. Counted on the graph itself, bottom up.
		bool CheckNodeGraph(const sJson& i_root, const std::vector<std::uint64_t>& i_meshTriangles, const sModelLimits& i_limits, std::string& o_errorMessage)
		{
			const std::vector<sJson>& nodesJson = GetArray(i_root, "nodes");
			std::vector<std::vector<std::size_t>> children(nodesJson.size());
			std::vector<std::uint64_t> nodeTriangles(nodesJson.size(), 0);
			for (std::size_t index = 0; index < nodesJson.size(); ++index)
			{
				const std::string where = "node " + std::to_string(index);
				std::optional<std::size_t> mesh;
				if (!GetIndex(&nodesJson[index], "mesh", i_meshTriangles.size(), mesh, false, o_errorMessage, where))
				{
					return false;
				}
				// Triangles of the node's own mesh, without those of its children.
				nodeTriangles[index] = mesh ? i_meshTriangles[*mesh] : 0;
				for (const sJson& child : GetArray(nodesJson[index], "children"))
				{
					// The range is tested on the double, before the cast, because converting a
					// double that doesn't fit the integer type is undefined.
					if ((child.type != sJson::eType::Number) || !(child.number >= 0.0) || (child.number >= static_cast<double>(nodesJson.size()))
						|| (std::floor(child.number) != child.number))
					{
						o_errorMessage = std::string(MalformedGltf) + " (" + where + " lists a child that is no node)";
						return false;
					}
					children[index].push_back(static_cast<std::size_t>(child.number));
				}
			}
			// What a node comes to once flattened, with itself and all below it. Depth counts
			// levels, so a leaf has depth 1.
			struct sTotals
			{
				std::uint64_t nodes = 0, triangles = 0, depth = 0;
			};
			std::vector<sTotals> totals(nodesJson.size());
			// 0 not yet seen, 1 on the path being walked, 2 done
			std::vector<std::uint8_t> state(nodesJson.size(), 0);
			std::vector<std::size_t> roots;
			std::uint64_t sceneIndex = 0;
			const std::vector<sJson>& scenes = GetArray(i_root, "scenes");
			if (!GetCount(&i_root, "scene", sceneIndex, false, o_errorMessage, "the model"))
			{
				return false;
			}
			// The scene the model names, else every scene (the library's choice is no concern of this count)
			for (std::size_t index = 0; index < scenes.size(); ++index)
			{
				if (!i_root.Get("scene") || (index == sceneIndex))
				{
					for (const sJson& node : GetArray(scenes[index], "nodes"))
					{
						if ((node.type != sJson::eType::Number) || !(node.number >= 0.0) || (node.number >= static_cast<double>(nodesJson.size()))
							|| (std::floor(node.number) != node.number))
						{
							o_errorMessage = std::string(MalformedGltf) + " (scene " + std::to_string(index) + " lists a node that is none)";
							return false;
						}
						roots.push_back(static_cast<std::size_t>(node.number));
					}
				}
			}
			sTotals scene;
			for (const std::size_t rootNode : roots)
			{
				// An explicit stack of a node and its next child to visit takes the place of
				// recursion: the depth is compared with its limit only after the walk, and a long
				// chain of nodes could use up the call stack before that.
				std::vector<std::pair<std::size_t, std::size_t>> stack{ { rootNode, 0 } };
				while (!stack.empty())
				{
					auto& [node, next] = stack.back();
					// The position is 0 only on arrival at a node. One that is already done can
					// turn up here only as a root, listed twice or reached from an earlier root,
					// and its totals are then reused.
					if (next == 0)
					{
						if (state[node] == 2)
						{
							stack.pop_back();
							continue;
						}
						state[node] = 1;
					}
					if (next < children[node].size())
					{
						// The position advances before the child is pushed, so the walk goes on
						// with the following child when it comes back to this node.
						const std::size_t child = children[node][next++];
						if (state[child] == 1)
						{
							o_errorMessage = std::string(MalformedGltf) + " (node " + std::to_string(child) + " is its own ancestor: the node graph has a cycle)";
							return false;
						}
						// A finished child isn't walked again, which keeps the work in proportion
						// to the nodes and links in the file rather than to the copies they stand
						// for.
						if (state[child] == 0)
						{
							// This can move the stack's storage and leave node and next dangling,
							// so nothing may use them before the next turn of the loop.
							stack.emplace_back(child, 0);
						}
						continue;
					}
					// The children are all done by now. If A lists B twice and B lists a leaf C
					// twice, C counts 1 node, B 3 and A 7. With 10 triangles on C alone, B comes
					// to 20 and A to 40, at a depth of 3.
					sTotals& total = totals[node];
					total = { 1, nodeTriangles[node], 1 };
					for (const std::size_t child : children[node])
					{
						total.nodes = SaturatingAdd(total.nodes, totals[child].nodes);
						total.triangles = SaturatingAdd(total.triangles, totals[child].triangles);
						total.depth = std::max(total.depth, totals[child].depth + 1);
					}
					state[node] = 2;
					stack.pop_back();
				}
				// Roots add up as siblings do, so a root listed twice counts twice, while the
				// depth is that of the deepest one.
				scene.nodes = SaturatingAdd(scene.nodes, totals[rootNode].nodes);
				scene.triangles = SaturatingAdd(scene.triangles, totals[rootNode].triangles);
				scene.depth = std::max(scene.depth, totals[rootNode].depth);
			}
			// A saturated sum is no real count, so it is put in words.
			const auto describe = [](const std::uint64_t i_count)
			{
				return (i_count == std::numeric_limits<std::uint64_t>::max()) ? std::string("more than 18 quintillion") : std::to_string(i_count);
			};
			// A total equal to its limit passes, here and in the two tests below.
			if (scene.depth > i_limits.nodeDepth)
			{
				o_errorMessage = "the model can't be read: its nodes nest " + describe(scene.depth) + " levels deep, more than the " + std::to_string(i_limits.nodeDepth)
					+ " that are read";
				return false;
			}
			if (scene.nodes > i_limits.nodeCount)
			{
				o_errorMessage = "the model can't be read: its node graph flattens into " + describe(scene.nodes) + " nodes (a node listed as a child "
					+ "more than once is copied for each time), more than the " + std::to_string(i_limits.nodeCount) + " that are read";
				return false;
			}
			if (scene.triangles > i_limits.triangleCount)
			{
				o_errorMessage = "the model has " + describe(scene.triangles) + " triangles once its node graph is flattened (a mesh is copied for each "
					+ "node path to it), but " + (i_limits.isSplit ? "an import with --split makes at most " : "a mesh file holds at most ") + std::to_string(i_limits.triangleCount)
					+ (i_limits.isSplit ? " triangles: reduce the model" : " triangles: import it with --split to write it as several mesh files (or reduce the model)");
				return false;
			}
			return true;
		}

		bool CheckGltf(const std::string& i_path, const std::string& i_bytes, const bool i_isGlb, const sModelLimits& i_limits, sModelFiles& o_files,
			std::string& o_errorMessage)
		{
			std::string_view json = i_bytes;
			// Like json, a view into i_bytes: the chunk isn't copied until buffer 0 asks for it.
			std::optional<std::string_view> binaryChunk;
			if (i_isGlb)
			{
				// Copies the four bytes out because an offset in the string need not be aligned
				// for a 32-bit read. It tests no bounds, so each use has to follow a size test
				// that covers its offset.
				const auto word = [&](const std::size_t i_offset)
				{
					std::uint32_t value = 0;
					std::memcpy(&value, i_bytes.data() + i_offset, 4);
					return value;
				};
				// The size test comes first: 20 bytes cover the words read at offsets 0 to 16, and
				// they keep the subtraction from the size further down from wrapping.
				if ((i_bytes.size() < 20) || (word(0) != 0x46546C67))
				{
					o_errorMessage = std::string(MalformedGltf) + " (no binary glTF header)";
					return false;
				}
				if (word(4) != 2)
				{
					o_errorMessage = "the model can't be read: it is binary glTF of version " + std::to_string(word(4)) + "; only glTF 2.0 is read";
					return false;
				}
				const std::uint64_t jsonLength = word(12);
				if ((word(16) != 0x4E4F534A) || (jsonLength > i_bytes.size() - 20))
				{
					o_errorMessage = std::string(MalformedGltf) + " (its JSON chunk is missing or cut short)";
					return false;
				}
				json = std::string_view(i_bytes).substr(20, jsonLength);
				const std::uint64_t next = 20 + jsonLength;
				// In a file of 100 bytes with 60 of JSON, next is 80, the chunk's own two words
				// end at 88 and its data may take up to 12 bytes. A chunk that is absent or
				// doesn't fit is no error by itself; buffer 0 fails later if it needs one.
				if (next + 8 <= i_bytes.size())
				{
					const std::uint64_t binaryLength = word(next);
					if ((word(next + 4) == 0x004E4942) && (binaryLength <= i_bytes.size() - next - 8))
					{
						binaryChunk = std::string_view(i_bytes).substr(next + 8, binaryLength);
					}
				}
			}
			sJson root;
			bool isTooDeep = false;
			std::string reason;
			if (!ReadBoundedJson(json, i_limits.jsonDepth, root, isTooDeep, reason))
			{
				o_errorMessage = isTooDeep ? ("the model can't be read: its JSON nests arrays and objects more than " + std::to_string(i_limits.jsonDepth)
												 + " levels deep, which no model needs (and which would exhaust the model library's stack)")
										   : (std::string(MalformedGltf) + " (" + reason + ")");
				return false;
			}
			if (root.type != sJson::eType::Object)
			{
				o_errorMessage = std::string(MalformedGltf) + " (its JSON is no object)";
				return false;
			}
			const sJson* const asset = root.Get("asset");
			const sJson* const version = asset ? asset->Get("version") : nullptr;
			// Any minor version of 2 passes, such as "2.0" or "2.1". A version that is absent or
			// no string is reported as 1.0.
			if (!version || (version->type != sJson::eType::String) || !version->text.starts_with("2."))
			{
				o_errorMessage = "the model can't be read: it is glTF of version "
					+ ((version && (version->type == sJson::eType::String)) ? ("\"" + version->text + "\"") : std::string("1.0 (it names none)"))
					+ "; only glTF 2.0 is read";
				return false;
			}

			// Buffers: where each comes from, and its declared length
			const fs::path folder = FolderOf(i_path);
			const std::vector<sJson>& buffers = GetArray(root, "buffers");
			// These lists share the index of the buffer. bufferData holds bytes already in memory,
			// from the binary chunk or a data URI. bufferFiles holds the path of a buffer on disk,
			// whose bytes are read only when there are indices in it to check.
			std::vector<std::uint64_t> bufferLengths(buffers.size(), 0);
			std::vector<std::optional<std::string>> bufferData(buffers.size());
			std::vector<fs::path> bufferFiles(buffers.size());
			std::uint64_t totalBytes = 0;
			for (std::size_t index = 0; index < buffers.size(); ++index)
			{
				const std::string where = "buffer " + std::to_string(index);
				if (!GetCount(&buffers[index], "byteLength", bufferLengths[index], true, o_errorMessage, where))
				{
					return false;
				}
				// The sum is tested buffer by buffer, before this buffer's bytes are copied or
				// decoded, so a huge declared length is refused without memory being set aside for
				// it.
				totalBytes = SaturatingAdd(totalBytes, bufferLengths[index]);
				if (totalBytes > i_limits.bufferBytes)
				{
					o_errorMessage = "the model can't be read: its buffers declare more than " + std::to_string(i_limits.bufferBytes >> 20)
						+ " MiB, more than any model a mesh file can hold needs";
					return false;
				}
				const sJson* const uri = buffers[index].Get("uri");
				if (!uri)
				{
					// Only the first buffer may go without a URI. The binary chunk may be longer
					// than the buffer declares, as it is with padding, but not shorter.
					if ((index != 0) || !binaryChunk || (binaryChunk->size() < bufferLengths[index]))
					{
						o_errorMessage = std::string(MalformedGltf) + " (" + where + " has no \"uri\" and no binary chunk that holds it)";
						return false;
					}
					bufferData[index] = std::string(binaryChunk->substr(0, bufferLengths[index]));
					continue;
				}
				if (uri->type != sJson::eType::String)
				{
					o_errorMessage = std::string(MalformedGltf) + " (" + where + "'s \"uri\" is no string)";
					return false;
				}
				if (uri->text.starts_with("data:"))
				{
					const std::size_t comma = uri->text.find(',');
					std::string bytes;
					if ((comma != std::string::npos) && (uri->text.substr(0, comma).ends_with(";base64")) && DecodeBase64(std::string_view(uri->text).substr(comma + 1), bytes))
					{
						if (bytes.size() < bufferLengths[index])
						{
							o_errorMessage = std::string(MalformedGltf) + " (" + where + "'s data holds fewer bytes than its \"byteLength\")";
							return false;
						}
						// Bytes beyond the declared length are dropped, so the data has exactly
						// the size that the views are checked against.
						bytes.resize(bufferLengths[index]);
						bufferData[index] = std::move(bytes);
					}
					continue;
				}
				// The tests for an absolute name run on the decoded text, so that a leading slash
				// written as %2F is seen too.
				const std::string name = DecodePercents(uri->text);
				// A letter at the start and a colon before the first slash make a scheme.
				// "file:a.bin" has one, and a drive letter as in "C:/a.bin" counts as one, while
				// "sub/a:b.bin" has none.
				const bool hasScheme = [&]
				{
					const std::size_t colon = name.find(':');
					const std::size_t slash = name.find_first_of("/\\");
					return (colon != std::string::npos) && (colon > 0) && ((slash == std::string::npos) || (colon < slash))
						&& std::isalpha(static_cast<unsigned char>(name[0]));
				}();
				if (name.empty() || (name[0] == '/') || (name[0] == '\\') || hasScheme)
				{
					o_errorMessage = "the model can't be read: buffer " + std::to_string(index) + "'s URI \"" + uri->text
						+ "\" is absolute; a glTF file names its buffers relative to its own folder";
					return false;
				}
				// As written when such a file is there, else with its %XX decoded
				std::error_code error;
				const std::string asRead = fs::exists(folder / uri->text, error) ? uri->text : name;
				if (!ResolveNamedFile(folder, asRead, "the buffer", true, bufferFiles[index], o_errorMessage))
				{
					return false;
				}
				// The file may be longer than the model declares; only a shorter one is refused.
				const std::uintmax_t size = fs::file_size(bufferFiles[index], error);
				if (error || (size < bufferLengths[index]))
				{
					o_errorMessage = "the model can't be read: the buffer \"" + asRead + "\" holds " + std::to_string(error ? 0 : size) + " bytes, fewer than the "
						+ std::to_string(bufferLengths[index]) + " the model declares";
					return false;
				}
				o_files.companions.push_back(bufferFiles[index]);
			}

			const std::vector<sJson>& viewsJson = GetArray(root, "bufferViews");
			std::vector<sView> views(viewsJson.size());
			// For each buffer, the furthest byte that a view reaches. It is a maximum and not a
			// sum of lengths, so overlapping views don't count twice and a gap between views
			// counts as used.
			std::vector<std::uint64_t> bufferUse(buffers.size(), 0);
			for (std::size_t index = 0; index < views.size(); ++index)
			{
				const std::string where = "buffer view " + std::to_string(index);
				std::optional<std::size_t> buffer;
				if (!GetIndex(&viewsJson[index], "buffer", buffers.size(), buffer, true, o_errorMessage, where)
					|| !GetCount(&viewsJson[index], "byteOffset", views[index].offset, false, o_errorMessage, where)
					|| !GetCount(&viewsJson[index], "byteLength", views[index].length, true, o_errorMessage, where)
					|| !GetCount(&viewsJson[index], "byteStride", views[index].stride, false, o_errorMessage, where))
				{
					return false;
				}
				// The index is required, so it has a value once GetIndex has succeeded.
				views[index].buffer = *buffer;
				const std::uint64_t end = SaturatingAdd(views[index].offset, views[index].length);
				if (end > bufferLengths[*buffer])
				{
					o_errorMessage = std::string(MalformedGltf) + " (" + where + " reaches past the end of buffer " + std::to_string(*buffer) + ")";
					return false;
				}
				bufferUse[*buffer] = std::max(bufferUse[*buffer], end);
			}
			// The library reads each buffer whole: never more than its views use (with padding to 4 bytes)
			for (std::size_t index = 0; index < buffers.size(); ++index)
			{
				// Rounds the use up to a multiple of 4: views that reach 10 bytes allow a buffer
				// of 12 but not of 13. A buffer that no view names may declare only 0.
				if (bufferLengths[index] > ((bufferUse[index] + 3) / 4) * 4)
				{
					o_errorMessage = "the model can't be read: buffer " + std::to_string(index) + " declares " + std::to_string(bufferLengths[index])
						+ " bytes, but its buffer views use only " + std::to_string(bufferUse[index]);
					return false;
				}
			}

			const std::vector<sJson>& accessorsJson = GetArray(root, "accessors");
			std::vector<sAccessor> accessors(accessorsJson.size());
			for (std::size_t index = 0; index < accessors.size(); ++index)
			{
				const std::string where = "accessor " + std::to_string(index);
				sAccessor& accessor = accessors[index];
				const sJson* const type = accessorsJson[index].Get("type");
				if (!GetIndex(&accessorsJson[index], "bufferView", views.size(), accessor.view, false, o_errorMessage, where)
					|| !GetCount(&accessorsJson[index], "byteOffset", accessor.offset, false, o_errorMessage, where)
					|| !GetCount(&accessorsJson[index], "count", accessor.count, true, o_errorMessage, where)
					|| !GetCount(&accessorsJson[index], "componentType", accessor.componentType, true, o_errorMessage, where))
				{
					return false;
				}
				// Component type 5126 with "VEC3" gives 4 * 3 = 12. A type that is missing or no
				// string counts as 0 components and fails below.
				accessor.elementSize = GetComponentSize(accessor.componentType) * ((type && (type->type == sJson::eType::String)) ? GetComponentCount(type->text) : 0);
				if (accessor.elementSize == 0)
				{
					o_errorMessage = std::string(MalformedGltf) + " (" + where + " has no known \"type\" and \"componentType\")";
					return false;
				}
				// An empty accessor reaches no bytes, and count - 1 below would wrap for it.
				if (accessor.count == 0)
				{
					continue;
				}
				if (accessor.view)
				{
					const sView& view = views[*accessor.view];
					// The last element needs only its own size and not a whole stride: three
					// elements of 12 bytes at a stride of 16, from offset 0, end at 16 * 2 + 12 =
					// 44.
					const std::uint64_t stride = (view.stride != 0) ? view.stride : accessor.elementSize;
					const std::uint64_t end = SaturatingAdd(accessor.offset, SaturatingAdd((accessor.count > (std::uint64_t{ 1 } << 40)) ? std::numeric_limits<std::uint64_t>::max()
						: stride * (accessor.count - 1), accessor.elementSize));
					if (end > view.length)
					{
						o_errorMessage = std::string(MalformedGltf) + " (" + where + "'s " + std::to_string(accessor.count) + " elements reach past the end of buffer view "
							+ std::to_string(*accessor.view) + ")";
						return false;
					}
				}
				else if (accessor.count * accessor.elementSize > i_limits.bufferBytes)
				{
					// Without a view the library makes the elements, all zero
					o_errorMessage = "the model can't be read: " + where + " has " + std::to_string(accessor.count) + " elements of no buffer";
					return false;
				}
			}

			// Each mesh's triangles, and every index inside its positions
			const std::vector<sJson>& meshes = GetArray(root, "meshes");
			// Counts a mesh once, however often it is used. CheckNodeGraph then adds the count
			// again for each node path that leads to the mesh.
			std::vector<std::uint64_t> meshTriangles(meshes.size(), 0);
			for (std::size_t meshIndex = 0; meshIndex < meshes.size(); ++meshIndex)
			{
				const std::vector<sJson>& primitives = GetArray(meshes[meshIndex], "primitives");
				for (std::size_t primitiveIndex = 0; primitiveIndex < primitives.size(); ++primitiveIndex)
				{
					const std::string where = "primitive " + std::to_string(primitiveIndex) + " of mesh " + std::to_string(meshIndex);
					const sJson& primitive = primitives[primitiveIndex];
					std::optional<std::size_t> position, indices;
					std::uint64_t mode = 4;
					if (!GetIndex(primitive.Get("attributes"), "POSITION", accessors.size(), position, false, o_errorMessage, where + "'s attributes")
						|| !GetIndex(&primitive, "indices", accessors.size(), indices, false, o_errorMessage, where)
						|| !GetCount(&primitive, "mode", mode, false, o_errorMessage, where))
					{
						return false;
					}
					// Without positions a primitive adds no triangles, and its indices have no
					// vertex count to be compared with.
					if (!position)
					{
						continue;
					}
					// Indices, when present, decide the number of corners. In mode 4 three corners
					// make a triangle, so 12 give 4. In modes 5 and 6 each corner after the second
					// adds one, so 12 give 10; fewer than 3 give none, which also keeps corners -
					// 2 from wrapping. Other modes add no triangles.
					const std::uint64_t corners = indices ? accessors[*indices].count : accessors[*position].count;
					meshTriangles[meshIndex] = SaturatingAdd(meshTriangles[meshIndex],
						(mode == 4) ? (corners / 3) : (((mode == 5) || (mode == 6)) ? ((corners >= 3) ? (corners - 2) : 0) : 0));
					if (!indices || !accessors[*indices].view)
					{
						continue;
					}
					const sAccessor& accessor = accessors[*indices];
					const sView& view = views[*accessor.view];
					const std::uint64_t size = GetComponentSize(accessor.componentType);
					// The first test refuses elements of more than one component. The others leave
					// just 5121, 5123 and 5125 of the codes that GetComponentSize knows.
					if ((accessor.elementSize != size) || (accessor.componentType == 5120) || (accessor.componentType == 5122) || (accessor.componentType == 5126))
					{
						o_errorMessage = std::string(MalformedGltf) + " (" + where + "'s indices are no unsigned whole numbers)";
						return false;
					}
					// A reference into bufferData, so that a file read for one primitive also
					// serves later ones that use the same buffer.
					std::optional<std::string>& data = bufferData[view.buffer];
					if (!data && !bufferFiles[view.buffer].empty())
					{
						data.emplace();
						// Reads no further than the declared length, even from a longer file. The
						// size is compared once more because ReadBytes takes a short read as
						// success.
						if (!ReadBytes(bufferFiles[view.buffer], *data, bufferLengths[view.buffer]) || (data->size() < bufferLengths[view.buffer]))
						{
							o_errorMessage = "the model can't be read: the buffer \"" + bufferFiles[view.buffer].string() + "\" can't be read";
							return false;
						}
					}
					if (!data)
					{
						continue;
					}
					const std::uint64_t stride = (view.stride != 0) ? view.stride : size;
					const std::uint64_t vertexCount = accessors[*position].count;
					for (std::uint64_t element = 0; element < accessor.count; ++element)
					{
						const std::uint64_t offset = view.offset + accessor.offset + element * stride;
						std::uint32_t value = 0;
						for (std::uint64_t byte = 0; byte < size; ++byte)
						{
							// Puts the bytes together lowest first, whatever the byte order of the
							// machine: 0x2C followed by 0x01 gives 44 + 256 = 300, which needs at
							// least 301 vertices.
							value |= static_cast<std::uint32_t>(static_cast<unsigned char>((*data)[offset + byte])) << (8 * byte);
						}
						if (value >= vertexCount)
						{
							o_errorMessage = "the model can't be read: " + where + " has the index " + std::to_string(value) + ", but only "
								+ std::to_string(vertexCount) + " vertices";
							return false;
						}
					}
				}
			}

			// Needs the finished triangle counts of all meshes, so it can't run before the loop
			// above has ended.
			if (!CheckNodeGraph(root, meshTriangles, i_limits, o_errorMessage))
			{
				return false;
			}
			// Counts the images the model lists, whether or not a material uses them.
			o_files.textureCount = GetArray(root, "images").size();
			return true;
		}

		// Also strips the carriage return that a file with CRLF line ends leaves before the
		// newline. Text of nothing but white space gives an empty string.
		std::string Trim(const std::string_view i_text)
		{
			const std::size_t start = i_text.find_first_not_of(" \t\r\n\f\v");
			if (start == std::string_view::npos)
			{
				return {};
			}
			const std::size_t end = i_text.find_last_not_of(" \t\r\n\f\v");
			return std::string(i_text.substr(start, end - start + 1));
		}

		// The line's first word, and the rest trimmed
		std::pair<std::string, std::string> SplitKeyword(const std::string_view i_line)
		{
			// A line of "mtllib", two spaces and "my parts.mtl" gives "mtllib" and "my parts.mtl":
			// spaces inside the rest stay. A line of one word has an empty rest, and a blank line
			// an empty keyword.
			const std::string line = Trim(i_line);
			const std::size_t space = line.find_first_of(" \t");
			if (space == std::string::npos)
			{
				return { line, {} };
			}
			return { line.substr(0, space), Trim(std::string_view(line).substr(space)) };
		}

		// Copies the text line by line into objText with its mtllib lines replaced, and joins the
		// libraries they name into materialText. On failure o_files keeps what was gathered up to
		// then.
		bool CheckObj(const std::string& i_path, const std::string& i_bytes, sModelFiles& o_files, std::string& o_errorMessage)
		{
			// Tested before the NUL bytes, which UTF-16 text usually holds as well, so that the
			// message can name the encoding for certain.
			if (i_bytes.starts_with("\xFF\xFE") || i_bytes.starts_with("\xFE\xFF"))
			{
				o_errorMessage = "the model can't be read: it is UTF-16 text, and an OBJ file is read as ASCII or UTF-8: save it as UTF-8";
				return false;
			}
			if (i_bytes.find('\0') != std::string::npos)
			{
				o_errorMessage = "the model can't be read: it holds NUL bytes, which no OBJ text has (it is UTF-16 text or binary data; an OBJ file is "
					"read as ASCII or UTF-8)";
				return false;
			}
			o_files.isObj = true;
			const fs::path folder = FolderOf(i_path);
			bool hasLibrary = false;
			std::size_t lineStart = 0;
			while (lineStart < i_bytes.size())
			{
				std::size_t lineEnd = i_bytes.find('\n', lineStart);
				// The line keeps its newline, so a line copied below stays the same byte for byte.
				// The last line may have none.
				lineEnd = (lineEnd == std::string::npos) ? i_bytes.size() : lineEnd + 1;
				const std::string_view line = std::string_view(i_bytes).substr(lineStart, lineEnd - lineStart);
				lineStart = lineEnd;
				const auto [keyword, rest] = SplitKeyword(line);
				// A mtllib line without a name has nothing to load and is copied like any other
				// line.
				if ((keyword != "mtllib") || rest.empty())
				{
					o_files.objText.append(line);
					continue;
				}
				// The rest as one name when a file has it (a name with spaces), else each word a library
				std::vector<std::string> names;
				std::error_code error;
				// With a file "my parts.mtl" beside the model, that text is one library. Without
				// it, "my" and "parts.mtl" are looked up separately, and each must exist.
				if (fs::exists(folder / rest, error))
				{
					names.push_back(rest);
				}
				else
				{
					std::size_t start = 0;
					while ((start = rest.find_first_not_of(" \t", start)) != std::string::npos)
					{
						const std::size_t end = rest.find_first_of(" \t", start);
						names.push_back(rest.substr(start, end - start));
						start = end;
					}
				}
				for (const std::string& name : names)
				{
					fs::path library;
					// A material library may lie outside the model's folder, unlike the buffers of
					// a glTF.
					if (!ResolveNamedFile(folder, name, "the material library", false, library, o_errorMessage))
					{
						// Its words of old for this
						if (!fs::exists(folder / name, error))
						{
							o_errorMessage = "the material library \"" + name + "\" that the model names doesn't exist beside it";
						}
						return false;
					}
					std::string text;
					if (!ReadBytes(library, text))
					{
						o_errorMessage = "the material library \"" + name + "\" can't be read";
						return false;
					}
					o_files.companions.push_back(library);
					// The added newline keeps the last line of this library apart from the first
					// line of the next when the file doesn't end in one.
					o_files.materialText.append(text).append("\n");
					std::size_t start = 0;
					while (start < text.size())
					{
						std::size_t end = text.find('\n', start);
						end = (end == std::string::npos) ? text.size() : end;
						const auto [word, material] = SplitKeyword(std::string_view(text).substr(start, end - start));
						if (word == "newmtl")
						{
							o_files.materialNames.insert(material);
						}
						// Texture keywords are compared without regard to case, so "map_Kd" and
						// "MAP_KD" both count, while newmtl above is matched as written. Each such
						// line adds one, even where two lines name the same image.
						std::string lower(word);
						std::transform(lower.begin(), lower.end(), lower.begin(), [](const unsigned char i_c) { return static_cast<char>(std::tolower(i_c)); });
						if (lower.starts_with("map_") || (lower == "bump") || (lower == "disp") || (lower == "decal") || (lower == "refl"))
						{
							++o_files.textureCount;
						}
						// For a last line without a newline this lands past the end, which stops
						// the loop.
						start = end + 1;
					}
				}
				// One library for the library to read, in place of the first line; the others stay as blank lines, so line numbers hold
				o_files.objText.append(hasLibrary ? std::string() : (std::string("mtllib ") + CombinedMaterialLibraryName)).append(line.ends_with('\n') ? "\n" : "");
				hasLibrary = true;
			}
			return true;
		}
	}

	// o_files is emptied first and filled as the check goes on, so after a failure it can still
	// hold the companions found up to that point. CheckOutputPath makes use of that.
	bool CheckModelFile(const std::string& i_path, const sModelLimits& i_limits, sModelFiles& o_files, std::string& o_errorMessage)
	{
		o_files = {};
		std::string extension = fs::path(i_path).extension().string();
		// Lowered so that ".GLB" is taken like ".glb".
		std::transform(extension.begin(), extension.end(), extension.begin(), [](const unsigned char i_c) { return static_cast<char>(std::tolower(i_c)); });
		if ((extension != ".gltf") && (extension != ".glb") && (extension != ".obj"))
		{
			o_errorMessage = "the model can't be read: only glTF 2.0 (.gltf, .glb) and Wavefront OBJ (.obj) files are imported, and its name "
				+ (extension.empty() ? std::string("has no such ending") : ("ends in \"" + extension + "\""));
			return false;
		}
		std::string bytes;
		// The text that an OBJ check leaves in o_files is made from these bytes, so the library
		// later parses what was checked here even if the file has changed on disk since.
		if (!ReadBytes(i_path, bytes))
		{
			o_errorMessage = "the model can't be read: " + std::string(std::strerror(errno));
			return false;
		}
		return (extension == ".obj") ? CheckObj(i_path, bytes, o_files, o_errorMessage) : CheckGltf(i_path, bytes, extension == ".glb", i_limits, o_files, o_errorMessage);
	}

	// Refuses an output path that is the model or one of the files it reads, since writing there
	// would destroy an input. On success o_pathToReplace is the path as given or, for a link, the
	// file it leads to.
	bool CheckOutputPath(const std::string& i_modelPath, const std::string& i_outputPath, std::string& o_pathToReplace, std::string& o_errorMessage)
	{
		o_pathToReplace = i_outputPath;
		std::error_code error;
		// status follows links, while symlink_status looks at the link itself. The test below
		// combines them to find a link whose target is missing.
		const fs::file_status status = fs::status(i_outputPath, error);
		if (fs::is_symlink(fs::symlink_status(i_outputPath, error)) && !fs::exists(status))
		{
			o_errorMessage = "The file \"" + i_outputPath + "\" can't be written: it is a link to nothing";
			return false;
		}
		// With nothing there to overwrite, the model needn't be read. A link to nothing has to be
		// ruled out before this, as status finds nothing for it either.
		if (!fs::exists(status))
		{
			return true;
		}
		// As status has followed the links, a link that leads to a device or a FIFO is refused
		// here too.
		if (!fs::is_regular_file(status) && !fs::is_directory(status))
		{
			o_errorMessage = "The file \"" + i_outputPath + "\" can't be written: it is not a regular file (a device, a FIFO or a socket), which a mesh "
				"file never replaces";
			return false;
		}
		if (fs::is_symlink(fs::symlink_status(i_outputPath, error)))
		{
			const fs::path target = fs::canonical(i_outputPath, error);
			if (error)
			{
				o_errorMessage = "The file \"" + i_outputPath + "\" can't be written: the link can't be followed: " + error.message();
				return false;
			}
			// Hands back the target, so that replacing the file by this path leaves the link
			// itself in place.
			o_pathToReplace = target.string();
		}
		// Pairs each file that the output must not be with the words that describe it in the
		// message. The model comes first.
		std::vector<std::pair<fs::path, std::string>> inputs{ { i_modelPath, "the model \"" + i_modelPath + "\" itself" } };
		sModelFiles files;
		std::string ignored;
		// Run only to learn the companions; its message is dropped. A model that fails its check
		// can still have named some before the failure, and those are compared as well.
		if (CheckModelFile(i_modelPath, {}, files, ignored) || !files.companions.empty())
		{
			for (const fs::path& companion : files.companions)
			{
				inputs.emplace_back(companion, "\"" + companion.string() + "\", which the model \"" + i_modelPath + "\" reads");
			}
		}
		for (const auto& [input, description] : inputs)
		{
			// The same device and inode, whatever the names and links
			if (fs::equivalent(i_outputPath, input, error))
			{
				o_errorMessage = "The file \"" + i_outputPath + "\" can't be written: it is " + description;
				return false;
			}
		}
		return true;
	}
}
