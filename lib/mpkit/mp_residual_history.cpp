/*
 * Owns the single global history; freeing before creating lets init be called repeatedly, and the
 * null pointer makes a second free harmless.
 */
#include "mp_residual_history.h"

mp_vector *mp_residual_history = nullptr;

int mp_init_residual_history(int n)
{
    mp_free_residual_history();
    mp_residual_history = mp_vector_new(n);
    return mp_residual_history != nullptr ? 0 : -1;
}

int mp_free_residual_history(void)
{
    mp_vector_free(mp_residual_history);
    mp_residual_history = nullptr;
    return 0;
}
