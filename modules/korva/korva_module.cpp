// The module korva: its function table and init_korva.
#include "korva_module.h"

namespace {

const function_entry _function_table[] = {
    VELM_FUNCTION_ROW(fft1d, "vector fft(vector)"),
    VELM_FUNCTION_ROW(ifft1d, "vector ifft(vector)"),
    VELM_FUNCTION_ROW(fft2d, "matrix fft(matrix)"),
    VELM_FUNCTION_ROW(ifft2d, "matrix ifft(matrix)"),
    {},
};

} // namespace

extern "C" VELM_EXPORT void init_korva(void)
{
    velm_register_module("korva", nullptr, nullptr, _function_table, nullptr);
}
