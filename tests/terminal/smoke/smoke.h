/*
 * Declares the smoke run for the program entry that calls it.
 */
#pragma once

void RunSmoke();
