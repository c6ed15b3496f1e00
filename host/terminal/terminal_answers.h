// The conversation with the terminal about itself. At start it is asked for its 16 palette
// colours and its entry 255 (OSC 4), its name and version (XTVERSION), its cursor style (DECRQSS
// for DECSCUSR), whether it knows synchronized output (DECRQM for mode 2026) and its primary device
// attributes (DA1), which every terminal answers. Once the colours are in, a palette check follows:
// two entries changed in one OSC 4, asked back and put back, with a DA1 again.
//
// A terminal answers in the order it was asked, so a DA1 reply says that what it left
// unanswered before it will not come. A DA1 reply that comes before any other (a multiplexer
// answers it itself and passes the rest on) says nothing: then the probe waits until no reply
// has come for a while. Either way it is settled by its deadline; replies that come later are
// still taken, never keys, but change only the cursor style to give back, synchronized output
// and the refresh after a palette change, not the colours chosen.
#pragma once

#include <stdint.h>

#include <chrono>
#include <string>

#include "host/common/key_decoder.h"

namespace host {

constexpr int kTerminalColours = 16;

struct TerminalAnswers {
    // The terminal's palette shows a change of it: its 16 colours answered, and an entry changed
    // and asked back answered as changed. (konsole answers the colours and ignores changes.)
    bool palette = false;
    // Several entries changed in one OSC 4 all take effect (st takes the first alone).
    bool paletteChangesTogether = false;
    // The terminal's colours as it answered them ("rgb:cdcd/0000/0000"), in its order, to be set
    // back as they were; empty where no usable answer came.
    std::string colours[kTerminalColours];
    // It answered for palette entry 255: it has the 256-colour palette, whatever terminfo says.
    bool colours256 = false;
    int cursorStyle = -1;       // DECSCUSR's parameter as answered, 0-6; -1 when none came
    bool synchronized = false;  // mode 2026 is known to the terminal (set or reset)
    // xterm draws text once and shows a palette change only where it draws again: it is to be
    // told to refresh its window after one. (The others draw from their palette.)
    bool refreshAfterPaletteChange = false;
    // Every DA1 that the probe sent was answered by its deadline: DA1 can pace the output.
    bool deviceAttributes = false;
};

// Whether the reply is a primary device attributes (DA1) answer, CSI ? ... c.
bool IsDeviceAttributes(const TerminalReply& reply);

class TerminalProbe {
  public:
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;

    // The longest wait for the answers at start.
    static constexpr std::chrono::milliseconds kDeadline{1500};
    // After a DA1 reply that came first: how long no reply has come before the probe takes it
    // that no more will.
    static constexpr std::chrono::milliseconds kQuiet{300};
    // How long after the start a reply may still be on its way where DA1 did not bound them.
    static constexpr std::chrono::milliseconds kLateReplies{5000};

    // The queries, sent at now.
    std::string Start(TimePoint now);
    // Takes a reply that came at now; returns what is to be sent on it (the palette check, once
    // the 16 colours are in), mostly nothing.
    std::string Take(const TerminalReply& reply, TimePoint now);
    // Whether all that the probe waits for has come, or its time is up.
    bool Settled(TimePoint now) const;
    // When Settled turns true if no reply comes before.
    TimePoint SettledBy() const;
    // Ends the probe: the answers that choose the colours stand from now on.
    void Settle();
    // Whether a reply may still come: input is then read as it comes, to take the replies out
    // of it, and not left unread until the program reads a key.
    bool Awaiting(TimePoint now) const;
    const TerminalAnswers& answers() const { return answers_; }

  private:
    bool ColoursIn() const { return colourAnswers_ == (1u << kTerminalColours) - 1; }
    bool ChecksIn() const;
    // DA1 replies bound the others: the terminal answered something before the first.
    bool InOrder() const { return da1Replies_ > 0 && answeredBeforeDa1_; }
    int Da1Expected() const { return checkSent_ ? 2 : 1; }

    TimePoint start_ = {};
    TimePoint lastReply_ = {};
    int da1Replies_ = 0;
    bool answeredBeforeDa1_ = false;
    unsigned colourAnswers_ = 0;  // a bit for each entry answered
    bool checkSent_ = false;
    unsigned checkAnswers_ = 0;  // a bit for each of the two checked entries answered
    unsigned checkShown_ = 0;    // a bit for each answered as changed
    bool settled_ = false;
    TerminalAnswers answers_;
};

}  // namespace host
