// Objects as a put sends them, piece by piece, and the ways the randomized
// test damages them: wrong kinds, precisions, format ids and sizes, and
// compressed-row matrices whose row pointers or column indices break the
// format's rules.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "velm/object_header.h"

namespace robust {

// What the server must answer a put with, when it can be known.
enum class expect { ok, refused };

struct PutPieces {
    std::vector<std::string> pieces; // sent one by one, each after an ACK
    expect outcome = expect::ok;
    std::string what; // for the failure log
};

// The connection settings a put's pieces are encoded for.
struct WireSettings {
    int size_width = 4;      // 4 or 8
    int origin = 0;          // index origin of compressed-row arrays
    bool big_endian = false; // the client announced "B": items go byte-reversed
    int dense_id = -1, crs_id = -1;
};

constexpr int kinds[] = {VELM_KIND_SCALAR, VELM_KIND_COLUMN_VECTOR, VELM_KIND_ROW_VECTOR,
                         VELM_KIND_MATRIX, VELM_KIND_CUBIC_ARRAY};
constexpr int precisions[] = {VELM_PREC_FLOAT,          VELM_PREC_DOUBLE, VELM_PREC_COMPLEX,
                              VELM_PREC_DOUBLE_COMPLEX, VELM_PREC_INT,    VELM_PREC_LONG};

class ValueMaker {
public:
    ValueMaker(std::mt19937_64 &rng, const WireSettings &settings) : rng_(rng), settings_(settings)
    {
    }

    // A well-formed object of the kind and precision (format id for a
    // matrix: the dense or the compressed-row format).
    PutPieces valid(int kind, int precision, bool crs = false);
    // A well-formed object of a random kind, precision and small size.
    PutPieces random_valid();
    // A random object with one damage applied.
    PutPieces damaged();

private:
    std::string ordered(std::string bytes, size_t item_size) const;
    std::string header(int kind, int precision, int format_id);
    std::string size_field(int64_t value);
    std::string elements(int precision, int64_t count);
    std::string int_items(const std::vector<int32_t> &items);
    PutPieces crs(int precision, int32_t rows, int32_t cols);
    PutPieces damaged_crs();
    int pick(int n) { return n > 0 ? (int)(rng_() % (uint64_t)n) : 0; }

    std::mt19937_64 &rng_;
    const WireSettings &settings_;
};

} // namespace robust
