// A row plan widened to a block of rows. With the rows of a block stored
// interleaved (element c of row b at c * block + b), the passes of a length-n
// plan run with m multiplied by the block size transform all the rows at
// once: the pass formula then reads and writes runs of `block` adjacent
// values, and the twiddle of group j is the entry j m block of a table of
// n * block points, the same angle as entry j m of the row's own table.
// Wide runs vectorise well and cost one kernel call per pass for the block.
#include <cstdlib>

#include "korva_internal.h"

namespace {

int log2_of(int32_t power_of_two)
{
    int k = 0;
    while ((int32_t{1} << k) < power_of_two) ++k;
    return k;
}

// The widened passes read only the entries at multiples of the block: entry
// q block of the n * block point table has the angle of entry q of the row's
// own table, computed alike, so those are copied and the others left unset.
// Such a table serves plans of one width only, and it is no table of a plan
// of that length: row plans register theirs under keys of their own, one per
// width, and a vector of that length planned later builds and announces its
// table as the first.
constexpr int32_t kRowTableKey = 0x100;

bool share_or_build_table(korva_plan_1d *plan, const korva_plan_1d *rows, int32_t block)
{
    plan->table_type = rows->table_type + kRowTableKey * (1 + log2_of(block));
    plan->table = korva_table_alloc(plan->n, plan->table_type);
    if (plan->table != nullptr) return true;
    plan->table = static_cast<korva_complex *>(korva_malloc(sizeof(korva_complex) * plan->n));
    if (plan->table == nullptr) return false;
    for (long q = 0; q < rows->n; ++q) {
        plan->table[q * block][0] = rows->table[q][0];
        plan->table[q * block][1] = rows->table[q][1];
    }
    if (korva_table_add(plan->n, plan->table_type, plan->table) == nullptr) {
        korva_free(plan->table);
        return false;
    }
    return true;
}

} // namespace

extern "C" korva_plan_1d *korva_plan_row_block(const korva_plan_1d *rows, int32_t block)
{
    if (rows->log2n < 2) return nullptr;
    auto *plan = static_cast<korva_plan_1d *>(std::calloc(1, sizeof(korva_plan_1d)));
    if (plan == nullptr) return nullptr;
    plan->pass = static_cast<korva_pass *>(std::calloc(rows->npass, sizeof(korva_pass)));
    if (plan->pass == nullptr) {
        std::free(plan);
        return nullptr;
    }
    plan->executor = korva_execute_inplace_dft_1d;
    plan->n = rows->n * block;
    plan->log2n = rows->log2n + log2_of(block);
    plan->npass = rows->npass;
    plan->flags = rows->flags | KORVA_INPLACE;
    plan->sign = rows->sign;
    plan->map = rows->map;
    plan->kset = rows->kset;
    if (!share_or_build_table(plan, rows, block)) {
        std::free(plan->pass);
        std::free(plan);
        return nullptr;
    }
    for (int i = 0; i < rows->npass; ++i) plan->pass[i].radix = rows->pass[i].radix;
    const korva_kset &set = korva_kset_list[plan->kset];
    if (plan->sign == -1)
        korva_use_kset(plan, set.r4_forward, set.r8_forward);
    else
        korva_use_kset(plan, set.r4_backward, set.r8_backward);
    return plan;
}
