# cmake -DICON_FILE=<.ico> -DOUTPUT=<Icons.cpp> -P IconTables.cmake
# Writes the icon tables that the program hands to the platform layer (Game/Resources/Icons.h) from
# the .ico file that the Windows program embeds, so both programs show the same pixels from one
# source. A CMake script rather than a program: the Windows build is a cross build, which has no
# compiler for the build machine.
#
# Reads what icongen writes: 32-bit bitmaps with their mask, and the largest size as a PNG of
# stored (uncompressed) deflate blocks. Anything else is refused with the reason.
cmake_minimum_required(VERSION 3.25)

if(NOT ICON_FILE OR NOT OUTPUT)
  message(FATAL_ERROR "Usage: cmake -DICON_FILE=<icon file> -DOUTPUT=<source file> -P IconTables.cmake")
endif()
if(NOT EXISTS "${ICON_FILE}")
  message(FATAL_ERROR "The icon file ${ICON_FILE} doesn't exist")
endif()
# The icon group's identifier, the one the Windows resource script gives the icon
set(group 101)

file(READ "${ICON_FILE}" file_hex HEX)
string(LENGTH "${file_hex}" file_hex_length)
math(EXPR file_size "${file_hex_length} / 2")

function(fail reason)
  message(FATAL_ERROR "The icon file ${ICON_FILE} can't be read: ${reason}")
endfunction()

# Unsigned little-endian (or, with BIG, big-endian) number of <bytes> bytes at <offset> of <hex>
function(read_number out hex offset bytes)
  cmake_parse_arguments(N "BIG" "" "" ${ARGN})
  string(LENGTH "${hex}" length)
  math(EXPR start "${offset} * 2")
  math(EXPR end "${start} + ${bytes} * 2")
  if(end GREATER length)
    fail("it ends inside a header")
  endif()
  math(EXPR count "${bytes} * 2")
  string(SUBSTRING "${hex}" ${start} ${count} digits)
  if(NOT N_BIG)
    string(REGEX REPLACE "(..)" "\\1;" pairs "${digits}")
    list(REVERSE pairs)
    string(REPLACE ";" "" digits "${pairs}")
  endif()
  math(EXPR value "0x${digits}")
  set(${out} ${value} PARENT_SCOPE)
endfunction()

# The pixels of a 32-bit bitmap (rows from the bottom, B G R A) as hex words AARRGGBB from the top
function(decode_bitmap out image_hex side)
  read_number(header_size "${image_hex}" 0 4)
  read_number(width "${image_hex}" 4 4)
  read_number(height "${image_hex}" 8 4)
  read_number(bits "${image_hex}" 14 2)
  read_number(compression "${image_hex}" 16 4)
  math(EXPR double_side "2 * ${side}")
  if(NOT header_size EQUAL 40 OR NOT width EQUAL side OR NOT height EQUAL double_side)
    fail("the ${side} x ${side} bitmap has a header of another size")
  endif()
  if(NOT bits EQUAL 32 OR NOT compression EQUAL 0)
    fail("the ${side} x ${side} bitmap is not 32-bit and uncompressed")
  endif()
  math(EXPR row_digits "${side} * 8")
  math(EXPR needed "(40 + ${side} * ${side} * 4) * 2")
  string(LENGTH "${image_hex}" length)
  if(length LESS needed)
    fail("the ${side} x ${side} bitmap is cut short")
  endif()
  set(pixels "")
  foreach(row RANGE 1 ${side})
    math(EXPR start "80 + (${row} - 1) * ${row_digits}")
    string(SUBSTRING "${image_hex}" ${start} ${row_digits} row_hex)
    # Bottom row first in the file, so each earlier row goes after
    string(PREPEND pixels "${row_hex}")
  endforeach()
  string(REGEX REPLACE "(..)(..)(..)(..)" "\\4\\3\\2\\1" pixels "${pixels}")
  set(${out} "${pixels}" PARENT_SCOPE)
endfunction()

