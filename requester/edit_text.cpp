#include "requester/edit_text.h"

#include "display/console.h"
#include "requester/answers.h"
#include "requester/pulse.h"
#include "requester/widget_codes.h"

namespace {

enum class Accepts : uint8_t { kAnyCode, kDigitsOnly };

// Text fields show letters upper-cased; digits fields show what they store.
void Echo(uint8_t code, Accepts accepts) {
    PutChar(accepts == Accepts::kAnyCode ? UpCase(code) : code);
}

void Draw(const CountedString& value, Accepts accepts) {
    for (uint8_t i = 0; i < value.length; ++i) {
        Echo(value.chars[i], accepts);
    }
}

bool Takes(uint8_t code, Accepts accepts) {
    return accepts == Accepts::kAnyCode || (code >= '0' && code <= '9');
}

// The key loop of both fields. The tests go by the cursor, not by the length of value: a code
// that does not advance the cursor (the bell, a line feed) makes the two disagree, and later
// keys follow the cursor.
void EditField(CountedString& value, uint16_t column, uint16_t row, uint16_t endColumn,
               uint8_t fillChar, Accepts accepts) {
    SetTextColor(kActiveColour);
    MoveCursor(static_cast<uint8_t>(column), static_cast<uint8_t>(row));
    Draw(value, accepts);
    pulseLevel = {kPulseFloor, kPulseFloor, kPulseFloor};

    for (;;) {
        PulseUntilKey();
        const uint8_t key = ReadKey();
        if (key == kKeyExtended) {
            // An arrow or function key means nothing in a field: its scan code is read and
            // dropped with it, so it never turns into a stored character.
            ReadKey();
        } else if (key == kKeyBackspace) {
            if (CursorColumn() > column) {
                MoveCursor(CursorColumn() - 1, CursorRow());
                SetTextColor(kFillColour);
                PutChar(fillChar);
                SetTextColor(kActiveColour);
                if (value.length > 0) {
                    --value.length;
                }
                MoveCursor(CursorColumn() - 1, CursorRow());
            }
        } else if (key == kKeyEnter) {
            MoveCursor(static_cast<uint8_t>(column), static_cast<uint8_t>(row));
            SetTextColor(kRestingColour);
            Draw(value, accepts);
            return;
        } else if (key == kKeyEsc) {
            finishFlag = 1;
            return;
        } else if (Takes(key, accepts) && CursorColumn() < endColumn) {
            // A full string keeps its 255 characters; the key is still echoed.
            if (value.length < sizeof value.chars) {
                value.chars[value.length++] = key;
            }
            Echo(key, accepts);
        }
    }
}

}  // namespace

void EditText(CountedString& value, uint16_t column, uint16_t row, uint16_t endColumn,
              uint8_t fillChar) {
    EditField(value, column, row, endColumn, fillChar, Accepts::kAnyCode);
}

void EditDigits(CountedString& value, uint16_t column, uint16_t row, uint16_t endColumn,
                uint8_t fillChar) {
    EditField(value, column, row, endColumn, fillChar, Accepts::kDigitsOnly);
}
