/*
 * Tests the terminal progress bar. A ProgressBar writes to its stream only when shown, and at
 * destruction it leaves a full final line ended by a newline. progressLine builds one line from
 * the totals, the counts done and the seconds elapsed: a 40-cell bar, the percentage, the runs or
 * steps and points counted, the elapsed time and, when there is a pace to go by, the time left.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "batch/progressbar.h"

namespace {

TEST(ProgressBar, DrawsOnlyWhenShownAndEndsItsLineFull)
{
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown);
        std::ostringstream terminal;
        {
            ProgressBar bar(terminal, ProgressTotals{1, 0, 400}, shown);
            // stepsDone() gives a counter that the bar reads. The bar is destroyed at the closing
            // brace, and that draws the last line.
            bar.stepsDone() += 400;
        }
        const std::string text = terminal.str();
        if (!shown) {
            EXPECT_EQ(text, "");
            continue;
        }
        // Lines are redrawn in place after a carriage return, so the last one starts at the final
        // '\r'.
        const std::string lastLine = text.substr(text.rfind('\r'));
        EXPECT_EQ(lastLine.rfind("\r[" + std::string(40, '#') + "] 100.0%  400 / 400 steps  0:00 elapsed", 0), 0u)
            << lastLine;
        EXPECT_EQ(lastLine.back(), '\n');
    }
}

TEST(ProgressBar, CountsRunsAndPointsWithTheTimeLeftAtThePaceSoFar)
{
    struct Case {
        ProgressTotals totals;
        ProgressCounts done;
        double elapsed;
        const char* line;
    };
    const std::string half = "[" + std::string(20, '#') + std::string(20, ' ') + "]";
    // The time left is elapsed x remaining / done: 12 s at 90 of 200 runs gives about 14.7 s,
    // shown as 0:15. With one run in total the bar counts steps, so 250 of 1000 steps in 61 s
    // leaves 183 s, shown as 3:03. No time left is shown at 0% or at 100%, and a total of 0 points
    // hides the points count.
    const Case cases[] = {
        {{200, 4, 1000}, {90, 1, 5}, 12.0,
         "[##################                      ]  45.0%  90 / 200 runs  1 / 4 points  0:12 elapsed, 0:15 left"},
        {{10, 0, 1000}, {5, 0, 0}, 3600.0,
         "[####################                    ]  50.0%  5 / 10 runs  1:00:00 elapsed, 1:00:00 left"},
        {{10, 0, 1000}, {0, 0, 0}, 7.0, "[                                        ]   0.0%  0 / 10 runs  0:07 elapsed"},
        {{1, 0, 1000}, {0, 0, 250}, 61.0,
         "[##########                              ]  25.0%  250 / 1000 steps  1:01 elapsed, 3:03 left"},
        {{3, 1, 10}, {3, 1, 30}, 2.4, "[########################################] 100.0%  3 / 3 runs  1 / 1 points  "
                                      "0:02 elapsed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(progressLine(c.totals, c.done, c.elapsed), c.line);
    }
}

}  // namespace
