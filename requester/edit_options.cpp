#include "requester/edit_options.h"

#include "display/console.h"
#include "requester/answers.h"
#include "requester/pulse.h"
#include "requester/widget_codes.h"

namespace {

constexpr uint8_t kMarker = 250;  // the current option, while it is not ticked

void At(uint16_t column, uint16_t row) {
    MoveCursor(static_cast<uint8_t>(column), static_cast<uint8_t>(row));
}

}  // namespace

void EditOptions(uint16_t flags[], uint16_t column, uint16_t firstRow, uint16_t lastOffset,
                 uint8_t mark) {
    const uint16_t lastRow = firstRow + lastOffset;
    At(column, firstRow);
    SetTextColor(kActiveColour);
    if (flags[0] != 1) {
        PutChar(kMarker);
    }
    // The breathing goes on from the field before: the pulse is not reset here.
    uint16_t currentRow = firstRow;

    for (;;) {
        PulseUntilKey();
        uint8_t key = ReadKey();
        if (key == kKeyExtended) {
            key = ReadKey();
            if (key == kScanDown) {
                currentRow = currentRow == lastRow ? firstRow : currentRow + 1;
            } else if (key == kScanUp) {
                currentRow = currentRow == firstRow ? lastRow : currentRow - 1;
            }
        } else if (key == kKeySpace) {
            SetTextColor(kActiveColour);
            At(column, currentRow);
            uint16_t& flag = flags[currentRow - firstRow];
            if (flag != 1) {
                flag = 1;
                PutChar(mark);
            } else {
                flag = 0;
                PutChar(' ');
            }
        } else if (key == kKeyEnter) {
            // The resting look: every cell blank, then the ticked ones marked in steady colour.
            for (uint16_t row = firstRow; row <= lastRow; ++row) {
                At(column, row);
                PutChar(' ');
            }
            SetTextColor(kTickedColour);
            for (uint16_t i = 0; i <= lastOffset; ++i) {
                if (flags[i] == 1) {
                    At(column, firstRow + i);
                    PutChar(mark);
                }
            }
            return;
        }

        // Repaint after every other key: unticked cells blank, the marker on the current
        // option unless it is ticked. Ticked cells keep their mark and its colour.
        for (uint16_t row = firstRow; row <= lastRow; ++row) {
            At(column, row);
            if (flags[row - firstRow] != 1) {
                PutChar(' ');
            }
        }
        At(column, currentRow);
        SetTextColor(kActiveColour);
        if (flags[currentRow - firstRow] != 1) {
            PutChar(kMarker);
        }
        if (key == kKeyEsc) {
            finishFlag = 1;
            return;
        }
    }
}