# The pixels of an 8-bit RGBA PNG made of stored deflate blocks without row filters, as hex words
# AARRGGBB from the top
function(decode_png out image_hex side)
  string(LENGTH "${image_hex}" length)
  set(position 8)
  set(zlib "")
  set(width 0)
  while(TRUE)
    read_number(chunk_length "${image_hex}" ${position} 4 BIG)
    math(EXPR type_start "(${position} + 4) * 2")
    string(SUBSTRING "${image_hex}" ${type_start} 8 type)
    math(EXPR data_start "(${position} + 8) * 2")
    math(EXPR chunk_end "(${position} + 12 + ${chunk_length}) * 2")
    if(chunk_end GREATER length)
      fail("a chunk of the ${side} x ${side} PNG runs past its end")
    endif()
    if(type STREQUAL "49484452")    # IHDR
      math(EXPR data_offset "${position} + 8")
      read_number(width "${image_hex}" ${data_offset} 4 BIG)
      math(EXPR data_offset "${position} + 12")
      read_number(height "${image_hex}" ${data_offset} 4 BIG)
      math(EXPR form_start "(${position} + 16) * 2")
      string(SUBSTRING "${image_hex}" ${form_start} 10 form)
      # 8 bits, RGBA, deflate, the standard filters, not interlaced
      if(NOT width EQUAL side OR NOT height EQUAL side OR NOT form STREQUAL "0806000000")
        fail("the ${side} x ${side} PNG is not ${side} x ${side} 8-bit RGBA without interlacing")
      endif()
    elseif(type STREQUAL "49444154")    # IDAT
      math(EXPR data_digits "${chunk_length} * 2")
      string(SUBSTRING "${image_hex}" ${data_start} ${data_digits} data)
      string(APPEND zlib "${data}")
    elseif(type STREQUAL "49454e44")    # IEND
      break()
    endif()
    math(EXPR position "${position} + 12 + ${chunk_length}")
  endwhile()
  if(NOT width EQUAL side)
    fail("the ${side} x ${side} PNG has no header")
  endif()

  # zlib: a deflate stream of stored blocks, each starting on a whole byte
  string(LENGTH "${zlib}" zlib_length)
  if(zlib_length LESS 4)
    fail("the ${side} x ${side} PNG has no image data")
  endif()
  read_number(method "${zlib}" 0 1)
  read_number(flags "${zlib}" 1 1)
  math(EXPR method "${method} & 15")
  math(EXPR dictionary "${flags} & 32")
  if(NOT method EQUAL 8 OR NOT dictionary EQUAL 0)
    fail("the ${side} x ${side} PNG's data is not a plain deflate stream")
  endif()
  set(raw "")
  set(position 2)
  set(last 0)
  while(last EQUAL 0)
    read_number(block "${zlib}" ${position} 1)
    math(EXPR last "${block} & 1")
    math(EXPR block_type "(${block} >> 1) & 3")
    if(NOT block_type EQUAL 0)
      fail("the ${side} x ${side} PNG is compressed (only stored deflate blocks are read)")
    endif()
    math(EXPR length_offset "${position} + 1")
    read_number(block_length "${zlib}" ${length_offset} 2)
    math(EXPR length_offset "${position} + 3")
    read_number(block_complement "${zlib}" ${length_offset} 2)
    math(EXPR check "${block_length} ^ ${block_complement}")
    if(NOT check EQUAL 65535)
      fail("a stored block of the ${side} x ${side} PNG has a broken length")
    endif()
    math(EXPR block_start "(${position} + 5) * 2")
    math(EXPR block_end "${block_start} + ${block_length} * 2")
    if(block_end GREATER zlib_length)
      fail("the ${side} x ${side} PNG's image data is cut short")
    endif()
    math(EXPR block_digits "${block_length} * 2")
    string(SUBSTRING "${zlib}" ${block_start} ${block_digits} data)
    string(APPEND raw "${data}")
    math(EXPR position "${position} + 5 + ${block_length}")
  endwhile()

  # Each row: filter 0 (none), then R G B A per pixel
  string(LENGTH "${raw}" raw_length)
  math(EXPR row_digits "(1 + ${side} * 4) * 2")
  math(EXPR expected "${side} * ${row_digits}")
  if(NOT raw_length EQUAL expected)
    fail("the ${side} x ${side} PNG holds ${raw_length} hex digits of pixels instead of ${expected}")
  endif()
  math(EXPR pixel_digits "${side} * 8")
  set(pixels "")
  math(EXPR last_row "${side} - 1")
  foreach(row RANGE ${last_row})
    math(EXPR start "${row} * ${row_digits}")
    string(SUBSTRING "${raw}" ${start} 2 filter)
    if(NOT filter STREQUAL "00")
      fail("row ${row} of the ${side} x ${side} PNG is filtered")
    endif()
    math(EXPR start "${start} + 2")
    string(SUBSTRING "${raw}" ${start} ${pixel_digits} row_hex)
    string(APPEND pixels "${row_hex}")
  endforeach()
  string(REGEX REPLACE "(..)(..)(..)(..)" "\\4\\1\\2\\3" pixels "${pixels}")
  set(${out} "${pixels}" PARENT_SCOPE)
