// A program on the emulated PC without a terminal: on the virtual clock, its keys from a key
// script, its drive the directory it is started in, its screen written out as asked.
//
// Prints what the program wrote to its standard output (the run time's error report, "^C"),
// then "exit code N", and exits with N. A bad command line is one line on standard error and
// exit code 2; so are a key script that runs out while the program waits, a frame that the
// program does not live to see and an output that cannot be written. A signal that ends it
// first removes the files that the program had not closed.
#include <stdio.h>
#include <string.h>

#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/ending_signals.h"
#include "host/run_options.h"
#include "host/session.h"
#include "host/snapshot.h"
#include "machine/program.h"

namespace {

constexpr int kBadRun = 2;

enum class What { kSnapshot, kText, kDac };

struct Request {
    What what;
    bool atEnd;
    uint64_t frame;
    std::string path;
};

struct Options {
    host::SessionOptions session;
    std::vector<Request> requests;
};

const host::Usage kUsage = {
    "Runs the program on the emulated PC and the virtual clock, typed by a key script.",
    "Frames count from the power-on, 70.086 a second; the first key comes at frame 10.\n"
    "Prints the program's standard output, then \"exit code N\", and exits with N; 2 for\n"
    "a bad command line, a script that runs out, an output that cannot be written.\n"};

// "FRAME:PATH", "end:PATH", or for text and DAC dumps a bare PATH (at the end).
Request ParseRequest(What what, const std::string& option, const std::string& argument) {
    Request request{what, true, 0, argument};
    size_t colon = argument.find(':');
    std::string when = colon == std::string::npos ? "" : argument.substr(0, colon);
    if (when == "end") {
        request.path = argument.substr(colon + 1);
    } else if (!when.empty() && when.find_first_not_of("0123456789") == std::string::npos) {
        request.atEnd = false;
        request.frame = host::FrameNumber(when, option);
        request.path = argument.substr(colon + 1);
    } else if (what == What::kSnapshot) {
        throw host::OptionError(option + " needs FRAME:PATH or end:PATH, not " + argument);
    }
    if (request.path.empty()) throw host::OptionError(option + " " + argument + " has no path");
    return request;
}

// The runner's own options: what it writes, and when.
std::vector<host::ProgramOption> RequestOptions(Options* options) {
    auto request = [options](What what, const char* option) {
        return [options, what, option](const std::string& value) {
            options->requests.push_back(ParseRequest(what, option, value));
        };
    };
    return {
        {"snapshot", "FRAME:PATH.png",
         "the screen as the VGA shows it at the start of that\nframe's retrace, or at the end "
         "(end:PATH.png)",
         request(What::kSnapshot, "--snapshot")},
        {"text", "[FRAME:|end:]PATH", "the screen's characters and attributes as text",
         request(What::kText, "--text")},
        {"dac", "[FRAME:|end:]PATH", "the 256 DAC entries", request(What::kDac, "--dac")},
    };
}

bool WriteFile(const std::string& path, const std::string& contents) {
    std::ofstream file(path, std::ios::binary);
    file << contents;
    return bool(file.flush());
}

bool Write(const Request& request, emulated::Pc& pc, const std::string& name) {
    const emulated::VgaAdapter& vga = pc.vga();
    bool ok = false;
    switch (request.what) {
    case What::kSnapshot: ok = host::WriteSnapshot(request.path, vga, pc.Frame()); break;
    case What::kText: ok = WriteFile(request.path, host::TextDump(vga)); break;
    case What::kDac: ok = WriteFile(request.path, host::DacDump(vga)); break;
    }
    if (!ok) std::cerr << name << ": cannot write " << request.path << "\n";
    return ok;
}

int Run(const Options& options, const std::string& name) {
    host::Session session(options.session.drive);
    session.SetKeys(options.session.keyScript);
    bool ok = true;
    for (const Request& request : options.requests) {
        if (request.atEnd) continue;
        session.AtFrame(request.frame, [&request, &session, &ok, &name] {
            ok = Write(request, session.pc(), name) && ok;
        });
    }
    int code = 0;
    bool ended = true;
    try {
        code = session.Run(ProgramEntry);
    } catch (const std::runtime_error& error) {
        std::cerr << name << ": " << error.what() << "\n";
        ended = false;
    }
    for (const Request& request : options.requests) {
        if (request.atEnd) ok = Write(request, session.pc(), name) && ok;
    }
    const std::string& output = session.Output();
    std::cout << output;
    if (!output.empty() && output.back() != '\n') std::cout << "\n";
    if (!ended || !ok) return kBadRun;
    std::cout << "exit code " << code << "\n";
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string name = host::ProgramName(argv[0]);
    Options options;
    int exit = host::ReadCommandLine(argc, argv, kUsage, host::SessionOptionSet::kScript,
                                     &options.session, RequestOptions(&options));
    if (exit >= 0) return exit;
    try {
        host::RemoveUnfinishedFilesOnSignals();
        return Run(options, name);
    } catch (const std::exception& error) {
        std::cerr << name << ": " << error.what() << "\n";
        return kBadRun;
    }
}
