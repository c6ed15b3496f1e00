// The video BIOS calls of INT 10h that the programs make themselves.
#pragma once

#include <stdint.h>

void SetVideoMode(uint8_t mode);
void SetCursorShape(uint8_t start, uint8_t end);
void LoadUserFont(const uint8_t* table);  // AX=1100h, BH=10h, BL=00h, CX=0100h, DX=0000h
void LoadRomFont8x16();                   // AX=1104h, BL=00h
