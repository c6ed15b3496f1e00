# The pictures in docs/, each made by its command from the build BUILD into the folder OUT: the
# headless runners' snapshots of the programs' screens, the web page and the two font sheets. The request
# files that the runs leave go to a folder of their own in WORK. Run with -P by the target
# docs-pictures (cmake --build build --target docs-pictures), which writes them into docs/, and
# by the test that checks that docs/ still shows what the programs draw.
set(requester ${BUILD}/requester/requester-headless)
set(infoscreen ${BUILD}/infoscreen/infoscreen-headless)
set(drive ${WORK}/drive)
file(REMOVE_RECURSE ${drive})
file(MAKE_DIRECTORY ${OUT} ${drive})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  if(failed)
    message(FATAL_ERROR "${ARGN}\nfailed:\n${output}")
  endif()
endfunction()

# The requester's intro, its empty form and its closing screen.
run(${requester} --drive ${drive} --key-script "@600 Space @1300 Esc"
    --snapshot 500:${OUT}/intro-screen.png --snapshot 1100:${OUT}/form-screen.png
    --snapshot end:${OUT}/closing-screen.png)
# The form filled in, the cursor at the end of the first line of the further information.
run(${requester} --drive ${drive} --key-script
    "@300 Space @500 \"Quark\" Enter \"Orbit BBS\" Enter \"5551234\" Enter \"5559876\" Enter \"Jan Kowalski\" Enter Space Down Down Space Enter Down Space Enter \"Artist\" Enter \"ansi for the login\" @1000 Esc"
    --snapshot 880:${OUT}/requester-form.png)
# The form half filled in, as the window shows it (dot for dot the snapshot of its frame), the
# second option list active.
run(${requester} --drive ${drive} --key-script
    "@300 Space @500 \"Abc\" Enter \"Board One\" Enter \"5551234\" Enter \"5559876\" Enter \"Real Name\" Enter Space Down Space Enter @1000 Esc"
    --snapshot 682:${OUT}/window.png)
# The info screen with its slogan in white.
run(${infoscreen} --key-script "@100 \"x\"" --snapshot 14:${OUT}/infoscreen.png)
# The requester's web page with its form half filled in, as headless Chromium shows it in the
# page's test mode (the frame held, its number beside the buttons), where the web tree was built.
set(page ${BUILD}/web/requester.html)
find_program(CHROMIUM chromium)
if(EXISTS ${page} AND CHROMIUM)
  run(${CHROMIUM} --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=760,453
      --user-data-dir=${WORK}/chromium --screenshot=${OUT}/page.png
      "file://${page}?key-script=%40300%20Space%20%40500%20%22ABC%22%20Enter%20%22BOARD%22%20Enter%20%225551234%22&pause-at=640")
endif()
# The font sheets.
run(${BUILD}/tools/requester_font_sheet ${OUT}/requester-font.png)
run(${BUILD}/tools/font_sheet ${OUT}/rom-font.png)
file(REMOVE_RECURSE ${drive})
