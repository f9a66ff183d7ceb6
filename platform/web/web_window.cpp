// Web backend: the main window as the page's canvas and the "Parametry"
// dialog as an HTML form beside it, built item by item from the dialog's
// template, in template order, which is also the Tab order.
#include <emscripten.h>

#include <cstring>

#include "platform/web/web_page.h"
#include "platform/web/web_platform.h"
#include "resources/resource.h"
#include "shell/events.h"

struct PlatformWindow {
    const char* name;
};

namespace {

PlatformWindow mainWindow{"Model Vellomar"};
PlatformWindow dialogWindow{"Parametry"};
bool dialogExists = false;

enum class ItemKind { Button = 0, GroupBox = 1, Label = 2, Field = 3 };

struct TemplateItem {
    int id;  // -1 for items the program never addresses
    ItemKind kind;
    const char* text;
    int x, y, cx, cy;  // dialog units
};

constexpr int kUnaddressed = -1;
constexpr int kDialogWidth = 127;
constexpr int kDialogHeight = 230;
constexpr TemplateItem kItems[] = {
    {IDC_START, ItemKind::Button, "Start", 7, 207, 35, 14},
    {IDC_STOP, ItemKind::Button, "Stop", 47, 207, 35, 14},
    {IDC_RESET, ItemKind::Button, "Reset", 85, 207, 35, 14},
    {kUnaddressed, ItemKind::GroupBox, "Konfiguracja ", 7, 59, 113, 68},
    {kUnaddressed, ItemKind::GroupBox, "Parametry ukladu", 7, 8, 113, 47},
    {IDC_RANDOM, ItemKind::Button, "Random", 11, 71, 37, 14},
    {IDC_SAVE, ItemKind::Button, "Zapisz", 76, 107, 38, 14},
    {kUnaddressed, ItemKind::Label, "P(S = 1)", 51, 75, 26, 8},
    {IDC_PROB_ONE, ItemKind::Field, "", 80, 72, 34, 12},
    {IDC_FILE_NAME, ItemKind::Field, "", 36, 91, 78, 12},
    {kUnaddressed, ItemKind::Label, "W: ", 15, 22, 12, 8},
    {IDC_WIDTH, ItemKind::Field, "", 30, 19, 28, 12},
    {kUnaddressed, ItemKind::Label, "H:", 66, 23, 8, 8},
    {IDC_HEIGHT, ItemKind::Field, "", 80, 19, 31, 12},
    {kUnaddressed, ItemKind::Label, "P(przekonania):", 16, 39, 50, 8},
    {IDC_PROB_BELIEF, ItemKind::Field, "", 79, 37, 32, 12},
    {IDC_STEP_COUNT, ItemKind::Field, "", 13, 179, 55, 13},
    {IDC_FASTER, ItemKind::Button, "Szybciej", 70, 144, 35, 13},
    {kUnaddressed, ItemKind::GroupBox, "Tempo animacji", 7, 132, 113, 30},
    {kUnaddressed, ItemKind::GroupBox, "Krok czasowy", 7, 168, 113, 30},
    {IDC_SLOWER, ItemKind::Button, "Wolniej", 23, 144, 33, 13},
    {kUnaddressed, ItemKind::Label, "Plik:", 15, 95, 14, 8},
    {IDC_OPEN, ItemKind::Button, "Otworz", 36, 107, 36, 14},
};

}  // namespace

WindowHandle webMainWindow() { return &mainWindow; }
WindowHandle webDialog() { return &dialogWindow; }

bool platformRegisterMainWindowClass() { return true; }

WindowHandle platformCreateMainWindow()
{
    onMainWindowCreate(&mainWindow);
    if (!webGlContextMade())
        return nullptr;
    onMainWindowSize(kWebClientWidth, kWebClientHeight);
    return &mainWindow;
}

// The canvas is on the page from the start; showing it is painting it once.
void platformShowMainWindow(WindowHandle window, int) { onMainWindowPaint(window); }

WindowHandle platformCreateControlDialog(WindowHandle owner)
{
    if (owner != &mainWindow)
        return nullptr;
    webBeginDialog("Parametry", kDialogWidth, kDialogHeight);
    for (const TemplateItem& item : kItems)
        webAddDialogItem(item.id, static_cast<int>(item.kind), item.text, item.x, item.y, item.cx, item.cy);
    dialogExists = true;
    onDialogInit(&dialogWindow);
    return &dialogWindow;
}

void platformSetDialogItemText(WindowHandle dialog, int id, const char* text)
{
    if (dialog != &dialogWindow || !dialogExists)
        return;
    webSetItemText(id, text);
    // An edit field tells its dialog of every change of its text.
    onDialogCommand(dialog, static_cast<unsigned>(id));
}

void platformGetDialogItemText(WindowHandle dialog, int id, char* buffer, int bufferSize)
{
    if (bufferSize <= 0)
        return;
    buffer[0] = '\0';
    if (dialog == &dialogWindow && dialogExists)
        webGetItemText(id, buffer, bufferSize);
}

// The browser shows the canvas's last frame until the next one; nothing to mark.
void platformValidateWindow(WindowHandle) {}
