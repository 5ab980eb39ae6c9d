// The inverse DCT with WebAssembly's 128-bit SIMD, for the browser: the arithmetic and
// bytes of jpeg_idct_store_scalar, four lines a vector. The block is held as two halves,
// left[k] columns 0..3 of row k and right[k] columns 4..7; blocks whose lower rows or
// right columns are all zero, the common case in photographs, skip the terms and the
// half that stay zero.
#include "image/jpeg_wasm.h"

#if OMBREL_WASM_VECTOR
#include <wasm_simd128.h>

// M(a, K) = (a * K) >> 9 with the 32-bit product, the constants being jpeg_idct.cpp's:
// 724 = 512 sqrt(2), 946, 1337 and 554 from cos(pi/8) and cos(3pi/8).
static inline v128_t idct_mul(v128_t a, int32_t k) { return wasm_i32x4_shr(wasm_i32x4_mul(a, wasm_i32x4_splat(k)), 9); }

// The transform of four lines, input x_k of line j in lane j of x[k]. With `upper_zero`,
// x[4..7] are known to be zero: those terms drop out, which changes no result (0 added,
// M(0, K) = 0), only the work.
template <bool upper_zero>
static inline void idct_lines(v128_t* x)
{
    const v128_t zero = wasm_i32x4_const_splat(0);
    const v128_t x4 = upper_zero ? zero : x[4], x5 = upper_zero ? zero : x[5];
    const v128_t x6 = upper_zero ? zero : x[6], x7 = upper_zero ? zero : x[7];
    const v128_t t10 = upper_zero ? x[0] : wasm_i32x4_add(x[0], x4);
    const v128_t t11 = upper_zero ? x[0] : wasm_i32x4_sub(x[0], x4);
    const v128_t t13 = upper_zero ? x[2] : wasm_i32x4_add(x[2], x6);
    const v128_t t12 = wasm_i32x4_sub(idct_mul(upper_zero ? x[2] : wasm_i32x4_sub(x[2], x6), 724), t13);
    const v128_t e0 = wasm_i32x4_add(t10, t13);
    const v128_t e3 = wasm_i32x4_sub(t10, t13);
    const v128_t e1 = wasm_i32x4_add(t11, t12);
    const v128_t e2 = wasm_i32x4_sub(t11, t12);
    const v128_t z13 = upper_zero ? x[3] : wasm_i32x4_add(x5, x[3]);
    const v128_t z10 = wasm_i32x4_sub(x5, x[3]);
    const v128_t z11 = upper_zero ? x[1] : wasm_i32x4_add(x[1], x7);
    const v128_t z12 = upper_zero ? x[1] : wasm_i32x4_sub(x[1], x7);
    const v128_t o7 = wasm_i32x4_add(z11, z13);
    const v128_t z5 = idct_mul(wasm_i32x4_add(z12, z10), 946);
    const v128_t o6 = wasm_i32x4_sub(wasm_i32x4_sub(z5, idct_mul(z10, 1337)), o7);
    const v128_t o5 = wasm_i32x4_sub(idct_mul(wasm_i32x4_sub(z11, z13), 724), o6);
    const v128_t o4 = wasm_i32x4_add(wasm_i32x4_sub(idct_mul(z12, 554), z5), o5);
    x[0] = wasm_i32x4_add(e0, o7);
    x[7] = wasm_i32x4_sub(e0, o7);
    x[1] = wasm_i32x4_add(e1, o6);
    x[6] = wasm_i32x4_sub(e1, o6);
    x[2] = wasm_i32x4_add(e2, o5);
    x[5] = wasm_i32x4_sub(e2, o5);
    x[4] = wasm_i32x4_add(e3, o4);
    x[3] = wasm_i32x4_sub(e3, o4);
}

