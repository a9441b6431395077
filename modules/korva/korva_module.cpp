// The module korva: its function table and init_korva.
#include "korva_module.h"

namespace {

const function_entry _function_table[] = {
    {fft1d, "fft1d", "vector fft(vector)", 0, {}},
    {ifft1d, "ifft1d", "vector ifft(vector)", 0, {}},
    {fft2d, "fft2d", "matrix fft(matrix)", 0, {}},
    {ifft2d, "ifft2d", "matrix ifft(matrix)", 0, {}},
    {},
};

} // namespace

extern "C" VELM_EXPORT void init_korva(void)
{
    velm_register_module("korva", nullptr, nullptr, _function_table, nullptr);
}
