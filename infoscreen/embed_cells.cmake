# Turns the raw cell image into a C++ source that defines it as a constant array.
#   cmake -DINPUT=info_cells.bin -DOUTPUT=info_cells.cpp -DSIZE=3040 -P embed_cells.cmake
file(SIZE ${INPUT} size)
if(NOT size EQUAL SIZE)
  message(FATAL_ERROR "${INPUT} holds ${size} bytes, the cell image is ${SIZE}")
endif()
file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REPEAT "0x..," 16 line_pattern)
string(REGEX REPLACE "(${line_pattern})" "\\1\n    " bytes "${bytes}")
file(WRITE ${OUTPUT}
  "// Generated from info_cells.bin at build time.\n"
  "#include \"infoscreen/info_cells.h\"\n\n"
  "const uint8_t infoCells[2 * kInfoCellCount] = {\n    ${bytes}\n};\n")
