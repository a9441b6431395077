#include "wire_values.h"

#include <algorithm>
#include <cstring>

namespace robust {

// Items in the byte order the client announced.
std::string ValueMaker::ordered(std::string bytes, size_t item_size) const
{
    if (!settings_.big_endian) return bytes;
    for (size_t k = 0; k + item_size <= bytes.size(); k += item_size)
        std::reverse(bytes.begin() + (long)k, bytes.begin() + (long)(k + item_size));
    return bytes;
}

std::string ValueMaker::header(int kind, int precision, int format_id)
{
    int32_t h[8] = {kind, precision, format_id, 0, 0, 0, 0, 0};
    if (pick(10) == 0) h[3 + pick(5)] = (int32_t)rng_(); // reserved words are ignored
    return ordered(std::string(reinterpret_cast<const char *>(h), sizeof h), 4);
}

std::string ValueMaker::size_field(int64_t value)
{
    if (settings_.size_width == 8) {
        // The high word is ignored by the server; send some now and then.
        uint64_t v = (uint32_t)value;
        if (pick(8) == 0) v |= (uint64_t)(1 + pick(1000)) << 32;
        return ordered(std::string(reinterpret_cast<const char *>(&v), 8), 8);
    }
    const int32_t v = (int32_t)value;
    return ordered(std::string(reinterpret_cast<const char *>(&v), 4), 4);
}

// Small values that every precision holds exactly, zeros among them (so
// that integer division by zero comes up).
std::string ValueMaker::elements(int precision, int64_t count)
{
    std::string out;
    for (int64_t k = 0; k < count; ++k) {
        const int n = pick(7) - 2;
        const auto put = [&out](auto x) { out.append((const char *)&x, sizeof x); };
        switch (precision) {
        case VELM_PREC_FLOAT: put((float)n); break;
        case VELM_PREC_DOUBLE: put((double)n); break;
        case VELM_PREC_COMPLEX:
            put((float)n);
            put((float)pick(3));
            break;
        case VELM_PREC_DOUBLE_COMPLEX:
            put((double)n);
            put((double)pick(3));
            break;
        case VELM_PREC_INT: put((int32_t)n); break;
        case VELM_PREC_LONG: put((int64_t)n); break;
        default: break;
        }
    }
    const size_t item =
        precision == VELM_PREC_FLOAT || precision == VELM_PREC_COMPLEX || precision == VELM_PREC_INT
            ? 4
            : 8;
    return ordered(out, item);
}

std::string ValueMaker::int_items(const std::vector<int32_t> &items)
{
    return ordered(std::string(reinterpret_cast<const char *>(items.data()), items.size() * 4), 4);
}

PutPieces ValueMaker::valid(int kind, int precision, bool crs_format)
{
    PutPieces p;
    p.what =
        std::string("put kind ") + std::to_string(kind) + " precision " + std::to_string(precision);
    if (kind == VELM_KIND_MATRIX && crs_format) return crs(precision, 1 + pick(5), 1 + pick(5));
    const int format_id = kind == VELM_KIND_MATRIX ? settings_.dense_id : 0;
    p.pieces.push_back(header(kind, precision, format_id));
    int64_t count = 1;
    std::vector<int32_t> dims;
    if (kind == VELM_KIND_COLUMN_VECTOR || kind == VELM_KIND_ROW_VECTOR) dims = {pick(6)};
    if (kind == VELM_KIND_MATRIX) dims = {pick(5), pick(5)};
    if (kind == VELM_KIND_CUBIC_ARRAY) dims = {pick(3), pick(3), pick(3)};
    for (int32_t d : dims) {
        p.pieces.push_back(size_field(d));
        count *= d;
    }
    p.pieces.push_back(elements(precision, count));
    if (kind == VELM_KIND_MATRIX && format_id < 0) p.outcome = expect::refused;
    return p;
}

PutPieces ValueMaker::random_valid()
{
    const int kind = kinds[pick(5)];
    return valid(kind, precisions[pick(6)], kind == VELM_KIND_MATRIX && pick(2) == 0);
}

// rows x cols with a random pattern, rows in random column order (the
// format sorts them), repeated columns allowed.
PutPieces ValueMaker::crs(int precision, int32_t rows, int32_t cols)
{
    PutPieces p;
    p.what = std::string("put crs ") + std::to_string(rows) + "x" + std::to_string(cols) +
             " precision " + std::to_string(precision);
    std::vector<int32_t> row_ptr{0}, col_idx;
    for (int32_t i = 0; i < rows; ++i) {
        for (int k = pick(4); k > 0 && cols > 0; --k) col_idx.push_back(pick(cols));
        row_ptr.push_back((int32_t)col_idx.size());
    }
    const int o = settings_.origin;
    for (int32_t &r : row_ptr) r += o;
    for (int32_t &c : col_idx) c += o;
    p.pieces.push_back(header(16, precision, settings_.crs_id));
    p.pieces.push_back(size_field(rows));
    p.pieces.push_back(size_field(cols));
    p.pieces.push_back(size_field((int64_t)col_idx.size()));
    p.pieces.push_back(int_items(row_ptr));
    p.pieces.push_back(int_items(col_idx));
    p.pieces.push_back(elements(precision, (int64_t)col_idx.size()));
    if (settings_.crs_id < 0) p.outcome = expect::refused;
    return p;
}

// Piece positions in a compressed-row put: header, rows, cols, nnz,
// row pointers, column indices, values.
enum { crs_header, crs_rows, crs_cols, crs_nnz, crs_row_ptr, crs_col_idx, crs_values };

PutPieces ValueMaker::damaged_crs()
{
    const int32_t rows = 1 + pick(4), cols = 1 + pick(4);
    PutPieces p = crs(precisions[pick(6)], rows, cols);
    if (settings_.crs_id < 0) return p;
    std::vector<int32_t> row_ptr((size_t)rows + 1), col_idx;
    memcpy(row_ptr.data(), ordered(p.pieces[crs_row_ptr], 4).data(), row_ptr.size() * 4);
    col_idx.resize(p.pieces[crs_col_idx].size() / 4);
    if (!col_idx.empty())
        memcpy(col_idx.data(), ordered(p.pieces[crs_col_idx], 4).data(), col_idx.size() * 4);
    const int32_t nnz = (int32_t)col_idx.size(), o = settings_.origin;
    p.outcome = expect::refused;
    switch (pick(9)) {
    case 0:
        row_ptr[0] = o + 1 + pick(3);
        p.what += ": first row pointer not the origin";
        break;
    case 1:
        row_ptr[rows] = o + nnz + 1 + pick(3);
        p.what += ": last row pointer past nnz";
        break;
    case 2:
        if (nnz == 0) return damaged_crs();
        row_ptr[rows] = o + nnz - 1;
        p.what += ": last row pointer short of nnz";
        break;
    case 3:
        if (rows < 2 || nnz == 0) return damaged_crs();
        row_ptr[1] = o + nnz;
        row_ptr[2] = o;
        p.what += ": row pointers decreasing";
        break;
    case 4:
        row_ptr[pick(rows + 1)] = -1000000000;
        p.what += ": row pointer far below";
        break;
    case 5:
        row_ptr[pick(rows + 1)] = 2147483647;
        p.what += ": row pointer at INT_MAX";
        break;
    case 6:
        if (nnz == 0) return damaged_crs();
        col_idx[pick(nnz)] = o + cols + pick(3);
        p.what += ": column past the matrix";
        break;
    case 7:
        if (nnz == 0) return damaged_crs();
        col_idx[pick(nnz)] = o - 1 - pick(1000);
        p.what += ": negative column";
        break;
    default:
        // An entry count that does not match the pieces that follow; the
        // server reads what the count says, so only the refusal of a
        // negative or impossible count is predictable.
        p.pieces[crs_nnz] = size_field(pick(2) ? -1 - pick(5) : 2147483647);
        p.what += ": impossible entry count";
        return p;
    }
    p.pieces[crs_row_ptr] = int_items(row_ptr);
    p.pieces[crs_col_idx] = int_items(col_idx);
    return p;
}

PutPieces ValueMaker::damaged()
{
    PutPieces p = random_valid();
    int32_t h[8];
    memcpy(h, ordered(p.pieces[0], 4).data(), sizeof h);
    const int kind = h[0];
    p.outcome = expect::refused;
    switch (pick(8)) {
    case 0: {
        static constexpr int32_t bad_kinds[] = {0, 2, 3, 64, -1, 17, 0x7fffffff};
        h[0] = bad_kinds[pick(7)];
        p.what = std::string("put with kind ") + std::to_string(h[0]);
        p.pieces.resize(1);
        break;
    }
    case 1: {
        static constexpr int32_t bad_precisions[] = {0, 3, 64, -1, 48, 0x7fffffff};
        h[1] = bad_precisions[pick(6)];
        p.what = std::string("put kind ") + std::to_string(kind) + " with precision " +
                 std::to_string(h[1]);
        break;
    }
    case 2:
        if (kind != VELM_KIND_MATRIX) return damaged();
        h[2] = pick(2) ? -1 - pick(5) : 2 + pick(1000);
        p.what = std::string("put matrix with format id ") + std::to_string(h[2]);
        break;
    case 3: {
        // A size that cannot be: negative, or far beyond memory.
        if (kind == VELM_KIND_SCALAR) return damaged();
        static constexpr int32_t bad_sizes[] = {-1, -2147483647 - 1, 2147483647, 1 << 30};
        const int dims = (int)p.pieces.size() - 2;
        const int32_t bad = bad_sizes[pick(4)];
        if (kind == VELM_KIND_MATRIX) {
            // Dense with rows x cols beyond memory only when both are large.
            p.pieces[1] = size_field(bad);
            p.pieces[2] = size_field(bad < 0 ? 3 : bad);
        } else if (kind == VELM_KIND_CUBIC_ARRAY) {
            for (int d = 1; d <= dims; ++d)
                p.pieces[(size_t)d] = size_field(d == 1 || bad < 0 ? bad : 65536);
        } else {
            p.pieces[1] = size_field(bad);
            // Elements of 8 bytes or more, so that the vector is beyond the
            // test server's memory bound and never lands in the vector cache
            // (a cached vector of gigabytes would crowd out later requests).
            if (bad > 0 && velm_element_size(h[1]) < 8) h[1] = VELM_PREC_DOUBLE;
        }
        p.what = std::string("put kind ") + std::to_string(kind) + " precision " +
                 std::to_string(h[1]) + " with size " + std::to_string(bad);
        // A matrix of this format and size with a compressed-row format id
        // goes on to its entry count; the refusal comes all the same.
        if (kind == VELM_KIND_MATRIX && h[2] == settings_.crs_id && bad >= 0) return damaged_crs();
        break;
    }
    default: return damaged_crs();
    }
    p.pieces[0] = ordered(std::string(reinterpret_cast<const char *>(h), sizeof h), 4);
    return p;
}

} // namespace robust
