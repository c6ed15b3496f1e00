# Writes the source of a window program's identity, made at build time: the title and class of
# its window, and its icon as raw RGBA bytes, 64x64 (none when ICON is empty). Run with -P:
#   -DTITLE=... -DICON=FILE.rgba|"" -DOUTPUT=FILE.cpp
string(REPLACE "\\" "\\\\" title "${TITLE}")
string(REPLACE "\"" "\\\"" title "${title}")
if(ICON)
  file(READ ${ICON} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REPEAT "0x..," 16 line)
  string(REGEX REPLACE "(${line})" "\\1\n    " bytes "${bytes}")
  string(STRIP "${bytes}" bytes)
  set(icon "const uint8_t kWindowIcon[] = {\n    ${bytes}\n};\nconst int kWindowIconSide = 64;\n")
else()
  set(icon "const uint8_t kWindowIcon[] = {0};\nconst int kWindowIconSide = 0;\n")
endif()
file(WRITE ${OUTPUT}
  "// Made at build time: the window's title and class, and its icon.\n"
  "#include \"host/window_identity.h\"\n\n"
  "namespace host {\n\n"
  "const char kWindowTitle[] = \"${title}\";\n"
  "${icon}\n"
  "}  // namespace host\n")
