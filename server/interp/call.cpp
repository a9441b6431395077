// Function and procedure calls: the argument slots hold the variables' own
// objects, or copies made here (a modifier applied, a range turned into a
// column vector) that are released after the call.
#include "interp/call.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "core/malloc_ptr.h"
#include "core/names.h"
#include "core/var.h"

namespace velm {

namespace {

using impl_ptr = malloc_ptr<module_impl>;

// The slots of one call and the objects made for them.
struct call_slots {
    std::vector<module_arg> slots;
    std::vector<velm_object *> made;

    explicit call_slots(size_t n) : slots(n, module_arg{nullptr, nullptr}), made(n, nullptr) {}
    ~call_slots()
    {
        for (velm_object *o : made) velm_object_free(o);
    }

    // Puts the argument's object into slot i as the module must see it:
    // the modifier applied, a range as a column vector; false on failure.
    bool prepare(size_t i, velm_object *object, modifier *mod)
    {
        velm_object *copy = nullptr;
        if (mod)
            copy = modifier_apply_all(object, mod);
        else if (object && object->kind == VELM_KIND_RANGE)
            copy = velm_object_new_column_vector_from_range(object);
        else {
            slots[i].object = object;
            return true;
        }
        if (!copy) return false;
        made[i] = copy;
        slots[i].object = copy;
        return true;
    }
};

const char *mode_name(int mode)
{
    switch (mode) {
    case VELM_MODE_IN: return "in";
    case VELM_MODE_OUT: return "out";
    case VELM_MODE_INOUT: return "inout";
    default: return "unknown";
    }
}

bool argument_fits(int position, int mode, const value *arg)
{
    const bool bound = var_get(arg->name) != nullptr;
    const char *suffix = ordinal_suffix_teens(position);
    if ((mode == VELM_MODE_IN || mode == VELM_MODE_INOUT) && !bound) {
        error("%d%s %s argument: %s", position, suffix, mode_name(mode), "undefined variable");
        return false;
    }
    if ((mode == VELM_MODE_OUT || mode == VELM_MODE_INOUT) && arg->mod) {
        error("%d%s %s argument: %s", position, suffix, mode_name(mode),
              "cannot specify modifier(s)");
        return false;
    }
    return true;
}

// Binds the object an out slot holds to the argument's name. A slot the
// module left holding the variable's own object keeps that binding as it
// is (releasing it first would bind a freed object); an object made for
// the call passes to the variable.
void bind_out(int position, const value *arg, call_slots &call, size_t i)
{
    velm_object *object = call.slots[i].object;
    if (!object) {
        error("%d%s %s argument: %s", position, ordinal_suffix_teens(position), "out",
              "NULL (illegal module function)");
        return;
    }
    if (object == var_get(arg->name)) return;
    if (object == call.made[i]) call.made[i] = nullptr;
    var_free(arg->name);
    var_add(arg->name, object);
}

} // namespace

velm_object *do_func_call(const char *name, int count, value **args)
{
    std::vector<int> kinds(size_t(count > 0 ? count : 1), 0);
    for (int k = 0; k < count; ++k) {
        const velm_object *object = var_get(args[k]->name);
        if (!object) {
            error("%s: %d%s argument: %s", name, k + 1, ordinal_suffix_first_three(k + 1),
                  "undefined variable");
            return nullptr;
        }
        kinds[size_t(k)] = object->kind == VELM_KIND_RANGE ? VELM_KIND_COLUMN_VECTOR : object->kind;
    }
    impl_ptr impl(velm_find_function_impl(name, count, kinds.data()));
    if (!impl) {
        error("FATAL: no module function for %s found", name);
        return nullptr;
    }
    call_slots call(size_t(count) + 1);
    for (int k = 0; k < count; ++k)
        if (!call.prepare(size_t(k), var_get(args[k]->name), args[k]->mod)) return nullptr;
    if (impl->fn(count, call.slots.data()) < 0 || !call.slots[size_t(count)].object) {
        error("FATAL: function %s failed", name);
        return nullptr;
    }
    return call.slots[size_t(count)].object;
}

int do_proc_call(const char *name, int count, value **args)
{
    const signature *sig = velm_find_procedure(name);
    if (!sig) {
        error("procedure not found: %s", name);
        return -1;
    }
    if (count != sig->param_count) {
        error("illegal number of arguments: %s", name);
        return -1;
    }
    impl_ptr impl(velm_find_procedure_impl(name));
    if (!impl) {
        error("FATAL: no module function for %s found", name);
        return -1;
    }
    std::vector<int> modes(size_t(count > 0 ? count : 1), 0);
    for (int k = 0; k < count; ++k) {
        modes[size_t(k)] = sig->params[k].mode;
        if (!argument_fits(k + 1, modes[size_t(k)], args[k])) return -1;
    }
    call_slots call(size_t(count > 0 ? count : 1));
    for (int k = 0; k < count; ++k)
        if (!call.prepare(size_t(k), var_get(args[k]->name), args[k]->mod)) return -1;

    const int status = impl->fn(count, call.slots.data());
    if (status < 0) {
        error("FATAL: procedure %s failed", name);
        return -1;
    }
    if (status == 0)
        for (int k = 0; k < count; ++k)
            if (modes[size_t(k)] == VELM_MODE_OUT) bind_out(k + 1, args[k], call, size_t(k));
    return 0;
}

} // namespace velm
