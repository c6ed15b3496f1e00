// A program on the emulated PC without a terminal: on the virtual clock, its keys from a key
// script, its screen written out as asked.
//
//   NAME-headless [--keys FILE | --key-script TEXT]
//                 [--snapshot FRAME:PATH.png | --snapshot end:PATH.png]...
//                 [--text [FRAME:|end:]PATH]... [--dac [FRAME:|end:]PATH]...
//
// Prints the program's exit code and exits with it; 2 on a bad command line, a key script
// that runs out while the program waits, or an output that could not be written.
#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/session.h"
#include "host/snapshot.h"
#include "machine/machine.h"

namespace {

enum class What { kSnapshot, kText, kDac };

struct Request {
    What what;
    bool atEnd;
    uint64_t frame;
    std::string path;
    bool done = false;
};

[[noreturn]] void Usage(const std::string& problem) {
    std::cerr << "headless: " << problem << "\n"
              << "usage: NAME-headless [--keys FILE | --key-script TEXT]\n"
              << "         [--snapshot FRAME:PATH.png | --snapshot end:PATH.png]...\n"
              << "         [--text [FRAME:|end:]PATH]... [--dac [FRAME:|end:]PATH]...\n";
    exit(2);
}

// "FRAME:PATH", "end:PATH", or for text and DAC dumps a bare PATH (at the end).
Request ParseRequest(What what, const std::string& argument) {
    Request request{what, true, 0, argument};
    size_t colon = argument.find(':');
    std::string when = colon == std::string::npos ? "" : argument.substr(0, colon);
    if (when == "end") {
        request.path = argument.substr(colon + 1);
    } else if (!when.empty() && when.find_first_not_of("0123456789") == std::string::npos) {
        request.atEnd = false;
        request.frame = std::stoull(when);
        request.path = argument.substr(colon + 1);
    } else if (what == What::kSnapshot) {
        Usage("--snapshot needs FRAME:PATH or end:PATH, not " + argument);
    }
    if (request.path.empty()) Usage("an output needs a path");
    return request;
}

bool WriteFile(const std::string& path, const std::string& contents) {
    std::ofstream file(path, std::ios::binary);
    file << contents;
    return bool(file.flush());
}

bool Write(const Request& request, emulated::Pc& pc) {
    const emulated::VgaAdapter& vga = pc.vga();
    bool ok = false;
    switch (request.what) {
    case What::kSnapshot: ok = host::WriteSnapshot(request.path, vga, pc.Frame()); break;
    case What::kText: ok = WriteFile(request.path, host::TextDump(vga)); break;
    case What::kDac: ok = WriteFile(request.path, host::DacDump(vga)); break;
    }
    if (!ok) std::cerr << "headless: cannot write " << request.path << "\n";
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::string script;
    std::vector<Request> requests;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        if (i + 1 >= argc) Usage(option + " needs a value");
        std::string value = argv[++i];
        if (option == "--keys") {
            std::ifstream file(value);
            if (!file) Usage("cannot read the key script " + value);
            std::ostringstream text;
            text << file.rdbuf();
            script = text.str();
        } else if (option == "--key-script") {
            script = value;
        } else if (option == "--snapshot") {
            requests.push_back(ParseRequest(What::kSnapshot, value));
        } else if (option == "--text") {
            requests.push_back(ParseRequest(What::kText, value));
        } else if (option == "--dac") {
            requests.push_back(ParseRequest(What::kDac, value));
        } else {
            Usage("unknown option " + option);
        }
    }

    host::Session session;
    try {
        session.SetKeys(script);
    } catch (const std::invalid_argument& error) {
        Usage(std::string("key script: ") + error.what());
    }
    bool ok = true;
    for (Request& request : requests) {
        if (request.atEnd) continue;
        session.AtFrame(request.frame, [&request, &session, &ok] {
            ok = Write(request, session.pc()) && ok;
            request.done = true;
        });
    }
    int code = 0;
    bool ended = true;
    try {
        code = session.Run(ProgramEntry);
    } catch (const std::runtime_error& error) {
        std::cerr << "headless: " << error.what() << "\n";
        ended = false;
    }
    for (Request& request : requests) {
        if (request.atEnd) {
            ok = Write(request, session.pc()) && ok;
        } else if (!request.done) {
            std::cerr << "headless: the program ended at frame " << session.Frame()
                      << ", before frame " << request.frame << "\n";
            ok = false;
        }
    }
    if (!ended || !ok) return 2;
    printf("exit code %d\n", code);
    return code;
}
