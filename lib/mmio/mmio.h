// Matrix Market reader shared by the programs that load a matrix from a
// file. mm_read_header reads the banner and size lines; mm_read_crs and
// mm_read_band then read the coordinate data lines (two passes: count, fill)
// into compressed-row or LAPACK band storage. Symmetric and skew-symmetric
// files are expanded to both triangles. Every function prints its own error
// line on standard error and returns -1 on failure; arrays handed back are
// malloc'ed and belong to the caller (release with free).
#pragma once

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

enum mm_format { mm_coordinate = 0, mm_array = 1 };
enum mm_field { mm_integer = 0, mm_real = 1, mm_complex = 2 };
enum mm_symmetry { mm_general = 0, mm_symmetric = 1, mm_skew_symmetric = 2 };

// Largest row or column count the reader accepts: larger sizes would make it
// allocate row tables of gigabytes before a single entry is read.
#define MM_MAX_DIMENSION (1 << 28)

typedef struct mm_header {
    int format;   // enum mm_format
    int field;    // enum mm_field
    int symmetry; // enum mm_symmetry
    int rows;
    int cols;
    int entries; // data lines (coordinate) or rows*cols (array)
} mm_header;

int mm_read_header(FILE *file, mm_header *header);

// One data line each: "%le", "%d %d" (the rest of the line ignored) and
// "%d %d %le".
int mm_read_element(FILE *file, double *value);
int mm_read_index(FILE *file, int *i, int *j);
int mm_read_indexed_element(FILE *file, int *i, int *j, double *value);

// Compressed-row arrays: values and col_idx hold row_ptr[rows] entries,
// row_ptr has rows+1 starts; indices are 0-based; within a row the entries
// keep file order.
int mm_read_crs(FILE *file, mm_header *header, double **values, int **row_ptr, int **col_idx);

// Column-major band array with leading dimension kl+ku+1, or 2*kl+ku+1 when
// lu_space is nonzero (kl zero rows on top for LU fill-in).
int mm_read_band(FILE *file, mm_header *header, double **band, int *kl, int *ku, int lu_space);

#ifdef __cplusplus
}
#endif
