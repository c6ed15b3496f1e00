# Byte files compiled in as constant arrays: fonts and cell images, in the adapter's own layouts.
#
#   embed_bytes(TARGET FILE ARRAY HEADER)
#
# adds to TARGET a source, made at build time from FILE (relative to the calling folder), that
# includes HEADER and defines ARRAY from FILE's bytes. HEADER declares ARRAY with its size, so a
# file of the wrong size does not compile. Run as a script (-P) this file writes that source.

if(CMAKE_SCRIPT_MODE_FILE)
  file(SIZE ${INPUT} size)
  file(READ ${INPUT} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REPEAT "0x..," 16 line)
  string(REGEX REPLACE "(${line})" "\\1\n    " bytes "${bytes}")
  string(STRIP "${bytes}" bytes)
  get_filename_component(name ${INPUT} NAME)
  file(WRITE ${OUTPUT}
    "// Made at build time from ${name}.\n"
    "#include \"${HEADER}\"\n\n"
    "const uint8_t ${ARRAY}[${size}] = {\n    ${bytes}\n};\n")
  return()
endif()

function(embed_bytes TARGET FILE ARRAY HEADER)
  get_filename_component(input ${FILE} ABSOLUTE)
  get_filename_component(stem ${FILE} NAME_WE)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${stem}.cpp)
  add_custom_command(
    OUTPUT ${source}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${source} -DARRAY=${ARRAY}
            -DHEADER=${HEADER} -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    DEPENDS ${input} ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    COMMENT "Embedding ${FILE}"
    VERBATIM)
  target_sources(${TARGET} PRIVATE ${source})
endfunction()
