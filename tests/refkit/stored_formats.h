// Test helper: one small dense matrix laid out in each of the kit's storage
// formats, with the arrays owned by the helper and an ovi_matrix over them.
#pragma once

#include <string>
#include <vector>

#include "ovi_kit.h"

// A square matrix, row by row: a(i, j) = entries[i*n + j].
struct DenseMatrix {
    int n = 0;
    std::vector<double> entries;
    double at(int i, int j) const { return entries[static_cast<size_t>(i) * n + j]; }
};

// The arrays of one storage format.  Not copyable: the record points into
// the vectors.
class StoredMatrix {
public:
    StoredMatrix() = default;
    StoredMatrix(const StoredMatrix &) = delete;
    StoredMatrix &operator=(const StoredMatrix &) = delete;

    ovi_matrix record{};
    std::vector<double> values;
    std::vector<int> ptr, colptr, index, jd_ptr, bindx, bptr;

    // Points the record at the vectors (after they are filled).
    void attach();
};

// The VBR partition: block row r covers rows row_blocks[r]..row_blocks[r+1]-1,
// block column c covers columns col_blocks[c]..col_blocks[c+1]-1.
struct BlockPartition {
    std::vector<int> row_blocks, col_blocks;
};

// Builds `format` (an OVI_* code) from the dense matrix; the VBR layout uses
// `blocks`.  Zero entries are not stored except where a format must (DNS,
// the MSR diagonal, ELL padding, entries inside a stored VBR block).
void store(const DenseMatrix &A, int format, const BlockPartition &blocks, StoredMatrix &out);

std::string format_name(int format);
