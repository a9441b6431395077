// Executors: the 1-D runs that chain the passes between the result array and
// a scratch array, the 2-D planner and its executors, plan destruction and
// the engine's wall clock.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "korva_internal.h"
#include "velm/diag.h"

namespace {

void run_pass(const korva_plan_1d *plan, int i, korva_complex *src, korva_complex *dst)
{
    const korva_pass &p = plan->pass[i];
    p.kernel(src, dst, plan->table, p.m, p.l);
}

// Passes 1 .. npass-1, the first of them reading the array pass 0 wrote; the
// arrays alternate so that the last pass writes the other one of the pair.
void run_alternating(const korva_plan_1d *plan, korva_complex *first_dst, korva_complex *other)
{
    korva_complex *src = first_dst, *dst = other;
    for (int i = 1; i < plan->npass; ++i) {
        run_pass(plan, i, src, dst);
        korva_complex *t = src;
        src = dst;
        dst = t;
    }
}

// A plan that has to run in place keeps a work buffer; plans made for
// separate arrays get one the first time they are asked to.
korva_complex *work_buffer(korva_plan_1d *plan)
{
    if (plan->work == nullptr) plan->work = korva_work_alloc(plan->n);
    return plan->work;
}

void add_into(korva_complex &a, korva_complex &b)
{
    double re = a[0], im = a[1];
    a[0] = re + b[0];
    a[1] = im + b[1];
    b[0] = re - b[0];
    b[1] = im - b[1];
}

// Rows go through the work buffer a block at a time, interleaved: each
// column contributes one run of adjacent elements, so gather and scatter move
// whole cache lines, and the widened row plan transforms the block at once.
constexpr long kRowBlock = 8;

long row_block(long nx)
{
    return nx < kRowBlock ? nx : kRowBlock;
}

long row_block(const korva_plan *plan)
{
    return row_block(plan->nx);
}

// A matrix without padding is itself an interleaved block of all its rows:
// up to this size the widened row plan runs on it directly, with a scratch
// array and a twiddle table of the matrix's size, and nothing is copied.
// Its passes stream through the matrix in long unit-stride runs, which beats
// gathering and scattering blocks of rows as long as the matrix and its
// scratch stay within the outer caches.
constexpr long kWholeRows = 1L << 20; // elements

bool rows_without_copies(long nx, long ny, long ld)
{
    return ld == nx && nx * ny <= kWholeRows;
}

// Up to this size the columns, too, go pass by pass through all of the
// matrix at once, in the row plan's scratch array.
constexpr long kWholeColumns = 1 << 11; // elements

// Columns go pass by pass in blocks: every column of a block through one
// kernel before the next pass, a scratch array holding the block between
// passes. Short columns then cost a share of a kernel call each pass instead
// of a full in-place run each. The passes alternate as in an in-place run,
// the first one in place when their count is odd.
void columns_pass_by_pass(const korva_plan_1d *x, korva_complex *block, korva_complex *scratch,
                          long columns)
{
    korva_complex *src = block, *dst = x->npass % 2 == 1 ? block : scratch;
    for (int i = 0; i < x->npass; ++i) {
        const korva_pass &p = x->pass[i];
        korva_kernel_batch(p.kernel, src, dst, x->table, p.m, p.l, static_cast<int32_t>(columns),
                           x->n);
        src = dst;
        dst = dst == block ? scratch : block;
    }
}

// Columns to a block when the matrix is too large to go whole: at most
// eight (a work buffer has room for a block of rows of the longer dimension)
// and no more than keep the block and its scratch in the first-level cache.
// A single column runs best on its own.
constexpr long kColumnBlock = 8;
static_assert(kColumnBlock <= kRowBlock, "a work buffer holds a block of rows");
constexpr long kColumnBlockElements = 1024;

long column_block(long nx)
{
    const long fit = kColumnBlockElements / nx;
    return fit < kColumnBlock ? fit : kColumnBlock;
}

void columns_in_place(korva_plan *plan, korva_complex *data)
{
    korva_plan_1d *x = plan->plan_x;
    const long nx = plan->nx, ny = plan->ny;
    if (x->log2n >= 2 && plan->ld == nx) {
        // A small matrix goes whole through the row plan's whole-matrix scratch.
        const bool whole = plan->plan_rows != nullptr && rows_without_copies(nx, ny, nx) &&
                           nx * ny <= kWholeColumns;
        const long block = whole ? ny : column_block(nx);
        if (block >= 2) {
            korva_complex *scratch =
                korva_place_scratch(whole ? plan->plan_rows->work : plan->work[0], data, data);
            for (long c = 0; c < ny; c += block)
                columns_pass_by_pass(x, data + c * nx, scratch, ny - c < block ? ny - c : block);
            return;
        }
    }
    korva_complex *scratch = korva_place_scratch(plan->work[0], data, data);
    for (long c = 0; c < ny; ++c) korva_execute_inplace_dft_1d(x, data + c * plan->ld, scratch);
}

void transform_row_block(korva_plan *plan, korva_complex *block, long rows)
{
    if (plan->plan_rows != nullptr) {
        korva_complex *scratch = korva_place_scratch(plan->work[1], block, block);
        korva_execute_inplace_dft_1d(plan->plan_rows, block, scratch);
    } else if (plan->ny == 2) {
        for (long b = 0; b < rows; ++b) add_into(block[b], block[rows + b]);
    }
}

// One run of a column; a full block is a fixed-size copy the compiler inlines.
void copy_run(korva_complex *to, const korva_complex *from, long rows)
{
    if (rows == kRowBlock)
        std::memcpy(to, from, sizeof(korva_complex) * kRowBlock);
    else
        std::memcpy(to, from, sizeof(korva_complex) * rows);
}

void rows_through_work(korva_plan *plan, const korva_complex *from, korva_complex *to)
{
    if (plan->plan_rows != nullptr && rows_without_copies(plan->nx, plan->ny, plan->ld)) {
        korva_execute_dft_1d(plan->plan_rows, const_cast<korva_complex *>(from), to);
        return;
    }
    const long rows = row_block(plan), ld = plan->ld;
    korva_complex *block = korva_place_scratch(plan->work[0], from, to);
    for (long r = 0; r < plan->nx; r += rows) {
        for (long c = 0; c < plan->ny; ++c) copy_run(block + c * rows, from + r + c * ld, rows);
        transform_row_block(plan, block, rows);
        for (long c = 0; c < plan->ny; ++c) copy_run(to + r + c * ld, block + c * rows, rows);
    }
}

void overwriting_2d(korva_plan *plan, korva_complex *in, korva_complex *out)
{
    columns_in_place(plan, in);
    rows_through_work(plan, in, out);
}

korva_plan_1d *plan_dimension(int32_t n, korva_complex **work, int sign, uint32_t flags)
{
    korva_plan *outer = korva_plan_dft_1d(n, work[0], work[1], sign, flags);
    if (outer == nullptr) return nullptr;
    korva_plan_1d *plan = outer->plan_x;
    std::free(outer);
    return plan;
}

void release_2d(korva_plan *plan)
{
    if (plan->work != nullptr) {
        korva_free(plan->work[0]);
        korva_free(plan->work[1]);
        std::free(plan->work);
    }
    std::free(plan);
}

// The row plan for blocks of rows, or for the whole matrix with its scratch.
bool widen_rows(korva_plan *plan)
{
    const bool whole = rows_without_copies(plan->nx, plan->ny, plan->ld);
    plan->plan_rows = korva_plan_row_block(
        plan->plan_y, static_cast<int32_t>(whole ? plan->nx : row_block(plan)));
    if (plan->plan_rows == nullptr) return false;
    if (whole) {
        korva_plan_1d *rows = plan->plan_rows;
        rows->flags |= KORVA_PRESERVE_INPUT;
        rows->work = korva_work_alloc(rows->n);
        return rows->work != nullptr;
    }
    return true;
}

void destroy_dimensions(korva_plan *plan)
{
    korva_destroy_plan_1d(plan->plan_x);
    if (plan->ny != plan->nx) korva_destroy_plan_1d(plan->plan_y);
    korva_destroy_plan_1d(plan->plan_rows);
}

struct Trial {
    korva_executor executor;
    const char *label;
};

const Trial kTrials[] = {
    {korva_execute_dft_2d_bb, "Block-Block"},
    {korva_execute_dft_2d_bc, "Block-Cyclic"},
    {korva_execute_dft_2d_cb, "Cyclic-Block"},
    {korva_execute_dft_2d_cc, "Cyclic-Cyclic"},
};

} // namespace

