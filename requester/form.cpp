#include "requester/form.h"

#include <stdint.h>

#include "requester/answers.h"
#include "requester/edit_options.h"
#include "requester/edit_text.h"
#include "requester/pulse.h"

namespace {

enum class Widget : uint8_t { kText, kDigits, kOptions, kThirdItem };

// One visit of a lap: the widget, its field, and where the field stands on the form screen.
// For an option list, row is the first option's row and end the index of the last option.
struct Step {
    Widget widget;
    CountedString* value;
    uint16_t* flags;
    uint8_t column;
    uint8_t row;
    uint8_t end;
    uint8_t fill;
};

constexpr uint8_t kFieldFill = 241;  // the empty look of a field cell
constexpr uint8_t kThirdItemFill = '.';
constexpr uint8_t kTickMark = 1;

const Step kLap[] = {
    {Widget::kText, &answers.handle, nullptr, 11, 14, 34, kFieldFill},
    {Widget::kText, &answers.boardName, nullptr, 14, 15, 34, kFieldFill},
    {Widget::kDigits, &answers.boardNumber, nullptr, 16, 16, 34, kFieldFill},
    {Widget::kDigits, &answers.voiceNumber, nullptr, 16, 17, 34, kFieldFill},
    {Widget::kText, &answers.realName, nullptr, 13, 18, 34, kFieldFill},
    {Widget::kOptions, nullptr, answers.kinds, 10, 20, 2, kTickMark},
    {Widget::kOptions, nullptr, answers.extras, 31, 20, 2, kTickMark},
    // Visited only while the third extra item is ticked, as the list before has just left it.
    {Widget::kThirdItem, &answers.thirdItemName, nullptr, 18, 22, 29, kThirdItemFill},
    {Widget::kText, &answers.artist, nullptr, 11, 24, 32, kFieldFill},
    {Widget::kText, &answers.info[0], nullptr, 37, 16, 77, kFieldFill},
    {Widget::kText, &answers.info[1], nullptr, 37, 17, 77, kFieldFill},
    {Widget::kText, &answers.info[2], nullptr, 37, 18, 77, kFieldFill},
    {Widget::kText, &answers.info[3], nullptr, 37, 19, 77, kFieldFill},
    {Widget::kText, &answers.info[4], nullptr, 37, 20, 77, kFieldFill},
    {Widget::kText, &answers.info[5], nullptr, 37, 21, 77, kFieldFill},
    {Widget::kText, &answers.info[6], nullptr, 37, 22, 77, kFieldFill},
    {Widget::kText, &answers.info[7], nullptr, 37, 23, 77, kFieldFill},
};

void Visit(const Step& step) {
    switch (step.widget) {
    case Widget::kText: EditText(*step.value, step.column, step.row, step.end, step.fill); break;
    case Widget::kDigits:
        EditDigits(*step.value, step.column, step.row, step.end, step.fill);
        break;
    case Widget::kOptions:
        EditOptions(step.flags, step.column, step.row, step.end, step.fill);
        break;
    case Widget::kThirdItem:
        if (answers.extras[2] == 1) {
            EditText(*step.value, step.column, step.row, step.end, step.fill);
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
