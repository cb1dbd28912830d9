#pragma once

#include <cstdint>
#include <cstring>

#if defined (__SSE2__) || defined (_M_X64) || (defined (_M_IX86_FP) && _M_IX86_FP >= 2)
 #include <emmintrin.h>
 #define VORTANE_CHAIN_SSE2 1
#else
 #define VORTANE_CHAIN_SSE2 0
#endif

/** Four float lanes and two double lanes, for running the left and right channel (and, where a
    stage has them, a third state such as the linked gain) through the same instructions.

    Every operation is the plain IEEE operation on each lane, so a lane gives the same bits as the
    same scalar expression evaluated in the same order; that is what lets the chain move both
    channels into one register without changing its output. Comparisons give all-ones or all-zero
    lanes, which select() uses as masks. */
namespace ChainVector
{
#if VORTANE_CHAIN_SSE2
    struct Float4
    {
        __m128 v;

        static Float4 broadcast (float x) noexcept                       { return { _mm_set1_ps (x) }; }
        static Float4 lanes (float a, float b, float c, float d) noexcept { return { _mm_setr_ps (a, b, c, d) }; }
        static Float4 zero() noexcept                                    { return { _mm_setzero_ps() }; }

        /** Lanes 0 and 1 from two floats in memory, lanes 2 and 3 zero. */
        static Float4 loadPair (const float* left, const float* right) noexcept
        {
            return { _mm_unpacklo_ps (_mm_load_ss (left), _mm_load_ss (right)) };
        }

        /** Lane 0 from memory, lanes 1 to 3 zero. */
        static Float4 loadSingle (const float* p) noexcept { return { _mm_load_ss (p) }; }

        /** Lanes 0 and 1 from two neighbouring floats, lanes 2 and 3 zero. */
        static Float4 loadAdjacentPair (const float* p) noexcept
        {
            return { _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (p)) };
        }

        /** Lanes 0 and 1 to two neighbouring floats. */
        void storeAdjacentPair (float* p) const noexcept { _mm_storel_pi (reinterpret_cast<__m64*> (p), v); }

