// Shared pieces of the deliberately odd test modules: an entry point that
// answers with an int scalar naming the module that answered.
#pragma once

#include <cstdio>

#include "velm/velm.h"

#define ODD_EXPORT extern "C" VELM_EXPORT

// Entry point NAME that puts the int scalar VALUE into the result slot SLOT.
#define ODD_ENTRY(name, slot, value)                                                               \
    ODD_EXPORT int name(int, module_arg *argv)                                                     \
    {                                                                                              \
        argv[slot].object = velm_object_new_int(value);                                            \
        return argv[slot].object ? 0 : -1;                                                         \
    }

#define ODD_UNARY(fn, op, kinds, format)                                                           \
    {                                                                                              \
        fn, #fn, op, VELM_PREC_ALL, kinds, format, 1, 0                                            \
    }
#define ODD_BINARY(fn, op)                                                                         \
    {                                                                                              \
        fn, #fn, op, VELM_PREC_ALL, VELM_KIND_SCALAR, nullptr, VELM_KIND_SCALAR, nullptr, 2, 0     \
    }
#define ODD_FUNCTION(fn, text)                                                                     \
    {                                                                                              \
        fn, #fn, text, 0, {}                                                                       \
    }
