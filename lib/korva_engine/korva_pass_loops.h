// The loops of the radix-4 and radix-8 passes, written over small vectors of
// complex pairs so that the compiler emits packed arithmetic. Included by one
// unit per instruction set, each inside its own namespace.
//
// A vector holds one, two or (with AVX-512) four complex values. With two
// or four, the lanes are consecutive offsets k of one group (m a multiple of
// the lanes) or, for m = 1, consecutive groups j. Every load goes through
// memcpy, so any alignment gives the same instructions and the same results.
// The including unit provides <cstring> and korva_pass_args.h (and <cstdint>
// with AVX-512).
using korva::PassArgs;

typedef double v2 __attribute__((vector_size(16)));
typedef double v4 __attribute__((vector_size(32)));
#ifdef __AVX512F__
// 32 registers of four complex values: a radix-8 butterfly with all its
// twiddles stays in registers.
#define KORVA_WIDE 1
typedef double v8 __attribute__((vector_size(64)));
#endif

#define KORVA_INLINE inline __attribute__((always_inline))

namespace {

template <class V> constexpr int kLanes = sizeof(V) / 16;

template <class V> KORVA_INLINE V load(const double *p)
{
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class V> KORVA_INLINE void store(double *p, V v)
{
    std::memcpy(p, &v, sizeof v);
}

KORVA_INLINE v2 swap(v2 x)
{
    return __builtin_shufflevector(x, x, 1, 0);
}
KORVA_INLINE v4 swap(v4 x)
{
    return __builtin_shufflevector(x, x, 1, 0, 3, 2);
}
KORVA_INLINE v2 reals(v2 x)
{
    return __builtin_shufflevector(x, x, 0, 0);
}
KORVA_INLINE v4 reals(v4 x)
{
    return __builtin_shufflevector(x, x, 0, 0, 2, 2);
}
KORVA_INLINE v2 imags(v2 x)
{
    return __builtin_shufflevector(x, x, 1, 1);
}
KORVA_INLINE v4 imags(v4 x)
{
    return __builtin_shufflevector(x, x, 1, 1, 3, 3);
}
#ifdef KORVA_WIDE
KORVA_INLINE v8 swap(v8 x)
{
    return __builtin_shufflevector(x, x, 1, 0, 3, 2, 5, 4, 7, 6);
}
KORVA_INLINE v8 reals(v8 x)
{
    return __builtin_shufflevector(x, x, 0, 0, 2, 2, 4, 4, 6, 6);
}
KORVA_INLINE v8 imags(v8 x)
{
    return __builtin_shufflevector(x, x, 1, 1, 3, 3, 5, 5, 7, 7);
}
KORVA_INLINE v8 join(v4 lo, v4 hi)
{
    return __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7);
}
#endif

template <class V> KORVA_INLINE V alternate(double a, double b)
{
    if constexpr (kLanes<V> == 1)
        return V{a, b};
    else if constexpr (kLanes<V> == 2)
        return V{a, b, a, b};
    else
        return V{a, b, a, b, a, b, a, b};
}

template <class V> KORVA_INLINE V splat(double a)
{
    if constexpr (kLanes<V> == 1)
        return V{a, a};
    else if constexpr (kLanes<V> == 2)
        return V{a, a, a, a};
    else
        return V{a, a, a, a, a, a, a, a};
}

KORVA_INLINE v4 join(v2 lo, v2 hi)
{
    return __builtin_shufflevector(lo, hi, 0, 1, 2, 3);
}

// Halves: kInHalves when the inputs, kOutHalves when the outputs of a pass
// start off a cache line boundary. Their vectors of four complex values then
// move as two halves, which at the usual offset of half a line are aligned,
// instead of one access straddling two lines.
constexpr int kInHalves = 1, kOutHalves = 2;

template <class V, bool Halves> KORVA_INLINE V load_vector(const double *p)
{
#ifdef KORVA_WIDE
    if constexpr (kLanes<V> == 4 && Halves) return join(load<v4>(p), load<v4>(p + 4));
#endif
    return load<V>(p);
}

template <bool Halves, class V> KORVA_INLINE void store_vector(double *p, V v)
{
#ifdef KORVA_WIDE
    if constexpr (kLanes<V> == 4 && Halves) {
        store<v4>(p, __builtin_shufflevector(v, v, 0, 1, 2, 3));
        store<v4>(p + 4, __builtin_shufflevector(v, v, 4, 5, 6, 7));
        return;
    }
#endif
    store(p, v);
}

// Lane 0 at p; with group lanes, lane 1 is `stride` complex values further.
template <class V, bool GroupLanes, bool Halves = false>
KORVA_INLINE V load_lanes(const double *p, long stride)
{
    if constexpr (kLanes<V> == 1) {
        return load<v2>(p);
    } else if constexpr (GroupLanes) {
        return join(load<v2>(p), load<v2>(p + 2 * stride));
    } else {
        return load_vector<V, Halves>(p);
    }
}

// Table entry q for lane 0 and q + step for lane 1 (the same entry for offset lanes).
template <class V, bool GroupLanes> KORVA_INLINE V entry(const double *table, long q, long step)
{
    if constexpr (kLanes<V> == 1) {
        return load<v2>(table + 2 * q);
    } else if constexpr (GroupLanes) {
        if (step == 1) // adjacent entries: one load
            return load<V>(table + 2 * q);
        v4 lo = join(load<v2>(table + 2 * q), load<v2>(table + 2 * (q + step)));
#ifdef KORVA_WIDE
        if constexpr (kLanes<V> == 4)
            return join(lo, join(load<v2>(table + 2 * (q + 2 * step)),
                                 load<v2>(table + 2 * (q + 3 * step))));
        else
#endif
            return lo;
    } else {
        v2 e = load<v2>(table + 2 * q);
        return join(e, e);
    }
}

// The real and imaginary parts of entry q (q + step for lane 1), each in
// every position of its lanes. With offset lanes both parts are broadcast
// straight from memory, which costs no arithmetic.
template <class V, bool GL>
KORVA_INLINE void entry_parts(const double *table, long q, long step, V &re, V &im)
{
    if constexpr (kLanes<V> >= 2 && !GL) {
        re = splat<V>(table[2 * q]);
        im = splat<V>(table[2 * q + 1]);
    } else {
        V e = entry<V, GL>(table, q, step);
        re = reals(e);
        im = imags(e);
    }
}

// (re, im) -> (im, -re) * -sign: multiplication by sign * i.
template <class V, int Sign> KORVA_INLINE V direction()
{
    return Sign < 0 ? alternate<V>(1.0, -1.0) : alternate<V>(-1.0, 1.0);
}

template <class V, int Sign> KORVA_INLINE V rot(V x)
{
    return swap(x) * direction<V, Sign>();
}

// x * c + swap(x) * s with the direction's sign pattern on the second term:
// with fused multiply-add one alternating multiply-add does the signs.
template <class V, int Sign> KORVA_INLINE V mul_swapped(V x, V c, V s_swapped)
{
#ifdef KORVA_WIDE
    if constexpr (kLanes<V> == 4)
        return Sign < 0 ? _mm512_fmsubadd_pd(x, c, s_swapped) : _mm512_fmaddsub_pd(x, c, s_swapped);
    else
#endif
#ifdef __FMA__
        if constexpr (kLanes<V> == 2)
        return Sign < 0 ? _mm256_fmsubadd_pd(x, c, s_swapped) : _mm256_fmaddsub_pd(x, c, s_swapped);
    else
        return Sign < 0 ? _mm_fmsubadd_pd(x, c, s_swapped) : _mm_fmaddsub_pd(x, c, s_swapped);
#else
    return x * c + s_swapped * direction<V, Sign>();
#endif
}

// ---- normal table form: T[q] = (cos, sin) ---------------------------------
template <class V> struct Twiddle {
    V c, s;
};

template <class V, int Sign> KORVA_INLINE Twiddle<V> make_twiddle(V c, V s)
{
    return {c, s};
}

template <class V, bool GL, int Sign>
KORVA_INLINE Twiddle<V> normal_twiddle(const double *table, long q, long step)
{
    V c, s;
    entry_parts<V, GL>(table, q, step, c, s);
    return make_twiddle<V, Sign>(c, s);
}

template <class V, int Sign> KORVA_INLINE V mul(V x, const Twiddle<V> &w)
{
    return mul_swapped<V, Sign>(x, w.c, swap(x) * w.s);
}

// ---- multiply-add table form: T[q] = (cot a, sin a), Tq[q] = (cot 3a, sin 3a / sin a)
template <class V, int Sign> KORVA_INLINE V cot_product(V x, V cot)
{
    return mul_swapped<V, Sign>(x, cot, swap(x));
}

template <class V> struct Single {
    V cot, sin;
};

template <class V, bool GL>
KORVA_INLINE Single<V> fma_single(const double *table, long q, long step)
{
    Single<V> w;
    entry_parts<V, GL>(table, q, step, w.cot, w.sin);
    return w;
}

template <class V, int Sign> KORVA_INLINE V mul(V x, const Single<V> &w)
{
    return w.sin * cot_product<V, Sign>(x, w.cot);
}

template <class V> struct Pair {
    V cot, sin, cot3, ratio;
};

template <class V, bool GL>
KORVA_INLINE Pair<V> fma_pair(const double *table, const double *tq, long q, long step)
{
    Pair<V> p;
    entry_parts<V, GL>(table, q, step, p.cot, p.sin);
    entry_parts<V, GL>(tq, q, step, p.cot3, p.ratio);
    return p;
}

// x * w(a) + y * w(3a) and x * w(a) - y * w(3a) with one factor sin a.
template <class V, int Sign> KORVA_INLINE void sum_diff(V x, V y, const Pair<V> &p, V &sum, V &diff)
{
    V a = cot_product<V, Sign>(x, p.cot);
    V b = p.ratio * cot_product<V, Sign>(y, p.cot3);
    sum = p.sin * (a + b);
    diff = p.sin * (a - b);
}

// ---- twiddle providers: the twiddled terms of one group --------------------
// q = j m is the group's base index; with group lanes lane 1 is group j + 1.
template <class V, bool GL> KORVA_INLINE long lane_step(const PassArgs &a, long coeff)
{
    return GL ? coeff * a.m : 0;
}

template <class V, bool GL, int Sign> struct Normal4 {
    Twiddle<V> w1, w2, w3;
    KORVA_INLINE Normal4(Twiddle<V> t1, Twiddle<V> t2, Twiddle<V> t3) : w1(t1), w2(t2), w3(t3) {}
    KORVA_INLINE Normal4(const PassArgs &a, long j)
        : Normal4(normal_twiddle<V, GL, Sign>(a.table, j * a.m, lane_step<V, GL>(a, 1)),
                  normal_twiddle<V, GL, Sign>(a.table, 2 * j * a.m, lane_step<V, GL>(a, 2)),
                  normal_twiddle<V, GL, Sign>(a.table, 3 * j * a.m, lane_step<V, GL>(a, 3)))
    {
    }
    KORVA_INLINE void r4(V x1, V x2, V x3, V &X2, V &G, V &H) const
    {
        V X1 = mul<V, Sign>(x1, w1), X3 = mul<V, Sign>(x3, w3);
        X2 = mul<V, Sign>(x2, w2);
        G = X1 + X3;
        H = X1 - X3;
    }
};

// m = 1: the second and third powers come from T[j] alone.
template <class V, bool GL, int Sign> struct Normal4Derived : Normal4<V, GL, Sign> {
    KORVA_INLINE Normal4Derived(const PassArgs &a, long j) : Normal4<V, GL, Sign>(powers(a, j)) {}

private:
    KORVA_INLINE static Normal4<V, GL, Sign> powers(const PassArgs &a, long j)
    {
        V e = entry<V, GL>(a.table, j, GL ? 1 : 0);
        V c = reals(e), s = imags(e);
        V c2 = c * c - s * s, s2 = 2.0 * c * s;
        V c3 = c * c2 - s * s2, s3 = s * c2 + c * s2;
        return {make_twiddle<V, Sign>(c, s), make_twiddle<V, Sign>(c2, s2),
                make_twiddle<V, Sign>(c3, s3)};
    }
};

template <class V, bool GL, int Sign> struct Fma4 {
    Single<V> w2;
    Pair<V> p1;
    KORVA_INLINE Fma4(const PassArgs &a, long j)
    {
        long q = j * a.m;
        w2 = fma_single<V, GL>(a.table, 2 * q, lane_step<V, GL>(a, 2));
        p1 = fma_pair<V, GL>(a.table, a.tq, q, lane_step<V, GL>(a, 1));
    }
    KORVA_INLINE void r4(V x1, V x2, V x3, V &X2, V &G, V &H) const
    {
        X2 = mul<V, Sign>(x2, w2);
        sum_diff<V, Sign>(x1, x3, p1, G, H);
    }
};

template <class V, bool GL, int Sign> struct Normal8 {
    Twiddle<V> w1, w2, w3, w4, w6, e1, e3;
    KORVA_INLINE Normal8(const PassArgs &a, long j)
    {
        long q = j * a.m, eighth = a.m * a.l;
        w1 = normal_twiddle<V, GL, Sign>(a.table, q, lane_step<V, GL>(a, 1));
        w2 = normal_twiddle<V, GL, Sign>(a.table, 2 * q, lane_step<V, GL>(a, 2));
        w3 = normal_twiddle<V, GL, Sign>(a.table, 3 * q, lane_step<V, GL>(a, 3));
        w4 = normal_twiddle<V, GL, Sign>(a.table, 4 * q, lane_step<V, GL>(a, 4));
        w6 = normal_twiddle<V, GL, Sign>(a.table, 6 * q, lane_step<V, GL>(a, 6));
        e1 = normal_twiddle<V, GL, Sign>(a.table, eighth + q, lane_step<V, GL>(a, 1));
        e3 = normal_twiddle<V, GL, Sign>(a.table, 3 * (eighth + q), lane_step<V, GL>(a, 3));
    }
    KORVA_INLINE void stage1(V x2, V x4, V x6, V &X4, V &E2, V &G) const
    {
        X4 = mul<V, Sign>(x4, w4);
        V X2 = mul<V, Sign>(x2, w2), X6 = mul<V, Sign>(x6, w6);
        E2 = X2 + X6;
        G = X2 - X6;
    }
    KORVA_INLINE void stage2(V x5, V x7, V &u5, V &u7) const
    {
        u5 = mul<V, Sign>(x5, w4);
        u7 = mul<V, Sign>(x7, w4);
    }
    KORVA_INLINE void stage3(V s1, V s3, V d1, V d3, V &os, V &od, V &qs, V &qd) const
    {
        V o1 = mul<V, Sign>(s1, w1), o3 = mul<V, Sign>(s3, w3);
        V q1 = mul<V, Sign>(d1, e1), q3 = mul<V, Sign>(d3, e3);
        os = o1 + o3;
        od = o1 - o3;
        qs = q1 + q3;
        qd = q1 - q3;
    }
};

template <class V, bool GL, int Sign> struct Fma8 {
    Single<V> w4;
    Pair<V> p1, p2, pe;
    KORVA_INLINE Fma8(const PassArgs &a, long j)
    {
        long q = j * a.m, eighth = a.m * a.l;
        w4 = fma_single<V, GL>(a.table, 4 * q, lane_step<V, GL>(a, 4));
        p1 = fma_pair<V, GL>(a.table, a.tq, q, lane_step<V, GL>(a, 1));
        p2 = fma_pair<V, GL>(a.table, a.tq, 2 * q, lane_step<V, GL>(a, 2));
        pe = fma_pair<V, GL>(a.table, a.tq, eighth + q, lane_step<V, GL>(a, 1));
    }
    KORVA_INLINE void stage1(V x2, V x4, V x6, V &X4, V &E2, V &G) const
    {
        X4 = mul<V, Sign>(x4, w4);
        sum_diff<V, Sign>(x2, x6, p2, E2, G);
    }
    KORVA_INLINE void stage2(V x5, V x7, V &u5, V &u7) const
    {
        u5 = mul<V, Sign>(x5, w4);
        u7 = mul<V, Sign>(x7, w4);
    }
    KORVA_INLINE void stage3(V s1, V s3, V d1, V d3, V &os, V &od, V &qs, V &qd) const
    {
        sum_diff<V, Sign>(s1, s3, p1, os, od);
        sum_diff<V, Sign>(d1, d3, pe, qs, qd);
    }
};

// Group 0: every twiddle is 1; radix 8 still rotates by the eighth root,
// using h = sqrt(2)/2 as stored in the table.
template <class V, int Sign> struct Plain {
    V h;
    KORVA_INLINE explicit Plain(double half_root) : h(splat<V>(half_root)) {}
    KORVA_INLINE void r4(V x1, V x2, V x3, V &X2, V &G, V &H) const
    {
        X2 = x2;
        G = x1 + x3;
        H = x1 - x3;
    }
    KORVA_INLINE void stage1(V x2, V x4, V x6, V &X4, V &E2, V &G) const
    {
        X4 = x4;
        E2 = x2 + x6;
        G = x2 - x6;
    }
    KORVA_INLINE void stage2(V x5, V x7, V &u5, V &u7) const
    {
        u5 = x5;
        u7 = x7;
    }
    KORVA_INLINE void stage3(V s1, V s3, V d1, V d3, V &os, V &od, V &qs, V &qd) const
    {
        V q1 = h * (d1 + rot<V, Sign>(d1));
        V q3 = h * (rot<V, Sign>(d3) - d3);
        os = s1 + s3;
        od = s1 - s3;
        qs = q1 + q3;
        qd = q1 - q3;
    }
};

// ---- butterflies -----------------------------------------------------------
// The R inputs of a butterfly. With group lanes (m = 1) the inputs of groups
// j and j + 1 are 2R adjacent values: R wide loads and a shuffle each.
template <int R, class V, bool GL, bool Halves = false>
KORVA_INLINE void load_inputs(const PassArgs &a, long io, V (&x)[R])
{
#ifdef KORVA_WIDE
    if constexpr (kLanes<V> == 4 && GL) {
        // Four groups: 4R adjacent values, R wide loads and a transpose of
        // complex values (radix 8: one for the even, one for the odd loads).
        const double *p = a.in[0] + 2 * io;
        v8 q[R];
#pragma GCC unroll 16
        for (int i = 0; i < R; ++i) q[i] = load_vector<v8, Halves>(p + 8 * i);
        constexpr int kStep = R / 4;
#pragma GCC unroll 2
        for (int h = 0; h < kStep; ++h) {
            v8 e0 = __builtin_shufflevector(q[h], q[h + kStep], 0, 1, 8, 9, 4, 5, 12, 13);
            v8 o0 = __builtin_shufflevector(q[h], q[h + kStep], 2, 3, 10, 11, 6, 7, 14, 15);
            v8 e1 = __builtin_shufflevector(q[h + 2 * kStep], q[h + 3 * kStep], 0, 1, 8, 9, 4, 5,
                                            12, 13);
            v8 o1 = __builtin_shufflevector(q[h + 2 * kStep], q[h + 3 * kStep], 2, 3, 10, 11, 6, 7,
                                            14, 15);
            x[4 * h + 0] = __builtin_shufflevector(e0, e1, 0, 1, 2, 3, 8, 9, 10, 11);
            x[4 * h + 1] = __builtin_shufflevector(o0, o1, 0, 1, 2, 3, 8, 9, 10, 11);
            x[4 * h + 2] = __builtin_shufflevector(e0, e1, 4, 5, 6, 7, 12, 13, 14, 15);
            x[4 * h + 3] = __builtin_shufflevector(o0, o1, 4, 5, 6, 7, 12, 13, 14, 15);
        }
    } else
#endif
        if constexpr (kLanes<V> == 2 && GL) {
        const double *p = a.in[0] + 2 * io;
#pragma GCC unroll 16
        for (int t = 0; t < R; t += 2) {
            v4 lo = load<v4>(p + 2 * t), hi = load<v4>(p + 2 * (R + t));
            x[t] = __builtin_shufflevector(lo, hi, 0, 1, 4, 5);
            x[t + 1] = __builtin_shufflevector(lo, hi, 2, 3, 6, 7);
        }
    } else {
#pragma GCC unroll 16
        for (int t = 0; t < R; ++t) x[t] = load_lanes<V, GL>(a.in[t] + 2 * io, R);
    }
}

// The outputs y[s] of one butterfly from its inputs x[t].
template <class V, int Sign, class Tw>
KORVA_INLINE void compute(const Tw &tw, const V (&x)[4], V (&y)[4])
{
    V X2, G, H;
    tw.r4(x[1], x[2], x[3], X2, G, H);
    V E = x[0] + X2, F = x[0] - X2, rH = rot<V, Sign>(H);
    y[0] = E + G;
    y[1] = F + rH;
    y[2] = E - G;
    y[3] = F - rH;
}

template <class V, int Sign, class Tw>
KORVA_INLINE void compute(const Tw &tw, const V (&x)[8], V (&y)[8])
{
    V X4, E2, G;
    tw.stage1(x[2], x[4], x[6], X4, E2, G);
    V E0 = x[0] + X4, F0 = x[0] - X4;
    V u5, u7;
    tw.stage2(x[5], x[7], u5, u7);
    V s1 = x[1] + u5, d1 = x[1] - u5, s3 = x[3] + u7, d3 = x[3] - u7;
    V os, od, qs, qd;
    tw.stage3(s1, s3, d1, d3, os, od, qs, qd);
    V A = E0 + E2, C = E0 - E2, rod = rot<V, Sign>(od);
    V rG = rot<V, Sign>(G), P = F0 + rG, Q = F0 - rG, rqd = rot<V, Sign>(qd);
    y[0] = A + os;
    y[4] = A - os;
    y[2] = C + rod;
    y[6] = C - rod;
    y[1] = P + qs;
    y[5] = P - qs;
    y[3] = Q + rqd;
    y[7] = Q - rqd;
}

// P vectors of butterflies side by side: with offset lanes the next offsets
// of the group, with group lanes the next two groups (twiddles tw[p]).
// io: complex offset R j m + k into every in_t; oo: j m + k into every out_s.
// All inputs are loaded before the first store (a first pass may run in
// place). Each stream is read and written in runs of P adjacent vectors: with
// P = 2 a run is a whole cache line, so streams that share cache sets (their
// strides a multiple of 4 KiB) do not lose a line between its halves.
template <int R, class V, bool GL, int Sign, int P, int Halves = 0, class Tw>
KORVA_INLINE void butterflies(const PassArgs &a, long io, long oo, const Tw *const (&tw)[P])
{
    V x[P][R], y[P][R];
    if constexpr (GL) {
#pragma GCC unroll 16
        for (int p = 0; p < P; ++p)
            load_inputs<R, V, GL, (Halves & kInHalves) != 0>(a, io + p * kLanes<V> * R, x[p]);
    } else {
#pragma GCC unroll 16
        for (int t = 0; t < R; ++t)
#pragma GCC unroll 16
            for (int p = 0; p < P; ++p)
                x[p][t] = load_lanes<V, false, (Halves & kInHalves) != 0>(
                    a.in[t] + 2 * (io + p * kLanes<V>), R);
    }
#pragma GCC unroll 16
    for (int p = 0; p < P; ++p) compute<V, Sign>(*tw[p], x[p], y[p]);
#pragma GCC unroll 16
    for (int s = 0; s < R; ++s)
#pragma GCC unroll 16
        for (int p = 0; p < P; ++p)
            store_vector<(Halves & kOutHalves) != 0>(a.out[s] + 2 * (oo + p * kLanes<V>), y[p][s]);
}

// Whole cache lines per stream pay when the eight output streams of a
// radix-8 pass lie a multiple of 4 KiB apart and so share the eight ways of
// their cache sets; otherwise one butterfly at a time keeps more in registers.
template <int R> KORVA_INLINE bool whole_lines(const PassArgs &a)
{
    return R == 8 && (a.l * a.m) % 256 == 0;
}

// A batch runs one pass over several arrays (the columns of a matrix), all
// of a group's columns right after its twiddles are set up; a single run is
// a batch of one array known to the compiler.
struct BatchArgs : PassArgs {
    long count, stride; // arrays and their distance in complex values
};

KORVA_INLINE constexpr long columns(const PassArgs &)
{
    return 1;
}
KORVA_INLINE constexpr long column_stride(const PassArgs &)
{
    return 0;
}
KORVA_INLINE long columns(const BatchArgs &a)
{
    return a.count;
}
KORVA_INLINE long column_stride(const BatchArgs &a)
{
    return a.stride;
}

// One group over `count` offsets k; two butterflies in flight hide the
// latency of the long ones without twiddles.
template <int R, class V, int Sign, int Halves = 0, class Tw, class A>
KORVA_INLINE void group(const A &a, long j, long count, const Tw &tw)
{
    constexpr long run = 2 * kLanes<V>;
    for (long c = 0; c < columns(a); ++c) {
        const long shift = c * column_stride(a);
        const long io = R * j * a.m + shift, oo = j * a.m + shift;
        if (count % run == 0 && whole_lines<R>(a)) {
            const Tw *const both[2] = {&tw, &tw};
            for (long k = 0; k < count; k += run)
                butterflies<R, V, false, Sign, 2, Halves>(a, io + k, oo + k, both);
        } else {
            const Tw *const one[1] = {&tw};
#pragma GCC unroll 2
            for (long k = 0; k < count; k += kLanes<V>)
                butterflies<R, V, false, Sign, 1, Halves>(a, io + k, oo + k, one);
        }
    }
}

// The butterflies at io, oo (u1 groups) in every column.
template <int R, class V, bool GL, int Sign, int P, int Halves = 0, class Tw, class A>
KORVA_INLINE void in_columns(const A &a, long io, long oo, const Tw *const (&tw)[P])
{
    for (long c = 0; c < columns(a); ++c) {
        const long shift = c * column_stride(a);
        butterflies<R, V, GL, Sign, P, Halves>(a, io + shift, oo + shift, tw);
    }
}

// ---- the variants ----------------------------------------------------------
template <int R, template <class, bool, int> class Tw, int Sign, class V, int Halves = 0, class A>
KORVA_INLINE void twiddled_groups(const A &a, long first)
{
    for (long j = first; j < a.l; ++j)
        group<R, V, Sign, Halves>(a, j, a.m, Tw<V, false, Sign>(a, j));
}

#ifdef KORVA_WIDE
template <int H> struct HalvesTag {
    static constexpr int value = H;
};

// Calls f with the HalvesTag of the pass's streams (with m, or l when m = 1, a
// multiple of 4 every input stream, and every output stream, shares one line
// offset).
template <class A, class F> KORVA_INLINE void with_halves(const A &a, F f)
{
    const auto off = [](const void *p) { return reinterpret_cast<std::uintptr_t>(p) % 64 != 0; };
    const bool in = off(a.in[0]), out = off(a.out[0]);
    if (out)
        in ? f(HalvesTag<kInHalves | kOutHalves>{}) : f(HalvesTag<kOutHalves>{});
    else
        in ? f(HalvesTag<kInHalves>{}) : f(HalvesTag<0>{});
}
#endif

// n: every group multiplies by its twiddles.
template <int R, template <class, bool, int> class Tw, int Sign, class A>
KORVA_INLINE void variant_n(const A &a)
{
#ifdef KORVA_WIDE
    if (a.m % 4 == 0)
        with_halves(a, [&](auto h) { twiddled_groups<R, Tw, Sign, v8, h.value>(a, 0); });
    else
#endif
        if (a.m % 2 == 0)
        twiddled_groups<R, Tw, Sign, v4>(a, 0);
    else
        twiddled_groups<R, Tw, Sign, v2>(a, 0);
}

// o: group 0 without twiddles, then as n.
template <int R, template <class, bool, int> class Tw, int Sign, class A>
KORVA_INLINE void variant_o(const A &a, double half_root)
{
#ifdef KORVA_WIDE
    if (a.m % 4 == 0) {
        with_halves(a, [&](auto h) {
            group<R, v8, Sign, h.value>(a, 0, a.m, Plain<v8, Sign>(half_root));
            if (a.l > 1) twiddled_groups<R, Tw, Sign, v8, h.value>(a, 1);
        });
        return;
    }
#endif
    if (a.m % 2 == 0) {
        group<R, v4, Sign>(a, 0, a.m, Plain<v4, Sign>(half_root));
        if (a.l > 1) // a first pass ends here, before the set-up of twiddled groups
            twiddled_groups<R, Tw, Sign, v4>(a, 1);
    } else {
        group<R, v2, Sign>(a, 0, a.m, Plain<v2, Sign>(half_root));
        twiddled_groups<R, Tw, Sign, v2>(a, 1);
    }
}

// u1 (m = 1): one butterfly per group; two groups to a vector when l is
// even, two such vectors side by side when l is a multiple of four.
template <int R, template <class, bool, int> class Tw, int Sign, class A>
KORVA_INLINE void variant_u1(const A &args)
{
    A a = args;
    a.m = 1; // the variant's precondition, made known to the compiler
#ifdef KORVA_WIDE
    if (a.l % 4 == 0) {
        with_halves(a, [&](auto h) {
            for (long j = 0; j < a.l; j += 4) {
                const Tw<v8, true, Sign> tw(a, j);
                const Tw<v8, true, Sign> *const one[1] = {&tw};
                in_columns<R, v8, true, Sign, 1, h.value>(a, R * j, j, one);
            }
        });
        return;
    }
#endif
    using Pair = Tw<v4, true, Sign>;
    if (a.l % 4 == 0 && whole_lines<R>(a)) {
        for (long j = 0; j < a.l; j += 4) {
            const Pair lo(a, j), hi(a, j + 2);
            const Pair *const both[2] = {&lo, &hi};
            in_columns<R, v4, true, Sign, 2>(a, R * j, j, both);
        }
    } else if (a.l % 2 == 0) {
        for (long j = 0; j < a.l; j += 2) {
            const Pair tw(a, j);
            const Pair *const one[1] = {&tw};
            in_columns<R, v4, true, Sign, 1>(a, R * j, j, one);
        }
    } else {
        using One = Tw<v2, false, Sign>;
        for (long j = 0; j < a.l; ++j) {
            const One tw(a, j);
            const One *const one[1] = {&tw};
            in_columns<R, v2, false, Sign, 1>(a, R * j, j, one);
        }
    }
}

// u4 (m = 4): the inner loop has a fixed trip count and is unrolled.
template <int R, template <class, bool, int> class Tw, int Sign, class A>
KORVA_INLINE void variant_u4(const A &a)
{
#ifdef KORVA_WIDE
    with_halves(a, [&](auto h) {
        for (long j = 0; j < a.l; ++j)
            group<R, v8, Sign, h.value>(a, j, 4, Tw<v8, false, Sign>(a, j));
    });
#else
    for (long j = 0; j < a.l; ++j) group<R, v4, Sign>(a, j, 4, Tw<v4, false, Sign>(a, j));
#endif
}

KORVA_INLINE double normal_half_root(const PassArgs &a)
{
    return a.table[2 * a.m * a.l];
}
KORVA_INLINE double fma_half_root(const PassArgs &a)
{
    return a.table[2 * a.m * a.l + 1];
}

} // namespace

