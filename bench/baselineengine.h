#pragma once
// The stepping engine's plain loop as it stood before the dense layout (one
// byte per cell, plans per column and per row), kept unchanged as the
// baseline the stepping benchmarks measure later engines against. It shares
// the engine's site draws (engineloop::SiteDraws), not its loops: changes to
// the engine's loops leave it as it is.
#include <cstdint>
#include <vector>

#include "model/lattice.h"
#include "model/persuasion.h"
#include "model/sitechoice.h"

class BaselineEngine {
public:
    BaselineEngine(Lattice cells, std::uint32_t width, std::uint32_t height, float probBelief,
                   SiteChoice sites = SiteChoice::Original, Boundary boundary = Boundary::Open);

    // Takes `steps` steps, exactly as stepAtRandomSite would, drawing from
    // an OriginalGenerator or a Pcg64Generator.
    template <typename Generator>
    void run(std::uint64_t steps, Generator& generator) const;

private:
    struct ColumnPlan {
        std::uint8_t* pairFirst;
        std::uint8_t* pairLast;
        std::uint8_t* blockLeft;
        std::uint8_t* blockRight;
    };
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

    template <typename Sites, typename Generator>
    void runSites(std::uint64_t steps, Generator& generator) const;
    template <typename Span, bool FarMemory, bool Persuasion, bool Wraps, typename Draws, typename Generator>
    void runWith(std::uint64_t steps, Draws draws, Generator& generator) const;
    void fillWrapped(const ColumnPlan& column, const RowPlan* row, std::uint8_t value) const;

    std::uint32_t width_;
    std::uint32_t height_;
    float probBelief_;
    SiteChoice sites_;
    bool farMemory_;
    bool wraps_;
    std::vector<std::uint8_t> zeros_;
    std::vector<std::uint8_t> ones_;
    ColumnPlan unpersuaded_;
    std::vector<ColumnPlan> columns_;
    std::vector<RowPlan> rows_;
};
