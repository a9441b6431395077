#include "stored_formats.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

void StoredMatrix::attach()
{
    auto data = [](auto &v) { return v.empty() ? nullptr : v.data(); };
    record.values = data(values);
    record.ptr = data(ptr);
    record.colptr = data(colptr);
    record.index = data(index);
    record.jd_ptr = data(jd_ptr);
    record.bindx = data(bindx);
    record.bptr = data(bptr);
}

namespace {

std::vector<int> row_counts(const DenseMatrix &A)
{
    std::vector<int> counts(A.n, 0);
    for (int i = 0; i < A.n; ++i)
        for (int j = 0; j < A.n; ++j) counts[i] += A.at(i, j) != 0.0;
    return counts;
}

void store_dns(const DenseMatrix &A, StoredMatrix &out)
{
    out.values = A.entries;
}

void store_crs(const DenseMatrix &A, StoredMatrix &out)
{
    out.ptr.push_back(0);
    for (int i = 0; i < A.n; ++i) {
        for (int j = 0; j < A.n; ++j)
            if (A.at(i, j) != 0.0) {
                out.values.push_back(A.at(i, j));
                out.index.push_back(j);
            }
        out.ptr.push_back(static_cast<int>(out.values.size()));
    }
}

void store_ccs(const DenseMatrix &A, StoredMatrix &out)
{
    out.colptr.push_back(0);
    for (int j = 0; j < A.n; ++j) {
        for (int i = 0; i < A.n; ++i)
            if (A.at(i, j) != 0.0) {
                out.values.push_back(A.at(i, j));
                out.index.push_back(i);
            }
        out.colptr.push_back(static_cast<int>(out.values.size()));
    }
}

// values[0..n-1] the diagonal, values[n] unused, off-diagonals from n+1;
// index[0..n] the row pointers into the off-diagonal part.
void store_msr(const DenseMatrix &A, StoredMatrix &out)
{
    const int n = A.n;
    out.values.assign(n + 1, 0.0);
    out.index.assign(n + 1, 0);
    for (int i = 0; i < n; ++i) out.values[i] = A.at(i, i);
    out.index[0] = n + 1;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j)
            if (j != i && A.at(i, j) != 0.0) {
                out.values.push_back(A.at(i, j));
                out.index.push_back(j);
            }
        out.index[i + 1] = static_cast<int>(out.values.size());
    }
}

void store_dia(const DenseMatrix &A, StoredMatrix &out)
{
    const int n = A.n;
    for (int offset = -(n - 1); offset <= n - 1; ++offset) {
        bool used = false;
        for (int i = std::max(0, -offset); i < std::min(n, n - offset); ++i)
            used = used || A.at(i, i + offset) != 0.0;
        if (!used) continue;
        out.index.push_back(offset);
        // Unused slots get a value that would show if a product read them.
        std::vector<double> slots(n, 1e300);
        for (int i = std::max(0, -offset); i < std::min(n, n - offset); ++i)
            slots[i] = A.at(i, i + offset);
        out.values.insert(out.values.end(), slots.begin(), slots.end());
    }
    out.record.diagonals = static_cast<int>(out.index.size());
}

void store_ell(const DenseMatrix &A, StoredMatrix &out)
{
    const int n = A.n;
    const std::vector<int> counts = row_counts(A);
    const int width = counts.empty() ? 0 : *std::max_element(counts.begin(), counts.end());
    out.values.assign(static_cast<size_t>(width) * n, 0.0);
    out.index.assign(static_cast<size_t>(width) * n, n - 1); // padding: any valid column
    for (int i = 0; i < n; ++i) {
        int slot = 0;
        for (int j = 0; j < n; ++j)
            if (A.at(i, j) != 0.0) {
                out.values[static_cast<size_t>(slot) * n + i] = A.at(i, j);
                out.index[static_cast<size_t>(slot) * n + i] = j;
                ++slot;
            }
    }
    out.record.width = width;
}

// Rows ordered by decreasing length; jagged diagonal d holds the d-th entry
// of every row that has more than d entries.
void store_jds(const DenseMatrix &A, StoredMatrix &out)
{
    const int n = A.n;
    const std::vector<int> counts = row_counts(A);
    out.ptr.resize(n);
    std::iota(out.ptr.begin(), out.ptr.end(), 0);
    std::stable_sort(out.ptr.begin(), out.ptr.end(),
                     [&](int a, int b) { return counts[a] > counts[b]; });
    const int width = n == 0 ? 0 : counts[out.ptr[0]];
    std::vector<std::vector<int>> columns(n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (A.at(i, j) != 0.0) columns[i].push_back(j);
    out.jd_ptr.push_back(0);
    for (int d = 0; d < width; ++d) {
        for (int row : out.ptr) {
            if (static_cast<int>(columns[row].size()) <= d) break;
            out.values.push_back(A.at(row, columns[row][d]));
            out.index.push_back(columns[row][d]);
        }
        out.jd_ptr.push_back(static_cast<int>(out.values.size()));
    }
    out.record.width = width;
}

void store_vbr(const DenseMatrix &A, const BlockPartition &blocks, StoredMatrix &out)
{
    const int block_rows = static_cast<int>(blocks.row_blocks.size()) - 1;
    const int block_cols = static_cast<int>(blocks.col_blocks.size()) - 1;
    if (blocks.row_blocks.back() != A.n || blocks.col_blocks.back() != A.n)
        throw std::invalid_argument("block partition does not cover the matrix");
    out.ptr = blocks.row_blocks;
    out.colptr = blocks.col_blocks;
    out.bptr.push_back(0);
    for (int r = 0; r < block_rows; ++r) {
        for (int c = 0; c < block_cols; ++c) {
            std::vector<double> block; // column by column
            bool used = false;
            for (int j = blocks.col_blocks[c]; j < blocks.col_blocks[c + 1]; ++j)
                for (int i = blocks.row_blocks[r]; i < blocks.row_blocks[r + 1]; ++i) {
                    block.push_back(A.at(i, j));
                    used = used || A.at(i, j) != 0.0;
                }
            if (!used) continue;
            out.bindx.push_back(c);
            out.values.insert(out.values.end(), block.begin(), block.end());
        }
        out.bptr.push_back(static_cast<int>(out.bindx.size()));
    }
    out.record.block_rows = block_rows;
}

} // namespace

void store(const DenseMatrix &A, int format, const BlockPartition &blocks, StoredMatrix &out)
{
    out.record.format = format;
    out.record.n = A.n;
    switch (format) {
    case OVI_DNS: store_dns(A, out); break;
    case OVI_CRS: store_crs(A, out); break;
    case OVI_CCS: store_ccs(A, out); break;
    case OVI_MSR: store_msr(A, out); break;
    case OVI_DIA: store_dia(A, out); break;
    case OVI_ELL: store_ell(A, out); break;
    case OVI_JDS: store_jds(A, out); break;
    case OVI_VBR: store_vbr(A, blocks, out); break;
    default: throw std::invalid_argument("unknown format");
    }
    out.record.nnz = static_cast<int>(out.values.size());
    out.attach();
}

std::string format_name(int format)
{
    switch (format) {
    case OVI_DNS: return "DNS";
    case OVI_CRS: return "CRS";
    case OVI_CCS: return "CCS";
    case OVI_MSR: return "MSR";
    case OVI_DIA: return "DIA";
    case OVI_ELL: return "ELL";
    case OVI_JDS: return "JDS";
    case OVI_VBR: return "VBR";
    default: return "format" + std::to_string(format);
    }
}
