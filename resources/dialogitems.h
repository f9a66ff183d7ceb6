#pragma once
// The dialog's items as a C++ table, for the backends that build the dialog
// themselves instead of from the compiled template.
#include "resources/resource.h"

// The browser page numbers the kinds in this order.
enum class DialogItemKind { PushButton, GroupBox, Label, Field, ReadOnlyField, CheckBox };

struct DialogItem {
    int id;
    DialogItemKind kind;
    const char* text;
    int x, y, cx, cy;  // dialog units
};

#define DIALOG_ITEM(id, kind, text, x, y, cx, cy) DialogItem{id, DialogItemKind::kind, text, x, y, cx, cy},
inline constexpr DialogItem kDialogItems[] = {CTRLDIALOG_ITEMS(DIALOG_ITEM)};
#undef DIALOG_ITEM
