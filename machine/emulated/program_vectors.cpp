/*
 * Keeps a list of the taken vectors and logs each change to it. The list holds the order of
 * taking, so that Restore can undo it from the back.
 */
#include "machine/emulated/program_vectors.h"

#include <algorithm>

namespace emulated {

namespace {

const uint8_t kTakeOrder[] = {0x23, 0x24, 0x22, 0x1B};
const uint8_t kDosPutsBack[] = {0x22, 0x23, 0x24};

std::string Hex(uint8_t vector) {
    const char* digits = "0123456789ABCDEF";
    return {digits[vector >> 4], digits[vector & 15]};
}

}  // namespace

void ProgramVectors::Note(const std::string& change) {
    if (!log_.empty()) log_ += ' ';
    log_ += change;
}

// A vector that is not in the list changes and logs nothing, so End after Restore adds just "end".
void ProgramVectors::Put(uint8_t vector) {
    auto at = std::find(taken_.begin(), taken_.end(), vector);
    if (at == taken_.end()) return;
    taken_.erase(at);
    Note("-" + Hex(vector));
}

void ProgramVectors::Take() {
    for (uint8_t vector : kTakeOrder) {
        if (Taken(vector)) continue;
        taken_.push_back(vector);
        Note("+" + Hex(vector));
    }
}

void ProgramVectors::Restore() {
    while (!taken_.empty()) Put(taken_.back());
}

void ProgramVectors::End() {
    Note("end");
    // Asked before the loop, since putting 22h back would make the answer false and leave 1Bh
    // taken.
    bool terminateAddressOurs = Taken(0x22);
    for (uint8_t vector : kDosPutsBack) Put(vector);
    if (terminateAddressOurs) Put(0x1B);
}

bool ProgramVectors::Taken(uint8_t vector) const {
    return std::find(taken_.begin(), taken_.end(), vector) != taken_.end();
}

}  // namespace emulated