// Transposes the 4 x 4 quarter a[0..3] (rows) into b[0..3].
static inline void transpose4(const v128_t* a, v128_t* b)
{
    const v128_t t0 = wasm_i32x4_shuffle(a[0], a[1], 0, 4, 1, 5);
    const v128_t t1 = wasm_i32x4_shuffle(a[0], a[1], 2, 6, 3, 7);
    const v128_t t2 = wasm_i32x4_shuffle(a[2], a[3], 0, 4, 1, 5);
    const v128_t t3 = wasm_i32x4_shuffle(a[2], a[3], 2, 6, 3, 7);
    b[0] = wasm_i64x2_shuffle(t0, t2, 0, 2);
    b[1] = wasm_i64x2_shuffle(t0, t2, 1, 3);
    b[2] = wasm_i64x2_shuffle(t1, t3, 0, 2);
    b[3] = wasm_i64x2_shuffle(t1, t3, 1, 3);
}

// Transposing the block in halves swaps the off-diagonal quarters.
static inline void transpose(v128_t* left, v128_t* right)
{
    v128_t top_left[4], top_right[4], bottom_left[4], bottom_right[4];
    transpose4(left, top_left);
    transpose4(right, top_right);
    transpose4(left + 4, bottom_left);
    transpose4(right + 4, bottom_right);
    for (int i = 0; i < 4; ++i) {
        left[i] = top_left[i];
        right[i] = bottom_left[i];
        left[4 + i] = top_right[i];
        right[4 + i] = bottom_right[i];
    }
}

static inline bool all_zero(const v128_t* x, int from, int to)
{
    v128_t any = x[from];
    for (int i = from + 1; i < to; ++i)
        any = wasm_v128_or(any, x[i]);
    return !wasm_v128_any_true(any);
}

// Dequantisation, columns in parallel (vector k is row k), transpose, rows in parallel,
// transpose back; then >> 12, saturated to 16 bits, + 128 saturating, saturated to
// bytes: the scalar clamp.
void jpeg_idct_store_wasm(int32_t* block, const uint32_t* scale, uint8_t* out, int32_t stride)
{
    v128_t left[8], right[8];
    const v128_t zero = wasm_i32x4_const_splat(0);
    for (int k = 0; k < 8; ++k) {
        int32_t* row = block + 8 * k;
        const uint32_t* factors = scale + 8 * k;
        left[k] = wasm_i32x4_shr(wasm_i32x4_mul(wasm_v128_load(row), wasm_v128_load(factors)), 9);
        right[k] = wasm_i32x4_shr(wasm_i32x4_mul(wasm_v128_load(row + 4), wasm_v128_load(factors + 4)), 9);
        wasm_v128_store(row, zero);
        wasm_v128_store(row + 4, zero);
    }
    // Rows 4..7 all zero leave the column pass's upper inputs zero. Columns 4..7 all zero
    // stay zero through the column pass, and become the row pass's upper inputs.
    const bool lower_rows_zero = all_zero(left, 4, 8) && all_zero(right, 4, 8);
    const bool right_columns_zero = all_zero(right, 0, 8);
    if (lower_rows_zero) {
        idct_lines<true>(left);
        if (!right_columns_zero)
            idct_lines<true>(right);
    } else {
        idct_lines<false>(left);
        if (!right_columns_zero)
            idct_lines<false>(right);
    }
    transpose(left, right);
    if (right_columns_zero) {
        idct_lines<true>(left);
        idct_lines<true>(right);
    } else {
        idct_lines<false>(left);
        idct_lines<false>(right);
    }
    transpose(left, right);
    const v128_t bias = wasm_i16x8_splat(128);
    for (int k = 0; k < 8; k += 2) {
        const v128_t upper = wasm_i16x8_add_sat(wasm_i16x8_narrow_i32x4(wasm_i32x4_shr(left[k], 12), wasm_i32x4_shr(right[k], 12)), bias);
        const v128_t lower =
            wasm_i16x8_add_sat(wasm_i16x8_narrow_i32x4(wasm_i32x4_shr(left[k + 1], 12), wasm_i32x4_shr(right[k + 1], 12)), bias);
        const v128_t bytes = wasm_u8x16_narrow_i16x8(upper, lower);
        wasm_v128_store64_lane(out + k * stride, bytes, 0);
        wasm_v128_store64_lane(out + (k + 1) * stride, bytes, 1);
    }
}

#endif
