#pragma once
// Web backend: the page's side, written in JavaScript (web_page.js).
#include <cstdint>

extern "C" {
// Takes the keyboard back from GLFW, so keys work the page's fields and buttons.
void webLeaveKeysToPage();
// Starts the form of the dialog, width x height dialog units, under its caption.
void webBeginDialog(const char* caption, int width, int height);
// Adds an item to the form; kind: 0 button, 1 group box, 2 label, 3 field, 4 a
// field the user can neither edit nor tab to, 5 a check box with its text. A
// button that picks a file has the browser's file picker asked before its command.
void webAddDialogItem(int id, int kind, const char* text, int x, int y, int cx, int cy, int picksFile);
void webSetItemText(int id, const char* text);
// 1 when the item is a check box and ticked.
int webIsItemChecked(int id);
// Copies at most size - 1 bytes of the item's text (UTF-8) and a NUL.
void webGetItemText(int id, char* buffer, int size);
// Opens the modal message box; it stays until its OK button is pressed.
void webShowMessage(const char* text, const char* caption, int error);
int webMessageShown();
// Copies the path of the file the user picked for Otworz, if any, and forgets it.
int webTakePickedFile(char* buffer, int size);
// Hands the file at path in the page's memory to the browser as a download named `name`.
void webOfferDownload(const char* name, const char* path);
// Shows the plot's section and brings it into view.
void webShowPlot();
// Puts a picture of width x height RGBA pixels, rows from the bottom, on the plot's canvas.
void webPresentPlot(const unsigned char* pixels, int width, int height);
}
