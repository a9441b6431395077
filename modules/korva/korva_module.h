// The korva module's language functions (fft and ifft) and what they share.
#ifndef KORVA_MODULE_H
#define KORVA_MODULE_H

#include "korva.h"
#include "velm/velm.h"

extern "C" {
VELM_EXPORT int fft1d(int argc, module_arg *argv);
VELM_EXPORT int ifft1d(int argc, module_arg *argv);
VELM_EXPORT int fft2d(int argc, module_arg *argv);
VELM_EXPORT int ifft2d(int argc, module_arg *argv);
VELM_EXPORT void init_korva(void);
}

// The planning flags of every plan the module makes.
constexpr unsigned kKorvaModuleFlags = KORVA_VERBOSE | KORVA_PRESERVE_INPUT;

#endif
