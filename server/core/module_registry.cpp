// The module registry: modules in search order with the server's copies of
// their operator, function and procedure tables, and the finders.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/names.h"
#include "core/registry.h"
#include "velm/diag.h"
#include "velm/velm.h"

extern "C" int parse_signature(const char *text, signature *sig);

namespace velm {
extern char module_path[272];
}

namespace {

struct unary_row {
    char symbol[64];
    int32_t op, precision_mask, kind_mask, format_id, placement, reserved;
};

struct binary_row {
    char symbol[64];
    int32_t op, precision_mask, left_kind_mask, left_format_id, right_kind_mask, right_format_id,
        placement, reserved;
};

struct function_row {
    char symbol[64];
    int32_t reserved;
    signature sig;
};

} // namespace

struct module_entry {
    std::string name;
    std::string path;
    bool loaded = false;
    void *handle = nullptr;
    std::vector<unary_row> unary;
    std::vector<binary_row> binary;
    std::vector<function_row> functions;
    std::vector<function_row> procedures;

    ~module_entry()
    {
        for (auto *rows : {&functions, &procedures})
            for (function_row &r : *rows) free(r.sig.params);
    }
};

namespace {

// Search order: front first.
std::vector<module_entry *> &module_stack()
{
    static std::vector<module_entry *> stack;
    return stack;
}

void copy_name(char *dst, const char *src, size_t size)
{
    if (!src) src = "";
    size_t n = strnlen(src, size - 1);
    memcpy(dst, src, n);
    dst[n] = '\0';
}

// A row's format counts only where its kind mask is exactly "matrix"; a name
// that is not registered (yet) gives -1, which matches every format. Format
// names hold at most 63 characters, so a longer one names no format.
int32_t resolve_format(int32_t kind_mask, const char *name)
{
    if (kind_mask != VELM_KIND_MATRIX || !name || strnlen(name, 64) > 63) return -1;
    return velm_find_format_id(name);
}

void copy_unary_rows(module_entry &m, const unary_op_entry *rows)
{
    for (; rows && rows->fn; ++rows) {
        unary_row r{};
        copy_name(r.symbol, rows->symbol, sizeof r.symbol);
        r.op = rows->op;
        r.precision_mask = rows->precision_mask;
        r.kind_mask = rows->kind_mask;
        r.format_id = resolve_format(rows->kind_mask, rows->format);
        r.placement = rows->placement;
        r.reserved = rows->reserved;
        m.unary.push_back(r);
    }
}

void copy_binary_rows(module_entry &m, const binary_op_entry *rows)
{
    for (; rows && rows->fn; ++rows) {
        binary_row r{};
        copy_name(r.symbol, rows->symbol, sizeof r.symbol);
        r.op = rows->op;
        r.precision_mask = rows->precision_mask;
        r.left_kind_mask = rows->left_kind_mask;
        r.left_format_id = resolve_format(rows->left_kind_mask, rows->left_format);
        r.right_kind_mask = rows->right_kind_mask;
        r.right_format_id = resolve_format(rows->right_kind_mask, rows->right_format);
        r.placement = rows->placement;
        r.reserved = rows->reserved;
        m.binary.push_back(r);
    }
}

void copy_function_rows(module_entry &m, const function_entry *rows, bool procedures)
{
    for (; rows && rows->fn; ++rows) {
        char text[1024];
        copy_name(text, rows->signature_text, sizeof text);
        function_row r{};
        bool ok = parse_signature(text, &r.sig) == 0 &&
                  (procedures ? r.sig.result_kind == 0 : r.sig.result_kind != 0);
        if (!ok) {
            // Not the shared error line: that would cut a long signature text.
            fprintf(stderr, "Error: illegal signature in %s: %s\n", m.name.c_str(), text);
            free(r.sig.params);
            continue;
        }
        for (int k = 0; k < r.sig.param_count; ++k) {
            signature_param &p = r.sig.params[k];
            p.format_id = resolve_format(p.kind_mask, p.format_name);
        }
        r.sig.result_format_id = resolve_format(r.sig.result_kind, r.sig.result_format_name);
        copy_name(r.symbol, rows->symbol, sizeof r.symbol);
        r.reserved = rows->reserved;
        (procedures ? m.procedures : m.functions).push_back(r);
    }
}

bool format_matches(int32_t row_format, int format_id)
{
    return row_format < 0 || row_format == format_id;
}

// Opens the module's library on first use and looks the symbol up; null
// after the message.
void *lookup(module_entry &m, const char *symbol)
{
    if (!m.loaded) {
        void *handle = velm_dlopen(m.path.c_str());
        if (!handle) {
            // Not print_raw: a module path may pass its 1024 bytes.
            fprintf(stderr, "cannot load module: %s\n", m.path.c_str());
            return nullptr;
        }
        m.handle = handle;
        m.loaded = true;
    }
    void *fn = velm_dlsym(m.handle, symbol);
    if (!fn) velm::print_raw("cannot find symbol: %s\n", symbol);
    return fn;
}

module_impl *bind(module_entry &m, const char *symbol, int32_t placement, int32_t reserved)
{
    void *fn = lookup(m, symbol);
    if (!fn) return nullptr;
    auto *impl = static_cast<module_impl *>(calloc(1, sizeof(module_impl)));
    if (!impl) return nullptr;
    impl->fn = reinterpret_cast<module_fn>(fn);
    impl->placement = placement;
    impl->reserved = reserved;
    copy_name(impl->module_name, m.name.c_str(), sizeof impl->module_name);
    copy_name(impl->symbol, symbol, sizeof impl->symbol);
    return impl;
}

// A misspelt symbol in a table row would otherwise load silently and fail
// only when a statement first reaches the row. Only a library that is
// already loaded is examined: opening it here must not load anything.
void report_unexported_symbols(const module_entry &m)
{
    void *handle = dlopen(m.path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (!handle) return;
    auto check = [&](const char *symbol) {
        if (!dlsym(handle, symbol))
            velm::error("%s: table row symbol not exported: %s", m.name.c_str(), symbol);
    };
    for (const unary_row &r : m.unary) check(r.symbol);
    for (const binary_row &r : m.binary) check(r.symbol);
    for (const auto *rows : {&m.functions, &m.procedures})
        for (const function_row &r : *rows) check(r.symbol);
    dlclose(handle);
}

} // namespace

extern "C" {

void init_module_stack(void)
{
    free_module_stack();
}

void free_module_stack(void)
{
    for (module_entry *m : module_stack()) delete m;
    module_stack().clear();
}

module_entry *get_module(const char *name)
{
    for (module_entry *m : module_stack())
        if (m->name == name) return m;
    return nullptr;
}

void *get_module_function(const char *name, const char *symbol)
{
    module_entry *m = get_module(name);
    return m ? lookup(*m, symbol) : nullptr;
}

VELM_EXPORT void velm_register_module(const char *name, const unary_op_entry *unary,
                                      const binary_op_entry *binary,
                                      const function_entry *functions,
                                      const function_entry *procedures)
{
    printf("velm_register_module(\"%s\")\n", name);
    std::string path = std::string(velm::module_path) + "/" + name + ".so";
    if (path.size() > 271) {
        velm::error("module path too long: %s", path.c_str());
        return;
    }
    auto *m = new module_entry;
    m->name = name;
    m->path = path;
    copy_unary_rows(*m, unary);
    copy_binary_rows(*m, binary);
    copy_function_rows(*m, functions, false);
    copy_function_rows(*m, procedures, true);
    report_unexported_symbols(*m);
    module_stack().push_back(m);
}

VELM_EXPORT int velm_prefer_module(const char *name)
{
    auto &stack = module_stack();
    for (size_t k = 0; k < stack.size(); ++k) {
        if (stack[k]->name != name) continue;
        module_entry *m = stack[k];
        stack.erase(stack.begin() + (long)k);
        stack.insert(stack.begin(), m);
        printf("velm_prefer_module(\"%s\")\n", name);
        printf("module search order:\n");
        for (module_entry *e : stack) printf("  %s\n", e->name.c_str());
        return 0;
    }
    return -1;
}

VELM_EXPORT module_impl *velm_find_unary_op_impl(int op, int precision, int kind, int format_id)
{
    printf("velm_find_unary_op_impl()\n");
    for (module_entry *m : module_stack())
        for (const unary_row &r : m->unary)
            if (r.op == op && (precision & r.precision_mask) && (kind & r.kind_mask) &&
                format_matches(r.format_id, format_id))
                return bind(*m, r.symbol, r.placement, r.reserved);
    return nullptr;
}

VELM_EXPORT module_impl *velm_find_binary_op_impl(int op, int precision, int left_kind,
                                                  int left_format_id, int right_kind,
                                                  int right_format_id)
{
    printf("velm_find_binary_op_impl()\n");
    for (module_entry *m : module_stack())
        for (const binary_row &r : m->binary)
            if (r.op == op && (precision & r.precision_mask) && (left_kind & r.left_kind_mask) &&
                (right_kind & r.right_kind_mask) &&
                format_matches(r.left_format_id, left_format_id) &&
                format_matches(r.right_format_id, right_format_id))
                return bind(*m, r.symbol, r.placement, r.reserved);
    return nullptr;
}

VELM_EXPORT module_impl *velm_find_function_impl(const char *name, int argc, const int *kinds)
{
    printf("velm_find_function_impl(\"%s\")\n", name);
    enum { not_found, bad_count, bad_argument } why = not_found;
    int bad_position = 0;
    for (module_entry *m : module_stack())
        for (const function_row &r : m->functions) {
            if (strcmp(r.sig.name, name) != 0) continue;
            if (r.sig.param_count != argc) {
                why = bad_count;
                continue;
            }
            int unfit = 0;
            for (int k = 0; k < argc && !unfit; ++k)
                if (!(kinds[k] & r.sig.params[k].kind_mask)) unfit = k + 1;
            if (unfit) {
                why = bad_argument;
                bad_position = unfit;
                continue;
            }
            return bind(*m, r.symbol, 0, r.reserved);
        }
    switch (why) {
    case bad_count: velm::error("%s: illegal number of arguments", name); break;
    case bad_argument:
        velm::error("%s: %d%s argument: %s", name, bad_position, velm::ordinal_suffix(bad_position),
                    "unexpected data type");
        break;
    default: velm::error("%s: function not found", name); break;
    }
    return nullptr;
}

VELM_EXPORT const signature *velm_find_procedure(const char *name)
{
    for (module_entry *m : module_stack())
        for (const function_row &r : m->procedures)
            if (strcmp(r.sig.name, name) == 0) return &r.sig;
    return nullptr;
}

VELM_EXPORT module_impl *velm_find_procedure_impl(const char *name)
{
    printf("velm_find_procedure_impl(\"%s\")\n", name);
    for (module_entry *m : module_stack())
        for (const function_row &r : m->procedures)
            if (strcmp(r.sig.name, name) == 0) return bind(*m, r.symbol, 0, r.reserved);
    return nullptr;
}

} // extern "C"
