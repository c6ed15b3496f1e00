// The requester from start to end: start-up colours, intro, form, request file, closing screen.
#pragma once

[[noreturn]] void RunRequester();
