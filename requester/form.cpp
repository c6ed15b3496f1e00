#include "requester/form.h"

#include <stdint.h>

#include "requester/answers.h"
#include "requester/edit_options.h"
#include "requester/edit_text.h"
#include "requester/pulse.h"

namespace {

enum class Widget : uint8_t { text, digits, options, thirdItem };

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

constexpr uint8_t fieldFill = 241;  // the empty look of a field cell
constexpr uint8_t thirdItemFill = '.';
constexpr uint8_t tickMark = 1;

const Step lap[] = {
    {Widget::text, &answers.handle, nullptr, 11, 14, 34, fieldFill},
    {Widget::text, &answers.boardName, nullptr, 14, 15, 34, fieldFill},
    {Widget::digits, &answers.boardNumber, nullptr, 16, 16, 34, fieldFill},
    {Widget::digits, &answers.voiceNumber, nullptr, 16, 17, 34, fieldFill},
    {Widget::text, &answers.realName, nullptr, 13, 18, 34, fieldFill},
    {Widget::options, nullptr, answers.kinds, 10, 20, 2, tickMark},
    {Widget::options, nullptr, answers.extras, 31, 20, 2, tickMark},
    // Visited only while the third extra item is ticked, as the list before has just left it.
    {Widget::thirdItem, &answers.thirdItemName, nullptr, 18, 22, 29, thirdItemFill},
    {Widget::text, &answers.artist, nullptr, 11, 24, 32, fieldFill},
    {Widget::text, &answers.info[0], nullptr, 37, 16, 77, fieldFill},
    {Widget::text, &answers.info[1], nullptr, 37, 17, 77, fieldFill},
    {Widget::text, &answers.info[2], nullptr, 37, 18, 77, fieldFill},
    {Widget::text, &answers.info[3], nullptr, 37, 19, 77, fieldFill},
    {Widget::text, &answers.info[4], nullptr, 37, 20, 77, fieldFill},
    {Widget::text, &answers.info[5], nullptr, 37, 21, 77, fieldFill},
    {Widget::text, &answers.info[6], nullptr, 37, 22, 77, fieldFill},
    {Widget::text, &answers.info[7], nullptr, 37, 23, 77, fieldFill},
};

void Visit(const Step& step) {
    switch (step.widget) {
    case Widget::text: EditText(*step.value, step.column, step.row, step.end, step.fill); break;
    case Widget::digits: EditDigits(*step.value, step.column, step.row, step.end, step.fill); break;
    case Widget::options:
        EditOptions(step.flags, step.column, step.row, step.end, step.fill);
        break;
    case Widget::thirdItem:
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
        for (const Step& step : lap) {
            Visit(step);
            if (finishFlag == 1) {
                return;
            }
        }
    }
}
