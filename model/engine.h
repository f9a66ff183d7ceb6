#pragma once
#include <cstdint>
#include <vector>

#include "model/lattice.h"

// Takes many persuasion steps on one lattice quickly, with exactly the result
// of stepAtRandomSite called once per step: the same cells and the same
// generator state after every run, for every size from 1 x 1 up.
//
// It prepares, for every column and every row, where a pair and its block lie
// for either coin, so a step is three generator draws (four below certain
// persuasion), two table lookups, two loads and, when the pair agrees, eight
// two-byte stores. The engine keeps pointers into the lattice: the lattice
// must outlive it and keep its size.
class StepEngine {
public:
    // probBelief: the probability of persuasion of every step (persuasionStep).
    StepEngine(Lattice cells, std::uint32_t width, std::uint32_t height, float probBelief);

    // Takes `steps` steps, each at a site chosen as the main loop chooses it
    // (three draws: column, row, coin, and the persuasion draw below
    // certain persuasion), advancing generatorState.
    void run(std::uint64_t steps, std::uint32_t& generatorState) const;

private:
    // Indexed by column x 2 + coin. The pair's two columns (the same column
    // for a vertical pair) and the block's outermost columns, clamped to the
    // lattice; entries whose coin has no partner point at a pair of
    // sentinels that never agree.
    struct ColumnPlan {
        std::uint8_t* pairFirst;
        std::uint8_t* pairLast;
        std::uint8_t* blockLeft;
        std::uint8_t* blockRight;
    };
    // Indexed by row x 2 + coin. The pair's rows, and where the two spans
    // that cover the block's rows start within a column.
    struct RowPlan {
        std::uint32_t pairFirst;
        std::uint32_t pairLast;
        std::uint32_t spanLow;
        std::uint32_t spanHigh;
    };
    struct Site {
        const ColumnPlan* column;
        const RowPlan* row;
    };

    template <typename Span, bool FarMemory, bool Persuasion>
    void runWith(std::uint64_t steps, std::uint32_t& generatorState) const;
    template <typename Span, bool FarMemory>
    void runPersuading(std::uint64_t steps, std::uint32_t& generatorState) const;

    std::uint32_t height_;
    bool farMemory_;
    bool drawsForPersuasion_;
    // Persuasion draws below this persuade (drawBelow); the others do not.
    std::uint32_t persuadingDraws_;
    std::uint64_t columnScale_;
    std::uint64_t rowScale_;
    std::vector<std::uint8_t> zeros_;
    std::vector<std::uint8_t> ones_;
    // The plan of a step whose pair is not persuaded: sentinels that never agree.
    ColumnPlan unpersuaded_;
    std::vector<ColumnPlan> columns_;
    std::vector<RowPlan> rows_;
};
