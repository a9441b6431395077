// Twiddle tables in the normal form (cos, sin) and the multiply-add form
// (cot, sin, with the ratios sin 3a / sin a in the last quarter), shared
// between plans through a registry with reference counts.
#include <cmath>
#include <cstdlib>

#include "korva_internal.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

korva_table_node &tables = korva_state.tables;

double angle(long q, long n)
{
    return static_cast<double>(q) * kTwoPi / static_cast<double>(n);
}

// The list is circular and the header is the one node without a positive count, so the walk ends
// there; registered nodes must keep refs at 1 or more.
korva_table_node *find_table(int32_t n, int32_t type)
{
    for (korva_table_node *node = tables.next; node->refs > 0; node = node->next)
        if (node->n == n && node->type == type) return node;
    return nullptr;
}

} // namespace

extern "C" {

// Indexed by table_type, so the order must match the numbers in korva_kset_list.
const korva_table_type korva_table_types[] = {
    {"Normal Table", korva_normal_table},
    {"FMA Table", korva_fma_table},
    {nullptr, nullptr},
};

void korva_normal_table(korva_plan_1d *plan)
{
    const long n = plan->n;
    korva_complex *t = plan->table;
    for (long q = 0; q < n; ++q) {
        double a = angle(q, n);
        t[q][0] = std::cos(a);
        t[q][1] = std::sin(a);
    }
}

void korva_fma_table(korva_plan_1d *plan)
{
    const long n = plan->n;
    korva_complex *t = plan->table;
    // Starts at 1 because the sine of 0 would be a zero divisor.
    for (long q = 1; q < 3 * n / 4; ++q) {
        double a = angle(q, n);
        double s = std::sin(a);
        double c = std::cos(a);
        t[q][0] = c / s;
        t[q][1] = s;
    }
    korva_complex *tq = t + 3 * n / 4;
    // 3 * k stays below 3n/4, so the entries read are already final. For n = 16, k = 1 builds
    // t[13] from t[3] and t[1].
    for (long k = 1; k < n / 4; ++k) {
        tq[k][0] = t[3 * k][0];
        tq[k][1] = t[3 * k][1] / t[k][1];
    }
    // The cotangent has no finite value at angles 0 and pi. These powers of two multiply to
    // exactly 1, so cot * sin still gives the cosines 1 and -1.
    const double big = std::ldexp(1.0, 256), tiny = std::ldexp(1.0, -256);
    t[0][0] = big;
    t[0][1] = tiny;
    t[n / 2][0] = -big;
    t[n / 2][1] = tiny;
    tq[0][0] = big;
    tq[0][1] = 1.0;
}

// A hit adds a reference that korva_table_free must later drop; a miss returns null and registers
// nothing.
korva_complex *korva_table_alloc(int32_t n, int32_t type)
{
    korva_table_node *node = find_table(n, type);
    if (node == nullptr) return nullptr;
    ++node->refs;
    return node->table;
}

// On success the registry owns the table, with one reference for the caller; on null the caller
// still owns it.
korva_table_node *korva_table_add(int32_t n, int32_t type, korva_complex *table)
{
    auto *node = static_cast<korva_table_node *>(std::malloc(sizeof(korva_table_node)));
    if (node == nullptr) return nullptr;
    node->n = n;
    node->type = type;
    node->table = table;
    node->refs = 1;
    node->prev = tables.prev;
    node->next = &tables;
    tables.prev->next = node;
    tables.prev = node;
    return node;
}

void korva_table_free(int32_t n, int32_t type)
{
    korva_table_node *node = find_table(n, type);
    // Only the last reference goes on to free the table and unlink its node.
    if (node == nullptr || --node->refs > 0) return;
    korva_free(node->table);
    node->prev->next = node->next;
    node->next->prev = node->prev;
    std::free(node);
}

} // extern "C"
