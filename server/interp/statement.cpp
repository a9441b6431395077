// Statements: assignment (plain and compound, whole and subscripted),
// procedure calls, prefer and rename.
#include <cstring>

#include "core/names.h"
#include "core/var.h"
#include "interp/assign.h"
#include "interp/binary_op.h"
#include "interp/call.h"
#include "interp/evaluate.h"
#include "interp/interp.h"
#include "interp/modifier.h"
#include "interp/value.h"

namespace velm {

namespace {

// Runs one parsed statement: execute_statement casts it to the type that its kind names and calls
// the matching function. Assignment takes the longest path: the target's subscript is evaluated
// and checked, the right-hand side is evaluated, a compound operator combines it with the target's
// current value, the shapes are compared for a subscripted target, and do_assign stores the
// result. The two guards own the index lists and values on that path, so an early return releases
// them. Procedure calls, prefer and rename mostly hand their work to helpers.
struct lists_guard {
    clist *lists[3] = {};
    int count = 0;
    ~lists_guard()
    {
        // All three slots are freed without looking at count, so unused dimensions reach
        // clist_free as null.
        for (int d = 0; d < 3; ++d) clist_free(lists[d]);
    }
};

struct value_guard {
    value *v = nullptr;
    ~value_guard() { value_free(v); }
    void reset(value *next)
    {
        // The old value is freed before the new one is taken, so next must not be the value
        // already held.
        value_free(v);
        v = next;
    }
};

// Evaluates the target's subscript into lists checked against its extents.
bool target_lists(const assign_statement *s, lists_guard &lists)
{
    const velm_object *target = var_get(s->target);
    if (!target) {
        error("undefined variable: %s", s->target);
        return false;
    }
    const int n = s->sub->count;
    // The order matters: there are only three slots, so the number of index expressions has to be
    // accepted before evaluate_subscript writes one list for each.
    if (!subscript_fits(target, n) || evaluate_subscript(s->sub, lists.lists) < 0) return false;
    lists.count = n;
    for (int d = 0; d < n; ++d)
        if (!list_within(lists.lists[d], subscript_extent(target, d), d)) return false;
    return true;
}

// Replaces the value by a temporary holding its modified object.
bool snapshot(value_guard &v)
{
    // The old value stays in the guard until its replacement exists, so a failure here leaves it
    // to be released as usual.
    velm_object *object = value_take_object(v.v);
    if (!object) return false;
    value *copy = bind_temporary(object);
    if (!copy) return false;
    v.reset(copy);
    return true;
}

// The binary operator of a compound assignment.
int32_t compound_operator(int32_t assign_op)
{
    // The default stands for ASSIGN_MOD; execute_assign has already limited the operator to the
    // range from ASSIGN_ADD to ASSIGN_MOD.
    switch (assign_op) {
    case ASSIGN_ADD: return VELM_OP_ADD;
    case ASSIGN_SUB: return VELM_OP_SUB;
    case ASSIGN_MUL: return VELM_OP_MUL;
    case ASSIGN_ELEM_MUL: return VELM_OP_ELEM_MUL;
    case ASSIGN_DIV: return VELM_OP_DIV;
    case ASSIGN_ELEM_DIV: return VELM_OP_ELEM_DIV;
    default: return VELM_OP_MOD;
    }
}

// target op= value: the result replaces the right-hand value.
bool combine(const assign_statement *s, const lists_guard &lists, value_guard &rhs)
{
    value_guard target;
    // For x[0:1] += y, this value names x, receives copies of the index lists and is turned into a
    // snapshot of the selected part. The sum then takes the place of y, and x is written only
    // later by do_assign.
    target.v = value_new(s->target, 0);
    if (!target.v) return false;
    if (lists.count > 0) {
        modifier *mod = modifier_new();
        if (!mod) return false;
        target.v->mod = mod;
        for (int d = 0; d < lists.count; ++d) {
            // The lists are duplicated because the originals are still needed by shapes_agree and
            // do_assign.
            if (!(mod->lists[d] = clist_duplicate(lists.lists[d]))) return false;
            mod->count = d + 1;
        }
        if (!snapshot(target)) return false;
    }
    // A pending modifier on the right-hand side is applied first, so the operator gets a finished
    // object.
    if (rhs.v->mod && !snapshot(rhs)) return false;
    velm_object *result = do_binary_op(compound_operator(s->op), target.v, rhs.v);
    if (!result) return false;
    value *bound_result = bind_temporary(result);
    if (!bound_result) return false;
    target.reset(nullptr); // the target's part is released before the old right-hand value
    rhs.reset(bound_result);
    return true;
}

// The extents of the selected part of the target.
std::array<int64_t, 3> target_shape(const velm_object *target, const lists_guard &lists)
{
    auto len = [&](int d) -> int64_t { return clist_length(lists.lists[d]); };
    // Vectors are given two dimensions and a 0 in third place, so orientation counts: 4 positions
    // give {4, 1, 0} for a column and {1, 4, 0} for a row.
    switch (target->kind) {
    case VELM_KIND_RANGE:
    case VELM_KIND_COLUMN_VECTOR: return {len(0), 1, 0};
    case VELM_KIND_ROW_VECTOR: return {1, len(0), 0};
    case VELM_KIND_MATRIX: return {len(0), len(1), 0};
    case VELM_KIND_CUBIC_ARRAY: return {len(0), len(1), len(2)};
    default: trap("interp", __LINE__); return {0, 0, 0};
    }
}

// Compares the selected part of the target with the right-hand side, its pending modifier taken
// into account, before anything is stored. It stops at the first differing dimension, so a
// mismatch gives one message. Assignments to a whole variable skip this check.
bool shapes_agree(const assign_statement *s, const lists_guard &lists, const value *rhs)
{
    const velm_object *source = var_get(rhs->name);
    if (!source) {
        error("undefined variable: %s", rhs->name);
        return false;
    }
    const auto want = target_shape(var_get(s->target), lists);
    const auto have = value_shape(source, rhs->mod);
    for (int d = 0; d < 3; ++d)
        if (want[size_t(d)] != have[size_t(d)]) {
            error("%s dimension: %s", dimension_name(d), "subscript size mismatch");
            return false;
        }
    return true;
}

int execute_assign(const assign_statement *s)
{
    lists_guard lists;
    // A bad subscript or an undefined target fails here, before the right-hand side is evaluated.
    if (s->sub && !target_lists(s, lists)) return -1;
    value_guard rhs;
    rhs.v = evaluate_expression(s->value);
    if (!rhs.v) return -1;
    if (s->op == ASSIGN_PLAIN) {
        // x[...] = x[...]: the store reads a snapshot of the source.
        if (lists.count > 0 && strcmp(rhs.v->name, s->target) == 0 && !snapshot(rhs)) return -1;
    } else if (s->op >= ASSIGN_ADD && s->op <= ASSIGN_MOD) {
        if (!combine(s, lists, rhs)) return -1;
    } else {
        trap("interp", __LINE__);
        return -1;
    }
    if (lists.count > 0 && !shapes_agree(s, lists, rhs.v)) return -1;
    return do_assign(s->target, lists.lists, lists.count, rhs.v);
}

int execute_proc_call(const proc_call_statement *s)
{
    value **args = evaluate_expression_list(s->args, s->count);
    if (!args) return -1;
    // The status is kept because the arguments are released after the call, whether it succeeded
    // or not.
    const int status = do_proc_call(s->name, s->count, args);
    value_list_free(args, s->count);
    return status;
}

int execute_prefer(const prefer_statement *s)
{
    if (velm_prefer_module(s->module) < 0) {
        error("module not found: %s", s->module);
        return -1;
    }
    return 0;
}

int execute_rename(const rename_statement *s)
{
    // The lookup comes first, so an undefined old name returns before the object under the new
    // name is given up.
    velm_object *object = var_get_free(s->old_name);
    if (!object) {
        error("undefined variable: %s", s->old_name);
        return -1;
    }
    var_free(s->new_name);
    var_add(s->new_name, object);
    return 0;
}

} // namespace

} // namespace velm

extern "C" int execute_statement(statement *s)
{
    using namespace velm;
    switch (s->kind) {
    case STMT_ASSIGN: return execute_assign(reinterpret_cast<const assign_statement *>(s));
    case STMT_PROC_CALL: return execute_proc_call(reinterpret_cast<const proc_call_statement *>(s));
    case STMT_PREFER: return execute_prefer(reinterpret_cast<const prefer_statement *>(s));
    case STMT_RENAME: return execute_rename(reinterpret_cast<const rename_statement *>(s));
    default: trap("interp", __LINE__); return 0;
    }
}
