#include "model/bitlattice.h"

#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>

namespace {

// The size of a large page on x86-64 Linux; smaller blocks take the usual memory.
constexpr std::size_t kLargePage = std::size_t(2) << 20;

}  // namespace
#endif

template <typename T>
T* LargePageAllocator<T>::allocate(std::size_t count)
{
    const std::size_t bytes = count * sizeof(T);
#if defined(__linux__)
    if (bytes >= kLargePage) {
        const std::size_t pages = (bytes + kLargePage - 1) / kLargePage * kLargePage;
        void* memory = std::aligned_alloc(kLargePage, pages);
        if (!memory)
            throw std::bad_alloc();
        // Advice only: without large pages the memory serves as it is.
        madvise(memory, pages, MADV_HUGEPAGE);
        return static_cast<T*>(memory);
    }
#endif
    return static_cast<T*>(::operator new(bytes));
}

template <typename T>
void LargePageAllocator<T>::deallocate(T* memory, std::size_t count)
{
#if defined(__linux__)
    if (count * sizeof(T) >= kLargePage) {
        std::free(memory);
        return;
    }
#endif
    (void)count;
    ::operator delete(memory);
}

template struct LargePageAllocator<std::uint64_t>;

BitLattice::BitLattice(std::uint32_t width, std::uint32_t height)
    : width_(width), height_(height), words_(bytesFor(width, height) / sizeof(std::uint64_t), 0)
{
}

std::uint64_t BitLattice::bytesFor(std::uint32_t width, std::uint32_t height)
{
    return (std::uint64_t(width) + 63) / 64 * (std::uint64_t(height) + kSpareWords) * sizeof(std::uint64_t);
}

std::uint64_t BitLattice::ones() const
{
    std::uint64_t count = 0;
    for (const std::uint64_t word : words_)
        count += std::uint64_t(__builtin_popcountll(word));
    return count;
}

// Both go a band at a time, so that the byte lattice's 64 columns are read
// or written in order, each from its own position in the cache.
void BitLattice::load(const Lattice cells)
{
    for (std::uint32_t band = 0; band < bands(); ++band) {
        const std::uint32_t first = band * 64;
        const std::uint32_t count = width_ - first < 64 ? width_ - first : 64;
        std::uint64_t* bandWords = &words_[std::size_t(band) * bandStride()];
        for (std::uint32_t j = 0; j < height_; ++j) {
            std::uint64_t bits = 0;
            for (std::uint32_t k = 0; k < count; ++k)
                bits |= std::uint64_t(cells[first + k][j] & 1) << k;
            bandWords[j] = bits;
        }
    }
}

void BitLattice::store(Lattice cells) const
{
    for (std::uint32_t band = 0; band < bands(); ++band) {
        const std::uint32_t first = band * 64;
        const std::uint32_t count = width_ - first < 64 ? width_ - first : 64;
        const std::uint64_t* bandWords = &words_[std::size_t(band) * bandStride()];
        for (std::uint32_t j = 0; j < height_; ++j)
            for (std::uint32_t k = 0; k < count; ++k)
                cells[first + k][j] = static_cast<std::uint8_t>((bandWords[j] >> k) & 1);
    }
}