extern "C" {

double korva_get_wtime(void)
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void korva_execute_dft(korva_plan *plan, korva_complex *in, korva_complex *out)
{
    if (plan->executor != nullptr)
        plan->executor(plan, in, out);
    else if (plan->ny != 0)
        korva_execute_dft_2d_bb(plan, in, out); // no timed trial won: any 2-D executor is right
    else
        plan->plan_x->executor(plan->plan_x, in, out);
}

void korva_execute_dft_1d(korva_plan_1d *plan, korva_complex *in, korva_complex *out)
{
    if (in == out) {
        korva_execute_inplace_dft_1d(plan, in, in);
        return;
    }
    switch (plan->log2n) {
    case 0: std::memcpy(out[0], in[0], sizeof(korva_complex)); return;
    case 1:
        std::memcpy(out, in, 2 * sizeof(korva_complex));
        add_into(out[0], out[1]);
        return;
    default: break;
    }
    korva_complex *scratch = in;
    if ((plan->flags & KORVA_PRESERVE_INPUT) || scratch == nullptr) {
        korva_complex *work = work_buffer(plan);
        scratch = work == nullptr ? nullptr : korva_place_scratch(work, in, out);
    }
    if (scratch == nullptr) {
        velm::report_from("korva", "out of memory (work buffer)");
        return;
    }
    if (plan->npass % 2 == 1) {
        run_pass(plan, 0, in, out);
        run_alternating(plan, out, scratch);
    } else {
        run_pass(plan, 0, in, scratch);
        run_alternating(plan, scratch, out);
    }
}

void korva_execute_inplace_dft_1d(korva_plan_1d *plan, korva_complex *data, korva_complex *scratch)
{
    if (plan->log2n == 0) return;
    if (plan->log2n == 1) {
        add_into(data[0], data[1]);
        return;
    }
    if (scratch == data) {
        korva_complex *work = work_buffer(plan);
        scratch = work == nullptr ? nullptr : korva_place_scratch(work, data, data);
    }
    if (scratch == nullptr) {
        velm::report_from("korva", "out of memory (work buffer)");
        return;
    }
    if (plan->npass % 2 == 1) {
        run_pass(plan, 0, data, data);
        run_alternating(plan, data, scratch);
    } else {
        run_pass(plan, 0, data, scratch);
        run_alternating(plan, scratch, data);
    }
}

void korva_copyin(korva_complex *buffer, const korva_complex *source, int32_t ld, int32_t count)
{
    for (long i = 0; i < count; ++i) {
        buffer[i][0] = source[i * ld][0];
        buffer[i][1] = source[i * ld][1];
    }
}

void korva_copyout(korva_complex *destination, const korva_complex *buffer, int32_t ld,
                   int32_t count)
{
    for (long i = 0; i < count; ++i) {
        destination[i * ld][0] = buffer[i][0];
        destination[i * ld][1] = buffer[i][1];
    }
}

void korva_execute_dft_2d_bb(korva_plan *plan, korva_complex *in, korva_complex *out)
{
    overwriting_2d(plan, in, out);
}

void korva_execute_dft_2d_bc(korva_plan *plan, korva_complex *in, korva_complex *out)
{
    overwriting_2d(plan, in, out);
}

void korva_execute_dft_2d_cb(korva_plan *plan, korva_complex *in, korva_complex *out)
{
    overwriting_2d(plan, in, out);
}

void korva_execute_dft_2d_cc(korva_plan *plan, korva_complex *in, korva_complex *out)
{
    overwriting_2d(plan, in, out);
}

void korva_execute_dft_2d_preserve(korva_plan *plan, korva_complex *in, korva_complex *out)
{
    rows_through_work(plan, in, out);
    columns_in_place(plan, out);
}

korva_plan *korva_plan_dft_2d(int32_t nx, int32_t ny, int32_t ld, korva_complex *in,
                              korva_complex *out, int sign, uint32_t flags)
{
    auto *plan = static_cast<korva_plan *>(std::calloc(1, sizeof(korva_plan)));
    if (plan == nullptr) return nullptr;
    plan->nx = nx;
    plan->ny = ny;
    plan->ld = ld;
    plan->in = in;
    plan->out = (flags & KORVA_INPLACE) ? in : out;
    plan->nz = 0;
    const uint32_t sub_flags = (flags & 0x12006e) | KORVA_INPLACE;

    // A size the 1-D planner refuses still gets a buffer of one element here.
    long longest = nx > ny ? nx : ny;
    if (longest < 1) longest = 1;
    // Each buffer holds a block of rows.
    const long block = nx > 0 ? row_block(nx) : 1;
    const long sizes[2] = {longest * block, longest * block};
    plan->work = static_cast<korva_complex **>(std::calloc(2, sizeof(korva_complex *)));
    if (plan->work == nullptr) {
        release_2d(plan);
        return nullptr;
    }
    for (int b = 0; b < 2; ++b) {
        plan->work[b] = korva_work_alloc(static_cast<int32_t>(sizes[b]));
        if (plan->work[b] == nullptr) {
            release_2d(plan);
            return nullptr;
        }
        std::memset(plan->work[b], 0, sizeof(korva_complex) * sizes[b]);
    }

    plan->plan_x = plan_dimension(nx, plan->work, sign, sub_flags);
    if (plan->plan_x == nullptr) {
        release_2d(plan);
        return nullptr;
    }
    if (ny == nx) {
        plan->plan_y = plan->plan_x;
    } else {
        plan->plan_y = plan_dimension(ny, plan->work, sign, sub_flags);
        if (plan->plan_y == nullptr) {
            korva_destroy_plan_1d(plan->plan_x);
            release_2d(plan);
            return nullptr;
        }
    }
    plan->plan_z = nullptr;
    if (plan->plan_y->log2n >= 2 && !widen_rows(plan)) {
        destroy_dimensions(plan);
        release_2d(plan);
        return nullptr;
    }

    if (flags & KORVA_PRESERVE_INPUT) {
        plan->executor = korva_execute_dft_2d_preserve;
        return plan;
    }
    double best = 1e9;
    for (const Trial &trial : kTrials) {
        double start = korva_get_wtime();
        trial.executor(plan, plan->in, plan->out);
        double t = korva_get_wtime() - start;
        if (korva_state.verbose) std::printf("%s : %lf.\n", trial.label, t);
        if (t < best) {
            best = t;
            plan->executor = trial.executor;
        }
    }
    return plan;
}

void korva_destroy_plan_1d(korva_plan_1d *plan)
{
    if (plan == nullptr) return;
    if (plan->work != nullptr) korva_free(plan->work);
    if (plan->log2n >= 2) korva_table_free(plan->n, plan->table_type);
    std::free(plan->pass);
    std::free(plan);
}

void korva_destroy_plan(korva_plan *plan)
{
    if (plan == nullptr) return;
    if (plan->ny == 0) {
        korva_destroy_plan_1d(plan->plan_x);
        std::free(plan);
        return;
    }
    destroy_dimensions(plan);
    release_2d(plan);
}

} // extern "C"
