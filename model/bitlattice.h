#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/lattice.h"

// Memory for the words of a large lattice, in the processor's large pages
// where the system offers them: a step on a large lattice then finds its
// page in the processor's tables far more often.
template <typename T>
struct LargePageAllocator {
    using value_type = T;
    LargePageAllocator() = default;
    template <typename U>
    LargePageAllocator(const LargePageAllocator<U>&)
    {
    }
    T* allocate(std::size_t count);
    void deallocate(T* memory, std::size_t count);
    template <typename U>
    bool operator==(const LargePageAllocator<U>&) const
    {
        return true;
    }
    template <typename U>
    bool operator!=(const LargePageAllocator<U>&) const
    {
        return false;
    }
};

// A W x H lattice at one bit per cell, in bands of 64 columns: band b holds
// columns 64 b to 64 b + 63, a 64-bit word per row, row after row; cell
// (i, j) is bit i % 64 of word (i / 64) x bandStride() + j. A step's block
// spans three or four rows, so in a band it is a few words one after the
// other. Each band has kSpareWords words past its last row, so that four
// words from any row lie within it; they and the bits beyond the last column
// stay 0.
class BitLattice {
public:
    static constexpr std::uint32_t kSpareWords = 3;

    // A lattice of zeros; throws std::bad_alloc when the memory cannot be had.
    BitLattice(std::uint32_t width, std::uint32_t height);

    // The bytes a lattice of this size takes.
    static std::uint64_t bytesFor(std::uint32_t width, std::uint32_t height);

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    std::uint32_t bandStride() const { return height_ + kSpareWords; }
    std::uint32_t bands() const { return (width_ + 63) / 64; }
    std::uint64_t* words() { return words_.data(); }
    const std::uint64_t* words() const { return words_.data(); }
    std::size_t wordCount() const { return words_.size(); }
    // The cells holding 1.
    std::uint64_t ones() const;

    bool cell(std::uint32_t i, std::uint32_t j) const { return (word(i, j) >> (i % 64)) & 1; }
    void setOne(std::uint32_t i, std::uint32_t j)
    {
        words_[std::size_t(i / 64) * bandStride() + j] |= std::uint64_t(1) << (i % 64);
    }

    // The same cells as a byte lattice of the same size, and back.
    void load(const Lattice cells);
    void store(Lattice cells) const;

    // Fills a lattice of zeros at random as randomFill fills a byte lattice of
    // the same size: the same draws in the same order (column by column, each
    // from the bottom up), so the same cells. It asks `stopped()` before each
    // band of 64 columns, as the fill of a large lattice takes seconds: false
    // when it stopped the fill.
    template <typename Generator, typename Stop>
    bool fillRandom(float probOne, Generator& generator, const Stop& stopped)
    {
        for (std::uint32_t i = 0; i < width_; ++i) {
            if (i % 64 == 0 && stopped())
                return false;
            std::uint64_t* column = &words_[std::size_t(i / 64) * bandStride()];
            const std::uint64_t bit = std::uint64_t(1) << (i % 64);
            for (std::uint32_t j = 0; j < height_; ++j)
                if (generator.drawBelow(probOne))
                    column[j] |= bit;
        }
        return true;
    }

private:
    const std::uint64_t& word(std::uint32_t i, std::uint32_t j) const
    {
        return words_[std::size_t(i / 64) * bandStride() + j];
    }

    std::uint32_t width_;
    std::uint32_t height_;
    std::vector<std::uint64_t, LargePageAllocator<std::uint64_t>> words_;
};