endfunction()

# The icon directory
read_number(reserved "${file_hex}" 0 2)
read_number(kind "${file_hex}" 2 2)
read_number(count "${file_hex}" 4 2)
if(NOT reserved EQUAL 0 OR NOT kind EQUAL 1)
  fail("it is not an icon file")
endif()
if(count EQUAL 0)
  fail("it holds no image")
endif()

# 16 words of 0xAARRGGBB a line, as the tables have always been laid out
string(REPEAT "0x........," 16 line_pattern)

set(tables "")
set(image_list "")
math(EXPR last_entry "${count} - 1")
foreach(entry RANGE ${last_entry})
  math(EXPR entry_offset "6 + 16 * ${entry}")
  read_number(side "${file_hex}" ${entry_offset} 1)
  math(EXPR height_offset "${entry_offset} + 1")
  read_number(side_height "${file_hex}" ${height_offset} 1)
  if(NOT side EQUAL side_height)
    fail("image ${entry} is not square")
  endif()
  # 0 stands for 256 in the one-byte size
  if(side EQUAL 0)
    set(side 256)
  endif()
  math(EXPR size_offset "${entry_offset} + 8")
  read_number(image_size "${file_hex}" ${size_offset} 4)
  math(EXPR data_offset "${entry_offset} + 12")
  read_number(image_offset "${file_hex}" ${data_offset} 4)
  math(EXPR image_end "${image_offset} + ${image_size}")
  if(image_end GREATER file_size)
    fail("the ${side} x ${side} image runs past the end of the file")
  endif()
  math(EXPR image_start "${image_offset} * 2")
  math(EXPR image_digits "${image_size} * 2")
  string(SUBSTRING "${file_hex}" ${image_start} ${image_digits} image_hex)
  string(SUBSTRING "${image_hex}" 0 16 signature)
  if(signature STREQUAL "89504e470d0a1a0a")
    decode_png(pixels "${image_hex}" ${side})
  else()
    decode_bitmap(pixels "${image_hex}" ${side})
  endif()

  string(TOUPPER "${pixels}" pixels)
  string(REGEX REPLACE "(........)" "0x\\1," words "${pixels}")
  # Full lines of 16, then whatever is left on a line of its own
  string(REGEX REPLACE "${line_pattern}" "\t\t\t\\0\n" words "${words}")
  string(REGEX REPLACE "\n(0x[^\n]+)$" "\n\t\t\t\\1\n" words "${words}")
  string(APPEND tables "\t\t// ${side} x ${side}, 0xAARRGGBB, rows from the top\n")
  string(APPEND tables "\t\tconst std::uint32_t icon${group}_${side}[] =\n\t\t{\n${words}\t\t};\n")
  string(APPEND image_list "\t\t\t{ ${side}, ${side}, icon${group}_${side} },\n")
endforeach()

string(CONFIGURE [[
// Made at build time from data/Icons/quellon.ico by Game/Resources/IconTables.cmake; do not edit.

#include "Game/Resources/Icons.h"

#include <cstdint>

namespace quellon::Resources
{
	namespace
	{
@tables@		const Platform::sIconImage icon@group@Images[] =
		{
@image_list@		};
	}

	const Platform::sIconGroup iconGroups[] =
	{
		{ @group@, icon@group@Images, @count@ },
	};
	const std::size_t iconGroupCount = sizeof(iconGroups) / sizeof(iconGroups[0]);
}
]] source @ONLY)
file(WRITE "${OUTPUT}.new" "${source}")
# Written whole, then put in place, so a failed run never leaves half a file for the next build
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
