#pragma once
// The engine's printf engine. All engine text (log lines, console output, HUD strings, file names) is formatted
// here, into a caller's buffer of known size and never past it, in a narrow (8-bit) and a wide (UTF-16) form.
// Most callers use Tevra_String::Printf / PrintfWide / VPrintf / VPrintfWide (Tevra_String.h).
//
// Directives: '%' [flags " #+-0"] [width: digits or '*'] ['.' precision: digits or '*'] [size] conversion.
//   size: any run of h, l, L (hh, h, l, ll, L), and z, j, t for size_t, intmax_t and ptrdiff_t values.
//   %%             a '%'
//   %c %s          a character / text of the output's own width; a null text prints "[NULL]"
//   %C %S          a character / text of the other width (wide in narrow output, narrow in wide output);
//                  wide characters above 255 print as '?' in narrow output
//   %d %i %o %u %x %X   an int (unsigned for o u x X), long with l, long long with ll, size_t with z ...
//   %p             a pointer, printed in full
//   %e %E %f %g %G a double (long double with L)
//   %n             stores the number of characters written so far (int*, or short*, long* ... by size)
//   anything else  the directive's own text is copied and no argument is taken
// The text conversions follow the engine's own padding rules: width pads with spaces in front; with the '-' or
// '0' flag the padding goes after the text, as '0' characters when '0' is given. Numbers come out as the
// run-time library's printf writes them (integers and most doubles are written by the engine itself, the rest
// by the library), one directive at a time.
//
// Termination: when the text fits, a terminator follows it and the result is the number of characters before
// it. When the buffer fills up: with bTerminate the last character is replaced by a terminator and the result is
// uSize - 1; without it nothing is terminated and the result is uSize. uSize counts characters, at least 1.
//
// The caller's argument list is not advanced (the engine works on a copy of it).

#include "Independent/Core/Tevra_Types.h"

#include <cstdarg>

u32 InternalPrintfToBfr(va_list xArgs, char* pxBfr, const char* pxFormat, u32 uSize, bool bTerminate);
u32 InternalPrintfToBfr(va_list xArgs, char16_t* pxBfr, const char16_t* pxFormat, u32 uSize, bool bTerminate);
