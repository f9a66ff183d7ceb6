// The headless platform's side of the browser program's end-to-end test:
// runs the program through the same user actions the test takes in the
// browser and writes what the page must then show and write.
// Usage: web_reference OUTPUT_FOLDER CLICK_X CLICK_Y
//   writes, as 472 x 446 RGB rows from the top: start.rgb (after start-up),
//   click.rgb (after a left press at the point), random.rgb (after W = 30,
//   H = 10 and Random); saved.spn (Zapisz of that lattice); prepared.spn (a
//   lattice for Otworz) and opened.rgb (after opening it).
// Usage: web_reference OUTPUT_FOLDER CLICK_X CLICK_Y STEPS
//   writes steps.rgb: a fresh program after the left press, W = 30, H = 10,
//   Random and one frame of STEPS steps.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "files/latticefile.h"
#include "model/lattice.h"
#include "platform/null/null_platform.h"
#include "resources/resource.h"
#include "platform/platform.h"

namespace {

std::string folder;

bool writeScreen(const char* name)
{
    const NullPlatform& platform = nullPlatform();
    std::ofstream out(folder + "/" + name, std::ios::binary);
    for (std::uint32_t y = platform.clientHeight; y-- > 0;) {
        for (std::uint32_t x = 0; x < platform.clientWidth; ++x) {
            const std::uint32_t pixel = screenPixel(x, y);
            const char rgb[3] = {char(pixel >> 16), char(pixel >> 8), char(pixel)};
            out.write(rgb, 3);
        }
    }
    return static_cast<bool>(out);
}

bool answerWith(const std::string& path)
{
    nullPlatform().chooser = [path](FileDialogRecord& record) {
        std::snprintf(record.file, record.maxFile, "%s", path.c_str());
        return true;
    };
    return true;
}

// A 7 x 4 lattice with a pattern that shows which way up and across it was read.
bool writePreparedLattice()
{
    Lattice cells = createLattice(7, 4, 0);
    if (!cells)
        return false;
    cells[0][0] = cells[1][0] = cells[6][3] = cells[3][2] = cells[3][1] = 1;
    const bool written = writeLatticeFile((folder + "/prepared.spn").c_str(), 7, 4, cells);
    destroyLattice(cells);
    return written;
}

void fillThirtyByTen()
{
    queueTyping(IDC_WIDTH, "30");
    queueTyping(IDC_HEIGHT, "10");
    queueCommand(IDC_RANDOM);
}

// The user's actions of the first usage, one at each poll of an empty queue.
std::function<void()> actionsScript(std::uint32_t clickX, std::uint32_t clickY, bool& ok)
{
    return [clickX, clickY, &ok, stage = 0]() mutable {
        switch (stage++) {
        case 0:
            ok = ok && writeScreen("start.rgb");
            queueLeftPress(clickX, clickY);
            break;
        case 1:
            ok = ok && writeScreen("click.rgb");
            fillThirtyByTen();
            break;
        case 2:
            ok = ok && writeScreen("random.rgb") && answerWith(folder + "/saved.spn");
            queueCommand(IDC_SAVE);
            break;
        case 3:
            ok = ok && writePreparedLattice() && answerWith(folder + "/prepared.spn");
            queueCommand(IDC_OPEN);
            break;
        case 4:
            ok = ok && writeScreen("opened.rgb") && nullPlatform().messageBoxes.empty();
            queueClose();
            break;
        default:
            break;
        }
    };
}

// One frame of `steps` steps after the fill: the counter moves on once, so
// that exactly one frame comes due, and Stop follows once the count shows it.
std::function<void()> stepsScript(std::uint32_t clickX, std::uint32_t clickY, const std::string& steps, bool& ok)
{
    return [clickX, clickY, steps, &ok, stage = 0]() mutable {
        NullPlatform& platform = nullPlatform();
        if (stage == 0) {
            queueLeftPress(clickX, clickY);
            fillThirtyByTen();
            queueTyping(IDC_STEPS_PER_FRAME, steps);
            queueCommand(IDC_START);
            platform.counter += platform.counterFrequency;
            stage = 1;
        } else if (stage == 1 && platform.dialogItems[IDC_STEP_COUNT] == steps) {
            queueCommand(IDC_STOP);
            stage = 2;
        } else if (stage == 2) {
            ok = ok && writeScreen("steps.rgb") && platform.messageBoxes.empty();
            queueClose();
            stage = 3;
        } else if (platform.idlePolls > 10000000) {
            ok = false;
            queueClose();
        }
    };
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: web_reference OUTPUT_FOLDER CLICK_X CLICK_Y [STEPS]\n");
        return 2;
    }
    folder = argv[1];
    const auto clickX = static_cast<std::uint32_t>(std::atoi(argv[2]));
    const auto clickY = static_cast<std::uint32_t>(std::atoi(argv[3]));
    resetNullPlatform();
    bool ok = true;
    if (argc == 5)
        nullPlatform().onIdle = stepsScript(clickX, clickY, argv[4], ok);
    else
        nullPlatform().onIdle = actionsScript(clickX, clickY, ok);
    const int exitCode = vellomarMain(1);
    if (!ok || exitCode != 0) {
        std::fprintf(stderr, "web_reference: could not write the reference (exit code %d)\n", exitCode);
        return 1;
    }
    return 0;
}