        void storeLane0 (float* p) const noexcept { _mm_store_ss (p, v); }
        void storeLane1 (float* p) const noexcept { _mm_store_ss (p, _mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1))); }

        float lane0() const noexcept { return _mm_cvtss_f32 (v); }
        float lane1() const noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1))); }
        float lane2() const noexcept { return _mm_cvtss_f32 (_mm_movehl_ps (v, v)); }

        /** Lane 1 copied into lane 0, lanes 1 to 3 unchanged. */
        Float4 lane1IntoLane0() const noexcept { return { _mm_move_ss (v, _mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1))) }; }

        /** Lane 2 in both of lanes 0 and 1. */
        Float4 lane2InLow() const noexcept { return { _mm_shuffle_ps (v, v, _MM_SHUFFLE (2, 2, 2, 2)) }; }

        /** Lanes 0 and 1 of this, lanes 2 and 3 from lanes 0 and 1 of high. */
        Float4 withHigh (Float4 high) const noexcept { return { _mm_movelh_ps (v, high.v) }; }

        /** Lanes 2 and 3 moved to lanes 0 and 1. */
        Float4 high() const noexcept { return { _mm_movehl_ps (v, v) }; }

        /** Lanes 0 and 1, with lane 2 set to x. */
        Float4 withLane2 (float x) const noexcept { return { _mm_movelh_ps (v, _mm_set_ss (x)) }; }

        /** Bit i set when lane i has its sign bit (for masks: is all-ones). */
        int signMask() const noexcept { return _mm_movemask_ps (v); }
    };

    inline Float4 operator+ (Float4 a, Float4 b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
    inline Float4 operator- (Float4 a, Float4 b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
    inline Float4 operator* (Float4 a, Float4 b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }
    inline Float4 operator/ (Float4 a, Float4 b) noexcept { return { _mm_div_ps (a.v, b.v) }; }

    inline Float4 operator< (Float4 a, Float4 b) noexcept  { return { _mm_cmplt_ps (a.v, b.v) }; }
    inline Float4 operator> (Float4 a, Float4 b) noexcept  { return { _mm_cmpgt_ps (a.v, b.v) }; }
    inline Float4 operator<= (Float4 a, Float4 b) noexcept { return { _mm_cmple_ps (a.v, b.v) }; }
    inline Float4 operator>= (Float4 a, Float4 b) noexcept { return { _mm_cmpge_ps (a.v, b.v) }; }
    inline Float4 operator& (Float4 a, Float4 b) noexcept  { return { _mm_and_ps (a.v, b.v) }; }
    inline Float4 operator| (Float4 a, Float4 b) noexcept  { return { _mm_or_ps (a.v, b.v) }; }

    /** Lanes where neither a nor b is NaN. */
    inline Float4 ordered (Float4 a, Float4 b) noexcept { return { _mm_cmpord_ps (a.v, b.v) }; }

    /** mask ? a : b, lane by lane. */
    inline Float4 select (Float4 mask, Float4 a, Float4 b) noexcept
    {
        return { _mm_or_ps (_mm_and_ps (mask.v, a.v), _mm_andnot_ps (mask.v, b.v)) };
    }

    inline Float4 abs (Float4 a) noexcept
    {
        return { _mm_and_ps (a.v, _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff))) };
    }

    /** The sign bit of a on the magnitude of b. */
    inline Float4 copySign (Float4 magnitude, Float4 sign) noexcept
    {
        const auto signBit = _mm_castsi128_ps (_mm_set1_epi32 (static_cast<int> (0x80000000u)));
        return { _mm_or_ps (_mm_andnot_ps (signBit, magnitude.v), _mm_and_ps (signBit, sign.v)) };
    }

    //==============================================================================================
    struct Double2
    {
        __m128d v;

        static Double2 broadcast (double x) noexcept { return { _mm_set1_pd (x) }; }
        static Double2 lanes (double a, double b) noexcept { return { _mm_setr_pd (a, b) }; }
        static Double2 zero() noexcept { return { _mm_setzero_pd() }; }

        double lane0() const noexcept { return _mm_cvtsd_f64 (v); }
        double lane1() const noexcept { return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); }

        /** Lanes 0 and 1 of a, widened. */
        static Double2 fromLow (Float4 a) noexcept { return { _mm_cvtps_pd (a.v) }; }

        /** Both lanes rounded to float, in lanes 0 and 1 (lanes 2 and 3 zero). */
        Float4 toFloat() const noexcept { return { _mm_cvtpd_ps (v) }; }

        std::uint64_t bits0() const noexcept { return (std::uint64_t) _mm_cvtsi128_si64 (_mm_castpd_si128 (v)); }
        std::uint64_t bits1() const noexcept { return (std::uint64_t) _mm_cvtsi128_si64 (_mm_castpd_si128 (_mm_unpackhi_pd (v, v))); }

        static Double2 fromBits (std::uint64_t lane0, std::uint64_t lane1) noexcept
        {
            return { _mm_castsi128_pd (_mm_set_epi64x ((long long) lane1, (long long) lane0)) };
        }

        /** 2^n for the integer n that the lanes hold after adding roundingShifter (1.5 * 2^52) to
            a value of magnitude below 2^31: the integer sits in the low mantissa bits. */
        Double2 powerOfTwoFromShifted() const noexcept
        {
            const auto exponent = _mm_slli_epi64 (_mm_castpd_si128 (v), 52);
            return { _mm_castsi128_pd (_mm_add_epi64 (exponent, _mm_castpd_si128 (_mm_set1_pd (1.0)))) };
        }
    };

    inline Double2 operator+ (Double2 a, Double2 b) noexcept { return { _mm_add_pd (a.v, b.v) }; }
    inline Double2 operator- (Double2 a, Double2 b) noexcept { return { _mm_sub_pd (a.v, b.v) }; }
    inline Double2 operator* (Double2 a, Double2 b) noexcept { return { _mm_mul_pd (a.v, b.v) }; }
    inline Double2 operator/ (Double2 a, Double2 b) noexcept { return { _mm_div_pd (a.v, b.v) }; }

