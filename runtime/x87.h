// The interface of the 80-bit arithmetic unit, kelvo::x87: one function per
// instruction that the arithmetic uses, each returning its value with the
// status word (flags I, Z, O, U, P, and the condition codes of a comparison)
// that the instruction alone left. Deciding what a flag means is
// arithmetic.cpp's job.
//
// Two implementations stand behind it, chosen at configure time
// (KELVO_ARITHMETIC) by putting exactly one of two directories on the include
// path: runtime/x87_hardware (the processor's instructions, inline) and
// runtime/x87_soft (a software unit giving the same values and flags on any
// processor). Each also names itself in unit_name and says in
// status_is_sticky whether plain compiled code leaves flags in the unit.
#pragma once

#include "runtime/extended.h"
#include "runtime/x87_vocabulary.h"
#include "x87_unit.h"
