// The interrupt vectors that a program's run time takes over, as the emulated PC keeps them.
//
// The run time takes INT 23h (Ctrl+C) and 24h (critical error) first, then the terminate address
// of its program segment prefix (which DOS loads into INT 22h and jumps to at the end) and INT
// 1Bh (Ctrl+Break) last, and puts them back in the reverse order. At every end of a program DOS
// itself puts 22h, 23h and 24h back from the prefix; while the program's terminate address is
// still in, that leads to the run time's code that puts 1Bh back. So an ending that DOS makes
// on its own leaves no vector behind either. Every change is logged, for tests.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace emulated {

class ProgramVectors {
  public:
    void Take();     // the run time's handlers in
    void Restore();  // the old vectors back
    // DOS ends the program: 22h, 23h and 24h from the prefix, then the terminate address runs.
    void End();

    bool Taken(uint8_t vector) const;
    bool AnyTaken() const { return !taken_.empty(); }
    // Each change as +NN (taken) or -NN (put back), NN the vector in hexadecimal (22 for the
    // terminate address), and "end" where DOS ends the program: "+23 +24 +22 +1B -1B ... end".
    const std::string& Log() const { return log_; }

  private:
    void Note(const std::string& change);
    void Put(uint8_t vector);

    std::vector<uint8_t> taken_;  // in the order taken
    std::string log_;
};

}  // namespace emulated
