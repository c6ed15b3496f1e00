// Runs a piece of the requester as a program on a session, and reads the screen back.
#pragma once

#include <stdint.h>

#include <functional>
#include <string>

#include "host/session.h"

// Starts the console, then runs body; returns the exit code.
int RunProgram(host::Session& session, std::function<void()> body);

// The characters and the foreground colours (one hex digit each) of count cells from column on
// row, counted from 1 as the console counts them.
std::string ScreenText(host::Session& session, int column, int row, int count);
std::string ScreenColours(host::Session& session, int column, int row, int count);
void PutCell(host::Session& session, int column, int row, uint8_t character, uint8_t colour);
int CursorColumnOf(host::Session& session);
int CursorRowOf(host::Session& session);
// The current PC while a program runs on it.
emulated::Pc& RunningPc();
