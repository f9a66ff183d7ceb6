#pragma once
#include <cstdint>
#include <utility>

#include "model/lattice.h"

// A lattice together with its size, released when its owner goes.
class OwnedLattice {
public:
    OwnedLattice() = default;
    // cells is null when the lattice could not be made.
    OwnedLattice(std::uint32_t width, std::uint32_t height)
        : cells_(createLattice(width, height, 0)), width_(width), height_(height)
    {
    }
    // Takes over a lattice made with createLattice.
    OwnedLattice(Lattice cells, std::uint32_t width, std::uint32_t height)
        : cells_(cells), width_(width), height_(height)
    {
    }
    OwnedLattice(OwnedLattice&& other) noexcept
        : cells_(std::exchange(other.cells_, nullptr)), width_(other.width_), height_(other.height_)
    {
    }
    OwnedLattice& operator=(OwnedLattice&& other) noexcept
    {
        std::swap(cells_, other.cells_);
        width_ = other.width_;
        height_ = other.height_;
        return *this;
    }
    OwnedLattice(const OwnedLattice&) = delete;
    OwnedLattice& operator=(const OwnedLattice&) = delete;
    ~OwnedLattice() { destroyLattice(cells_); }

    Lattice cells() const { return cells_; }
    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    std::uint64_t cellCount() const { return std::uint64_t(width_) * height_; }

private:
    Lattice cells_ = nullptr;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
};
