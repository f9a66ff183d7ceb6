#pragma once
#include <cstdint>
#include <type_traits>

// A number 0 to bound - 1, every one equally likely, from draws of `Bits`
// uniform bits, without modulo bias: Lemire's multiply-and-reject. The draw
// x scaled by bound, x x bound / 2^Bits, falls on each result for exactly
// floor(2^Bits / bound) draws once the draws whose low part (x x bound
// modulo 2^Bits) is below 2^Bits modulo bound are refused and drawn again.
// The remainder is computed only when the low part is below bound, which
// for the sides of a lattice is rare.
template <unsigned Bits, typename Draw>
std::uint32_t boundedDraw(std::uint32_t bound, Draw&& draw)
{
    static_assert(Bits >= 1 && Bits <= 64, "draws of 1 to 64 bits");
    // Wide enough for a draw times a 32-bit bound.
    using Wide = std::conditional_t<(Bits <= 32), std::uint64_t, unsigned __int128>;
    constexpr Wide kMask = (Wide(1) << Bits) - 1;
    Wide product = Wide(draw()) * bound;
    if ((product & kMask) < bound) {
        const Wide refused = ((kMask - bound) + 1) % bound;  // 2^Bits modulo bound
        while ((product & kMask) < refused)
            product = Wide(draw()) * bound;
    }
    return static_cast<std::uint32_t>(product >> Bits);
}
