#pragma once
// 80-bit extended values of decimals (see EncodeExtended in Numbers.h).

// The extended value nearest to the shortest decimal that reads back as
// value (0.8 as CD CC CC CC CC CC CC CC FE 3F, not the double's 00 D0 CC ...):
// what a program holding the value as 80 bits writes for a typed 0.8. Values
// whose shortest decimal has more than 38 places after the point, or is 2^64
// or more, are written as EncodeExtended does.
void EncodeExtendedDecimal(double value, unsigned char out[10]);