#else
    //==============================================================================================
    // Plain lanes for targets without SSE2; the same arithmetic, one lane at a time.
    struct Float4
    {
        float v[4];

        static Float4 broadcast (float x) noexcept                       { return { { x, x, x, x } }; }
        static Float4 lanes (float a, float b, float c, float d) noexcept { return { { a, b, c, d } }; }
        static Float4 zero() noexcept                                    { return { { 0.0f, 0.0f, 0.0f, 0.0f } }; }
        static Float4 loadPair (const float* left, const float* right) noexcept { return { { *left, *right, 0.0f, 0.0f } }; }
        static Float4 loadSingle (const float* p) noexcept              { return { { *p, 0.0f, 0.0f, 0.0f } }; }
        static Float4 loadAdjacentPair (const float* p) noexcept        { return { { p[0], p[1], 0.0f, 0.0f } }; }
        void storeAdjacentPair (float* p) const noexcept                  { p[0] = v[0]; p[1] = v[1]; }
        void storeLane0 (float* p) const noexcept                         { *p = v[0]; }
        void storeLane1 (float* p) const noexcept                         { *p = v[1]; }

        float lane0() const noexcept { return v[0]; }
        float lane1() const noexcept { return v[1]; }
        float lane2() const noexcept { return v[2]; }
        Float4 lane1IntoLane0() const noexcept     { return { { v[1], v[1], v[2], v[3] } }; }
        Float4 lane2InLow() const noexcept         { return { { v[2], v[2], v[2], v[2] } }; }
        Float4 withHigh (Float4 h) const noexcept  { return { { v[0], v[1], h.v[0], h.v[1] } }; }
        Float4 high() const noexcept               { return { { v[2], v[3], v[2], v[3] } }; }
        Float4 withLane2 (float x) const noexcept  { return { { v[0], v[1], x, 0.0f } }; }

        int signMask() const noexcept
        {
            int mask = 0;

            for (int i = 0; i < 4; ++i)
            {
                std::uint32_t bits;
                std::memcpy (&bits, v + i, sizeof (bits));
                mask |= (int) (bits >> 31) << i;
            }

            return mask;
        }
    };

    namespace Detail
    {
        template <typename Op>
        Float4 map (Float4 a, Float4 b, Op op) noexcept
        {
            Float4 r;

            for (int i = 0; i < 4; ++i)
                r.v[i] = op (a.v[i], b.v[i]);

            return r;
        }

        inline float maskOf (bool condition) noexcept
        {
            const std::uint32_t bits = condition ? 0xffffffffu : 0u;
            float f;
            std::memcpy (&f, &bits, sizeof (f));
            return f;
        }

        inline std::uint32_t bitsOf (float f) noexcept
        {
            std::uint32_t bits;
            std::memcpy (&bits, &f, sizeof (bits));
            return bits;
        }

        inline float floatOf (std::uint32_t bits) noexcept
        {
            float f;
            std::memcpy (&f, &bits, sizeof (f));
            return f;
        }
    }

    inline Float4 operator+ (Float4 a, Float4 b) noexcept  { return Detail::map (a, b, [] (float x, float y) { return x + y; }); }
    inline Float4 operator- (Float4 a, Float4 b) noexcept  { return Detail::map (a, b, [] (float x, float y) { return x - y; }); }
    inline Float4 operator* (Float4 a, Float4 b) noexcept  { return Detail::map (a, b, [] (float x, float y) { return x * y; }); }
    inline Float4 operator/ (Float4 a, Float4 b) noexcept  { return Detail::map (a, b, [] (float x, float y) { return x / y; }); }
    inline Float4 operator< (Float4 a, Float4 b) noexcept  { return Detail::map (a, b, [] (float x, float y) { return Detail::maskOf (x < y); }); }
    inline Float4 operator> (Float4 a, Float4 b) noexcept  { return Detail::map (a, b, [] (float x, float y) { return Detail::maskOf (x > y); }); }
    inline Float4 operator<= (Float4 a, Float4 b) noexcept { return Detail::map (a, b, [] (float x, float y) { return Detail::maskOf (x <= y); }); }
    inline Float4 operator>= (Float4 a, Float4 b) noexcept { return Detail::map (a, b, [] (float x, float y) { return Detail::maskOf (x >= y); }); }
    inline Float4 ordered (Float4 a, Float4 b) noexcept    { return Detail::map (a, b, [] (float x, float y) { return Detail::maskOf (x == x && y == y); }); }

    inline Float4 operator& (Float4 a, Float4 b) noexcept
    {
        return Detail::map (a, b, [] (float x, float y) { return Detail::floatOf (Detail::bitsOf (x) & Detail::bitsOf (y)); });
    }

    inline Float4 operator| (Float4 a, Float4 b) noexcept
    {
        return Detail::map (a, b, [] (float x, float y) { return Detail::floatOf (Detail::bitsOf (x) | Detail::bitsOf (y)); });
    }

    inline Float4 select (Float4 mask, Float4 a, Float4 b) noexcept
    {
        Float4 r;

        for (int i = 0; i < 4; ++i)
            r.v[i] = Detail::bitsOf (mask.v[i]) != 0 ? a.v[i] : b.v[i];

        return r;
    }

    inline Float4 abs (Float4 a) noexcept
    {
        return Detail::map (a, a, [] (float x, float) { return Detail::floatOf (Detail::bitsOf (x) & 0x7fffffffu); });
    }

    inline Float4 copySign (Float4 magnitude, Float4 sign) noexcept
    {
        return Detail::map (magnitude, sign, [] (float m, float s)
                            { return Detail::floatOf ((Detail::bitsOf (m) & 0x7fffffffu) | (Detail::bitsOf (s) & 0x80000000u)); });
    }

    struct Double2
    {
        double v[2];

        static Double2 broadcast (double x) noexcept { return { { x, x } }; }
        static Double2 lanes (double a, double b) noexcept { return { { a, b } }; }
        static Double2 zero() noexcept { return { { 0.0, 0.0 } }; }
        double lane0() const noexcept { return v[0]; }
        double lane1() const noexcept { return v[1]; }
        static Double2 fromLow (Float4 a) noexcept  { return { { (double) a.v[0], (double) a.v[1] } }; }
        Float4 toFloat() const noexcept              { return { { (float) v[0], (float) v[1], 0.0f, 0.0f } }; }

        std::uint64_t bits0() const noexcept { std::uint64_t b; std::memcpy (&b, v, sizeof (b)); return b; }
        std::uint64_t bits1() const noexcept { std::uint64_t b; std::memcpy (&b, v + 1, sizeof (b)); return b; }

        static Double2 fromBits (std::uint64_t lane0, std::uint64_t lane1) noexcept
        {
            Double2 r;
            std::memcpy (r.v, &lane0, sizeof (lane0));
            std::memcpy (r.v + 1, &lane1, sizeof (lane1));
            return r;
        }

        Double2 powerOfTwoFromShifted() const noexcept
        {
            constexpr std::uint64_t one = 0x3ff0000000000000ull;
            return fromBits ((bits0() << 52) + one, (bits1() << 52) + one);
        }
    };

    inline Double2 operator+ (Double2 a, Double2 b) noexcept { return { { a.v[0] + b.v[0], a.v[1] + b.v[1] } }; }
    inline Double2 operator- (Double2 a, Double2 b) noexcept { return { { a.v[0] - b.v[0], a.v[1] - b.v[1] } }; }
    inline Double2 operator* (Double2 a, Double2 b) noexcept { return { { a.v[0] * b.v[0], a.v[1] * b.v[1] } }; }
    inline Double2 operator/ (Double2 a, Double2 b) noexcept { return { { a.v[0] / b.v[0], a.v[1] / b.v[1] } }; }
#endif

    //==============================================================================================
    // JUCE's jmax and jlimit lane by lane, with their results for NaN and signed zeros: jmax (a, b)
    // is (a < b ? b : a), so a NaN in a stays, and jlimit (lo, hi, x) passes a NaN x through.
   #if VORTANE_CHAIN_SSE2
    // maxps and minps return their second operand when the comparison fails.
    inline Float4 max (Float4 a, Float4 b) noexcept { return { _mm_max_ps (b.v, a.v) }; }

    inline Float4 limit (Float4 lower, Float4 upper, Float4 x) noexcept
    {
        // Below lower means below upper too, so testing the upper bound first changes nothing.
        return { _mm_max_ps (lower.v, _mm_min_ps (upper.v, x.v)) };
    }
   #else
    inline Float4 max (Float4 a, Float4 b) noexcept { return select (a < b, b, a); }

    inline Float4 limit (Float4 lower, Float4 upper, Float4 x) noexcept
    {
        return select (x < lower, lower, select (upper < x, upper, x));
    }
   #endif
}
