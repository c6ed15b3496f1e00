// The benchmark's program: a full screen of text with fourteen cells in colour 4 and no cursor;
// it waits for keys, "d" changes DAC entry 4 and "q" ends.
#include "machine/machine.h"

void ProgramEntry() {
    const char* text = "A full screen of text that does not change while the palette does. ";
    int length = 0;
    while (text[length]) ++length;
    for (int cell = 0; cell < 2000; ++cell) {
        machine::TextPoke(uint16_t(cell * 2), uint8_t(text[cell % length]));
        machine::TextPoke(uint16_t(cell * 2 + 1), uint8_t(cell / 80 % 2 ? 0x17 : 0x0F));
    }
    const char* word = "DAC entry four";  // fourteen cells
    for (int i = 0; word[i]; ++i) {
        machine::TextPoke(uint16_t((12 * 80 + 33 + i) * 2), uint8_t(word[i]));
        machine::TextPoke(uint16_t((12 * 80 + 33 + i) * 2 + 1), 0x04);
    }
    machine::SetCursorShape(0x20, 0x00);
    for (;;) {
        uint8_t key = uint8_t(machine::ReadKey());
        if (key == 'q') machine::Exit(0);
        if (key == 'd') {
            machine::Out(0x3C8, 4);
            machine::Out(0x3C9, 63);
            machine::Out(0x3C9, 40);
            machine::Out(0x3C9, 0);
        }
    }
}
