#pragma once
#include "platform/platform.h"

// The "Parametry" dialog's event handlers, as the backend is given them.
extern const DialogEvents dialogEvents;

// Fills the fields from `state`.
void onDialogInit(WindowHandle dialog);
// Runs the command of the item with the given id; ids without one change nothing.
void onDialogCommand(WindowHandle dialog, unsigned commandId);
