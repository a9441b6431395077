// bandcheck: builds an n-by-n band matrix with kl lower and ku upper
// diagonals, sends it and prints the server's condition-number estimate
// 1 / rcond(A) and the time the round trip took.
#include <cstdio>
#include <limits>
#include <vector>

#include "client_program.h"
#include "velm/client.h"
#include "wtime.h"

namespace {

using namespace velm::programs;

// Every column of the band layout holds 1, 2, ..., ld from top to bottom, so
// entry (i, j) is ku+i-j+1.
bool build_band(std::vector<double> &band, int n, int ld)
{
    if (!allocate_doubles(band, n, ld)) return false;
    for (std::size_t k = 0; k < band.size(); ++k) band[k] = double(k % std::size_t(ld) + 1);
    return true;
}

bool parse_sizes(char **argv, int &n, int &kl, int &ku)
{
    return parse_int(argv[1], n) && parse_int(argv[2], kl) && parse_int(argv[3], ku) && n > 0 &&
           kl >= 0 && ku >= 0 && kl < n && ku < n;
}

} // namespace

int main(int argc, char **argv)
{
    int n = 0, kl = 0, ku = 0;
    if (argc != 4) {
        std::printf("Usage: %s [n] [kl] [ku]\n", argv[0]);
        return -1;
    }
    if (!parse_sizes(argv, n, kl, ku)) {
        std::printf("Error: n must be positive, kl and ku from 0 to n-1\n");
        return -1;
    }
    std::vector<double> band;
    if (!build_band(band, n, kl + ku + 1)) return -1;

    const double start = wtime();
    if (VELM_INIT() != 0) return kNoServer;
    put_band("A", band.data(), n, n, kl, ku);
    VELM_EXEC("prefer bandstore");
    VELM_EXEC(reset_then("c", "c = 1.0 / rcond(A)").c_str());
    // An estimate that cannot be fetched prints as nan.
    double c = std::numeric_limits<double>::quiet_NaN();
    get_double_scalar("c", c);
    VELM_FINALIZE();
    const double elapsed = wtime() - start;
    std::printf("an estimate for the condition number of A = %.6e\n", c);
    std::printf("%lf sec.\n", elapsed);
    return 0;
}
