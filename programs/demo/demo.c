/* velm-demo: puts a vector and a matrix into the server, runs a few
 * statements on them and prints what comes back. Exits with status 1 when
 * any call failed (the library has printed why). */
#include <stdio.h>
#include <stdlib.h>

#include "velm/client.h"

static int failures = 0;

static void count(int result)
{
    if (result != 0) ++failures;
}

static void put_vector(const char *name, double *values, int n)
{
    client_object obj = {0};
    obj.kind = VELM_KIND_COLUMN_VECTOR;
    obj.precision = VELM_PREC_DOUBLE;
    obj.vector_length = n;
    obj.data = values;
    count(VELM_PUT(name, &obj));
}

/* values: rows x cols, column-major. */
static void put_matrix(const char *name, double *values, int rows, int cols)
{
    client_object obj = {0};
    obj.kind = VELM_KIND_MATRIX;
    obj.precision = VELM_PREC_DOUBLE;
    obj.format_name = VELM_FORMAT_DENSE;
    obj.rows = rows;
    obj.cols = cols;
    obj.data = values;
    count(VELM_PUT(name, &obj));
}

static void print_element(const client_object *obj, long k)
{
    switch (obj->precision) {
    case VELM_PREC_DOUBLE: printf(" %g", ((const double *)obj->data)[k]); break;
    case VELM_PREC_FLOAT: printf(" %g", ((const float *)obj->data)[k]); break;
    case VELM_PREC_INT: printf(" %d", ((const int32_t *)obj->data)[k]); break;
    case VELM_PREC_LONG: printf(" %lld", (long long)((const int64_t *)obj->data)[k]); break;
    case VELM_PREC_COMPLEX: {
        const float *z = (const float *)obj->data + 2 * k;
        printf(" %g%+gi", z[0], z[1]);
        break;
    }
    case VELM_PREC_DOUBLE_COMPLEX: {
        const double *z = (const double *)obj->data + 2 * k;
        printf(" %g%+gi", z[0], z[1]);
        break;
    }
    }
}

static void print_value(const char *name, const client_object *obj)
{
    long rows = 1, cols = 1;
    switch (obj->kind) {
    case VELM_KIND_ROW_VECTOR: cols = obj->vector_length; break;
    case VELM_KIND_COLUMN_VECTOR: rows = obj->vector_length; break;
    case VELM_KIND_MATRIX:
        rows = obj->rows;
        cols = obj->cols;
        break;
    }
    printf("%s =\n", name);
    for (long i = 0; i < rows; ++i) {
        printf("   ");
        for (long j = 0; j < cols; ++j) print_element(obj, i + rows * j);
        printf("\n");
    }
}

static void show(const char *name)
{
    client_object obj = {0};
    int result = VELM_GET(&obj, name);
    count(result);
    if (result != 0) return;
    if (obj.kind == VELM_KIND_MATRIX && obj.format_id != velm_get_format_id(VELM_FORMAT_DENSE))
        printf("%s: a matrix in \"%s\" storage\n", name, obj.format_name);
    else
        print_value(name, &obj);
    free(obj.data);
    free(obj.row_ptr);
    free(obj.col_idx);
}

int main(void)
{
    double b[4] = {1, 2, 3, 4};
    /* 3 x 2, column-major: rows (1 4), (2 5), (3 6). */
    double a[6] = {1, 2, 3, 4, 5, 6};
    const char *statements[] = {
        "c = 2 * b",     /* scalar times vector */
        "d = b[2:3]",    /* a subscript with a range (1-based) */
        "At = A'",       /* transpose */
        "n = length(b)", /* a language function */
    };

    if (VELM_INIT() != 0) return 1;
    put_vector("b", b, 4);
    put_matrix("A", a, 3, 2);
    for (size_t k = 0; k < sizeof statements / sizeof statements[0]; ++k)
        count(VELM_EXEC(statements[k]));

    printf("\nResults:\n");
    for (const char *const *name = (const char *const[]){"b", "A", "c", "d", "At", "n", NULL};
         *name; ++name)
        show(*name);
    count(VELM_FINALIZE());
    fflush(stdout);
    if (failures > 0)
        fprintf(stderr, "velm-demo: %d call%s failed\n", failures, failures == 1 ? "" : "s");
    return failures > 0;
}
