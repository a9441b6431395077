// A GNU MP float that is initialised (to zero, at the default precision in
// force) when made and cleared exactly once when it goes out of scope.
#pragma once

#include <gmp.h>

class MpScalar {
public:
    MpScalar() { mpf_init(value_); }
    explicit MpScalar(long initial) { mpf_init_set_si(value_, initial); }
    ~MpScalar() { mpf_clear(value_); }
    MpScalar(const MpScalar &) = delete;
    MpScalar &operator=(const MpScalar &) = delete;

    operator mpf_ptr() { return value_; }
    operator mpf_srcptr() const { return value_; }

private:
    mpf_t value_;
};
