#pragma once
// The "Parametry" dialog, defined once: its item ids, its own rectangle and
// the list of its items. The dialog template (ctrldialog.rc, through the
// resource compiler's C preprocessor), the FLTK dialog and the template's
// test all read this file. Adding an item is a line in the list (and an id
// here when the program addresses it) plus its handler in the program.

// Item ids; IDC_STATIC marks items the program never addresses.
#define IDC_STATIC -1
#define IDC_START 1000
#define IDC_STOP 1001
#define IDC_RESET 1002
#define IDC_RANDOM 1004
#define IDC_SAVE 1005
#define IDC_PROB_ONE 1007
#define IDC_FILE_NAME 1008
#define IDC_WIDTH 1009
#define IDC_HEIGHT 1010
#define IDC_PROB_BELIEF 1011
#define IDC_STEP_COUNT 1012
#define IDC_FASTER 1014
#define IDC_SLOWER 1016
#define IDC_OPEN 1018
#define IDC_STEPS_PER_FRAME 1020
#define IDC_STEP_RATE 1021
#define IDC_FILL_WINDOW 1022
#define IDC_PLOT 1023
#define IDC_PERIODIC 1024

// The dialog, in dialog units from the owner's client area, and its caption.
#define CTRLDIALOG_X 320
#define CTRLDIALOG_Y -10
#define CTRLDIALOG_WIDTH 127
#define CTRLDIALOG_HEIGHT 312
#define CTRLDIALOG_CAPTION "Parametry"

// The items in template order, which is also the order of Tab, each as
// ITEM(id, kind, text, x, y, width, height) in dialog units. The kinds are
// PushButton, GroupBox, Label (left-aligned static text), Field (a one-line
// edit field), ReadOnlyField (one the user can neither edit nor tab to) and
// CheckBox (a box the user ticks, its text beside it); each reader gives a
// kind its class and style.
#define CTRLDIALOG_ITEMS(ITEM)                                       \
    ITEM(IDC_START, PushButton, "Start", 7, 207, 35, 14)             \
    ITEM(IDC_STOP, PushButton, "Stop", 47, 207, 35, 14)              \
    ITEM(IDC_RESET, PushButton, "Reset", 85, 207, 35, 14)            \
    ITEM(IDC_STATIC, GroupBox, "Konfiguracja ", 7, 59, 113, 68)      \
    ITEM(IDC_STATIC, GroupBox, "Parametry ukladu", 7, 8, 113, 47)    \
    ITEM(IDC_RANDOM, PushButton, "Random", 11, 71, 37, 14)           \
    ITEM(IDC_SAVE, PushButton, "Zapisz", 76, 107, 38, 14)            \
    ITEM(IDC_STATIC, Label, "P(S = 1)", 51, 75, 26, 8)               \
    ITEM(IDC_PROB_ONE, Field, "", 80, 72, 34, 12)                    \
    ITEM(IDC_FILE_NAME, Field, "", 36, 91, 78, 12)                   \
    ITEM(IDC_STATIC, Label, "W: ", 15, 22, 12, 8)                    \
    ITEM(IDC_WIDTH, Field, "", 30, 19, 28, 12)                       \
    ITEM(IDC_STATIC, Label, "H:", 66, 23, 8, 8)                      \
    ITEM(IDC_HEIGHT, Field, "", 80, 19, 31, 12)                      \
    ITEM(IDC_STATIC, Label, "P(przekonania):", 16, 39, 50, 8)        \
    ITEM(IDC_PROB_BELIEF, Field, "", 79, 37, 32, 12)                 \
    ITEM(IDC_STEP_COUNT, Field, "", 13, 179, 55, 13)                 \
    ITEM(IDC_FASTER, PushButton, "Szybciej", 70, 144, 35, 13)        \
    ITEM(IDC_STATIC, GroupBox, "Tempo animacji", 7, 132, 113, 30)    \
    ITEM(IDC_STATIC, GroupBox, "Krok czasowy", 7, 168, 113, 30)      \
    ITEM(IDC_SLOWER, PushButton, "Wolniej", 23, 144, 33, 13)         \
    ITEM(IDC_STATIC, Label, "Plik:", 15, 95, 14, 8)                  \
    ITEM(IDC_OPEN, PushButton, "Otworz", 36, 107, 36, 14)            \
    ITEM(IDC_STATIC, GroupBox, "Kroki na klatke", 7, 226, 113, 36)   \
    ITEM(IDC_STEPS_PER_FRAME, Field, "", 13, 236, 44, 13)            \
    ITEM(IDC_STEP_RATE, ReadOnlyField, "", 62, 236, 52, 13)          \
    ITEM(IDC_STATIC, Label, "kroki/klatke", 13, 251, 46, 8)          \
    ITEM(IDC_STATIC, Label, "kroki/sekunde", 62, 251, 52, 8)         \
    ITEM(IDC_FILL_WINDOW, CheckBox, "Wypelnij okno", 9, 266, 100, 10) \
    ITEM(IDC_PERIODIC, CheckBox, "Brzegi periodyczne", 9, 278, 100, 10) \
    ITEM(IDC_PLOT, PushButton, "Wykres", 7, 292, 38, 14)
