/*
 * Declares the entry function that a test runs inside a host session.
 */
#pragma once

void RunSmoke();
