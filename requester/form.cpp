#include "requester/form.h"

#include <stddef.h>
#include <stdint.h>

#include "requester/answers.h"
#include "requester/edit_options.h"
#include "requester/edit_text.h"
#include "requester/pulse.h"

namespace {

enum class Widget : uint8_t { kText, kDigits, kOptions, kThirdItem };

// One visit of a lap: the widget, its field (as its place in the answers record), and where
// the field stands on the form screen. For an option list, row is the first option's row and
// end the index of the last option. Eight bytes a visit.
struct Step {
    uint16_t field;
    Widget widget;
    uint8_t column;
    uint8_t row;
    uint8_t end;
    uint8_t fill;
};

constexpr uint8_t kFieldFill = 241;  // the empty look of a field cell
constexpr uint8_t kThirdItemFill = '.';
constexpr uint8_t kTickMark = 1;

#define FIELD(name) uint16_t(offsetof(Answers, name))

const Step kLap[] = {
    {FIELD(handle), Widget::kText, 11, 14, 34, kFieldFill},
    {FIELD(boardName), Widget::kText, 14, 15, 34, kFieldFill},
    {FIELD(boardNumber), Widget::kDigits, 16, 16, 34, kFieldFill},
    {FIELD(voiceNumber), Widget::kDigits, 16, 17, 34, kFieldFill},
    {FIELD(realName), Widget::kText, 13, 18, 34, kFieldFill},
    {FIELD(kinds), Widget::kOptions, 10, 20, 2, kTickMark},
    {FIELD(extras), Widget::kOptions, 31, 20, 2, kTickMark},
    // Visited only while the third extra item is ticked, as the list before has just left it.
    {FIELD(thirdItemName), Widget::kThirdItem, 18, 22, 29, kThirdItemFill},
    {FIELD(artist), Widget::kText, 11, 24, 32, kFieldFill},
    {FIELD(info[0]), Widget::kText, 37, 16, 77, kFieldFill},
    {FIELD(info[1]), Widget::kText, 37, 17, 77, kFieldFill},
    {FIELD(info[2]), Widget::kText, 37, 18, 77, kFieldFill},
    {FIELD(info[3]), Widget::kText, 37, 19, 77, kFieldFill},
    {FIELD(info[4]), Widget::kText, 37, 20, 77, kFieldFill},
    {FIELD(info[5]), Widget::kText, 37, 21, 77, kFieldFill},
    {FIELD(info[6]), Widget::kText, 37, 22, 77, kFieldFill},
    {FIELD(info[7]), Widget::kText, 37, 23, 77, kFieldFill},
};

#undef FIELD

template <typename T>
T& Field(const Step& step) {
    return *reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(&answers) + step.field);
}

void Visit(const Step& step) {
    switch (step.widget) {
    case Widget::kText:
        EditText(Field<CountedString>(step), step.column, step.row, step.end, step.fill);
        break;
    case Widget::kDigits:
        EditDigits(Field<CountedString>(step), step.column, step.row, step.end, step.fill);
        break;
    case Widget::kOptions:
        EditOptions(&Field<uint16_t>(step), step.column, step.row, step.end, step.fill);
        break;
    case Widget::kThirdItem:
        if (answers.extras[2] == 1) {
            EditText(Field<CountedString>(step), step.column, step.row, step.end, step.fill);
        }
        break;
    }
}

}  // namespace

void RunForm() {
    pulseRising = 1;
    for (CountedString& line : answers.info) {
        line.length = 0;
    }
    for (;;) {
        for (const Step& step : kLap) {
            Visit(step);
            if (finishFlag == 1) {
                return;
            }
        }
    }
}
