# Makes a program's page: the page's template with the program's title and its script (the
# WebAssembly inside) in place.
#   cmake -DTEMPLATE=page.html -DSCRIPT=NAME.js -DTITLE=NAME -DPAGE=NAME.html -P make_page.cmake
cmake_minimum_required(VERSION 3.20)
file(READ ${TEMPLATE} page)
file(READ ${SCRIPT} script)
string(TOLOWER "${script}" lower)
string(FIND "${lower}" "</script" end)
if(NOT end EQUAL -1)
  message(FATAL_ERROR "${SCRIPT} holds \"</script\", which would end the page's script early")
endif()
string(REPLACE "@TITLE@" "${TITLE}" page "${page}")
string(REPLACE "@SCRIPT@" "${script}" page "${page}")
file(WRITE ${PAGE} "${page}")
