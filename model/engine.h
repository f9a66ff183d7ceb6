#pragma once
#include <cstdint>
#include <vector>

#include "model/lattice.h"
#include "model/observables.h"
#include "model/sitechoice.h"

// Takes many persuasion steps on one lattice quickly, with exactly the result
// of stepAtRandomSite called once per step with the same generator, site
// choice and probability of persuasion: the same cells and the same
// generator state after every run, for every size from 1 x 1 up.
//
// It prepares, for every column and every row, where a pair and its block lie
// for either coin, so a step is its draws (column, row, coin, and the
// persuasion draw below certain persuasion), two table lookups, two loads
// and, when the pair agrees, eight two-byte stores. The engine keeps pointers
// into the lattice: the lattice must outlive it and keep its size.
class StepEngine {
public:
    // probBelief: the probability of persuasion of every step (persuasionStep).
    StepEngine(Lattice cells, std::uint32_t width, std::uint32_t height, float probBelief,
               SiteChoice sites = SiteChoice::Original, Boundary boundary = Boundary::Open);

    // Takes `steps` steps with the engine's site choice, drawing from
    // generator: an OriginalGenerator, or a Pcg64Generator where the
    // vellomar_pcg64 library is linked.
    template <typename Generator>
    void run(std::uint64_t steps, Generator& generator) const;

    // The same on the original generator's state, as the desktop program keeps it.
    void run(std::uint64_t steps, std::uint32_t& generatorState) const;

    // The same steps, keeping the observables of the engine's lattice up to
    // date: with every cell they change when the steps are few beside the
    // lattice's cells, or by marking what they write and counting once at
    // the end when they are many; exact either way. Loops of their own, so
    // the steps above pay nothing for them.
    template <typename Generator>
    void run(std::uint64_t steps, Generator& generator, LatticeObservables& observed) const;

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
    // that cover the block's rows start within a column. A block that wraps
    // round the top and bottom rows of a periodic lattice has no such spans:
    // its plan says so with spanLow above spanHigh, which no other plan has.
    struct RowPlan {
        std::uint32_t pairFirst;
        std::uint32_t pairLast;
        std::uint32_t spanLow;
        std::uint32_t spanHigh;
    };
    // The columns of a column plan's pointers, for the observing loop.
    struct ColumnIndices {
        std::uint32_t pairFirst;
        std::uint32_t pairLast;
        std::uint32_t blockLeft;
        std::uint32_t blockRight;
    };
    // The row plans of the marking loop of a long observing run: the pair's
    // rows, and a window of four cells from `first` within a column that
    // holds the block's rows, the bytes of `inBlock` (0xFF each); the block
    // takes the opinion and its mark there (LatticeObservables::Marks). A
    // plan whose block wraps round the top and bottom, and every plan of a
    // lattice under four rows, has no window (inBlock 0): its blocks are
    // written a cell at a time.
    struct MarkedRowPlan {
        std::uint32_t pairFirst;
        std::uint32_t pairLast;
        std::uint32_t first;
        std::uint32_t inBlock;
    };
    // A step's plans, with the row plans of its loop.
    template <typename Row>
    struct Site {
        const ColumnPlan* column;
        const Row* row;
    };
    // How a step loop keeps the observables: not at all; following every
    // cell a step changes, for runs short beside the lattice; or marking
    // what the steps write and counting once at the end, for long runs.
    enum class Observing { Nothing, EveryChange, AtTheEnd };

    // The observing run of many steps, instantiated apart from the other
    // loops so that the compiler treats those as it always did.
    template <typename Generator>
    void runMarking(std::uint64_t steps, Generator& generator, LatticeObservables& observed) const;

    template <Observing How, typename Generator>
    void runObserving(std::uint64_t steps, Generator& generator, LatticeObservables* observed) const;

    template <Observing How, typename Sites, typename Generator>
    void runSites(std::uint64_t steps, Generator& generator, LatticeObservables* observed) const;

    template <Observing How, typename Span, bool FarMemory, typename Draws, typename Generator>
    void runPersuading(std::uint64_t steps, const Draws& draws, Generator& generator,
                       LatticeObservables* observed) const;

    template <typename Span, bool FarMemory, bool Persuasion, Observing How, bool Wraps, typename Draws,
              typename Generator>
    void runWith(std::uint64_t steps, Draws draws, Generator& generator, LatticeObservables* observed) const;

    // Calls visit(column's cells, column, row) for every cell of the block
    // of column plan `columnPlan` and row plan `row`, a cell at a time, its
    // rows taken round the top and bottom when they wrap; a cell that the
    // block covers twice is visited twice. Spans of Span cells. Out of the
    // step loops: the blocks it takes are rare, and inlined it would cost
    // the loops' registers.
    template <typename Span, typename Visit>
    [[gnu::noinline]] void eachBlockCell(std::size_t columnPlan, const RowPlan* row, Visit visit) const;

    std::uint32_t width_;
    std::uint32_t height_;
    float probBelief_;
    SiteChoice sites_;
    bool farMemory_;
    // Whether some row plans wrap (see RowPlan).
    bool wraps_;
    // Whether some marked row plans have no window (see MarkedRowPlan).
    bool unwindowed_;
    std::vector<std::uint8_t> zeros_;
    std::vector<std::uint8_t> ones_;
    // The plan of a step whose pair is not persuaded: sentinels that never agree.
    ColumnPlan unpersuaded_;
    std::vector<ColumnPlan> columns_;
    std::vector<ColumnIndices> columnIndices_;
    std::vector<RowPlan> rows_;
    std::vector<MarkedRowPlan> markedRows_;
};
