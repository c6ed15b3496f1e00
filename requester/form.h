// The request form: hands the fields of the answers record to the widgets, lap after lap,
// until the operator presses Esc in any of them.
#pragma once

// Expects the form screen on display, the requester font loaded and the cursor shown. Returns
// with finishFlag 1, the answers as the widgets left them and the form still on the screen.
void RunForm();