// Each loop works on a local copy of its arguments: stores through the
// destination pointers then cannot alias them, so they stay in registers.
// The batch form runs the pass on `count` arrays laid out `stride` complex
// values apart (the columns of a matrix) in one call.
#define KORVA_LOOP(radix, name, ...)                                                               \
    namespace {                                                                                    \
    template <class A> KORVA_INLINE void run_##name(const A &a)                                    \
    {                                                                                              \
        __VA_ARGS__;                                                                               \
    }                                                                                              \
    }                                                                                              \
    void name(const PassArgs &args)                                                                \
    {                                                                                              \
        const PassArgs a = args;                                                                   \
        run_##name(a);                                                                             \
    }                                                                                              \
    void name##_batch(const PassArgs &args, long count, long stride)                               \
    {                                                                                              \
        BatchArgs a;                                                                               \
        static_cast<PassArgs &>(a) = args;                                                         \
        a.count = count;                                                                           \
        a.stride = stride;                                                                         \
        run_##name(a);                                                                             \
    }

KORVA_LOOP(4, r4_n_f, variant_n<4, Normal4, -1>(a))
KORVA_LOOP(4, r4_n_b, variant_n<4, Normal4, 1>(a))
KORVA_LOOP(4, r4_o_f, variant_o<4, Normal4, -1>(a, 0.0))
KORVA_LOOP(4, r4_o_b, variant_o<4, Normal4, 1>(a, 0.0))
KORVA_LOOP(4, r4_u1_f, variant_u1<4, Normal4Derived, -1>(a))
KORVA_LOOP(4, r4_u1_b, variant_u1<4, Normal4Derived, 1>(a))
KORVA_LOOP(4, r4_u4_f, variant_u4<4, Normal4, -1>(a))
KORVA_LOOP(4, r4_u4_b, variant_u4<4, Normal4, 1>(a))
KORVA_LOOP(4, r4_fma_n_f, variant_n<4, Fma4, -1>(a))
KORVA_LOOP(4, r4_fma_n_b, variant_n<4, Fma4, 1>(a))
KORVA_LOOP(4, r4_fma_o_f, variant_o<4, Fma4, -1>(a, 0.0))
KORVA_LOOP(4, r4_fma_o_b, variant_o<4, Fma4, 1>(a, 0.0))
KORVA_LOOP(4, r4_fma_u1_f, variant_u1<4, Fma4, -1>(a))
KORVA_LOOP(4, r4_fma_u1_b, variant_u1<4, Fma4, 1>(a))
KORVA_LOOP(4, r4_fma_u4_f, variant_u4<4, Fma4, -1>(a))
KORVA_LOOP(4, r4_fma_u4_b, variant_u4<4, Fma4, 1>(a))
KORVA_LOOP(8, r8_n_f, variant_n<8, Normal8, -1>(a))
KORVA_LOOP(8, r8_n_b, variant_n<8, Normal8, 1>(a))
KORVA_LOOP(8, r8_o_f, variant_o<8, Normal8, -1>(a, normal_half_root(a)))
KORVA_LOOP(8, r8_o_b, variant_o<8, Normal8, 1>(a, normal_half_root(a)))
KORVA_LOOP(8, r8_u1_f, variant_u1<8, Normal8, -1>(a))
KORVA_LOOP(8, r8_u1_b, variant_u1<8, Normal8, 1>(a))
KORVA_LOOP(8, r8_fma_n_f, variant_n<8, Fma8, -1>(a))
KORVA_LOOP(8, r8_fma_n_b, variant_n<8, Fma8, 1>(a))
KORVA_LOOP(8, r8_fma_o_f, variant_o<8, Fma8, -1>(a, fma_half_root(a)))
KORVA_LOOP(8, r8_fma_o_b, variant_o<8, Fma8, 1>(a, fma_half_root(a)))
KORVA_LOOP(8, r8_fma_u1_f, variant_u1<8, Fma8, -1>(a))
KORVA_LOOP(8, r8_fma_u1_b, variant_u1<8, Fma8, 1>(a))

#undef KORVA_LOOP
#undef KORVA_INLINE
