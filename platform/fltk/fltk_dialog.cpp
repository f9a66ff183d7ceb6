// FLTK backend: the "Parametry" dialog, built from the template's item list
// (items in dialog units, in template order, which is also the Tab order),
// its field texts, and its buttons' presses as commands.
#include "platform/fltk/fltk_platform.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Output.H>
#include <FL/fl_draw.H>

#include <cmath>
#include <cstring>
#include <map>

#include "platform/backend_parts.h"
#include "resources/dialogitems.h"

namespace {

// Dialog units become pixels by the base units of the template's 8-point
// font: 6 pixels per 4 units across, 13 per 8 down, rounded to the nearest.
int unitsAcross(int units) { return static_cast<int>(std::lround(units * 6 / 4.0)); }
int unitsDown(int units) { return static_cast<int>(std::lround(units * 13 / 8.0)); }

// The template's 8-point font, in pixels.
constexpr int kFontSize = 10;

PlatformWindow dialog;
DialogEvents events{};
std::map<int, Fl_Input*> fields;
std::map<int, Fl_Check_Button*> checkBoxes;

// A push button is pressed by a click, or by Space or Enter while it has the
// keyboard focus; FLTK's button knows only the first two.
class DialogButton : public Fl_Button {
public:
    using Fl_Button::Fl_Button;

    int handle(int event) override
    {
        const bool enter = Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter;
        if (event == FL_KEYBOARD && enter && Fl::focus() == this) {
            do_callback();
            return 1;
        }
        return Fl_Button::handle(event);
    }
};

// A frame whose caption sits in a gap of its top edge.
class GroupFrame : public Fl_Box {
public:
    using Fl_Box::Fl_Box;

    void draw() override
    {
        const int captionIndent = 6;
        const int top = y() + labelsize() / 2;
        fl_draw_box(FL_ENGRAVED_FRAME, x(), top, w(), h() - (top - y()), color());
        fl_font(labelfont(), labelsize());
        const int captionWidth = static_cast<int>(fl_width(label())) + 4;
        fl_color(color());
        fl_rectf(x() + captionIndent, y(), captionWidth, labelsize() + 2);
        draw_label(x() + captionIndent + 2, y(), captionWidth, labelsize() + 2, FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    }
};

void buttonPressed(Fl_Widget* widget, void*)
{
    events.command(&dialog, static_cast<unsigned>(widget->argument()));
}

// The close box and Escape leave the dialog open.
void closeRequested(Fl_Widget*, void*) {}

void addItem(const DialogItem& item)
{
    const int x = unitsAcross(item.x);
    const int y = unitsDown(item.y);
    const int w = unitsAcross(item.cx);
    const int h = unitsDown(item.cy);
    Fl_Widget* widget = nullptr;
    switch (item.kind) {
    case DialogItemKind::PushButton:
        widget = new DialogButton(x, y, w, h, item.text);
        widget->callback(buttonPressed);
        break;
    case DialogItemKind::GroupBox:
        widget = new GroupFrame(x, y, w, h, item.text);
        break;
    case DialogItemKind::Label:
        widget = new Fl_Box(x, y, w, h, item.text);
        widget->align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE);
        break;
    case DialogItemKind::Field:
    case DialogItemKind::ReadOnlyField: {
        const bool readOnly = item.kind == DialogItemKind::ReadOnlyField;
        Fl_Input* field = readOnly ? new Fl_Output(x, y, w, h) : new Fl_Input(x, y, w, h);
        field->textsize(kFontSize);
        // Field edits are read when a command needs them; they notify nothing.
        field->when(FL_WHEN_NEVER);
        // A read-only field is no tab stop, as in the Windows template.
        if (readOnly)
            field->clear_visible_focus();
        fields[item.id] = field;
        widget = field;
        break;
    }
    case DialogItemKind::CheckBox: {
        auto* box = new Fl_Check_Button(x, y, w, h, item.text);
        // A click or Space flips the box, which tells the dialog at once.
        box->callback(buttonPressed);
        checkBoxes[item.id] = box;
        widget = box;
        break;
    }
    }
    widget->labelsize(kFontSize);
    widget->argument(item.id);
}

}  // namespace

WindowHandle platformCreateControlDialog(WindowHandle owner, const DialogEvents& dialogEvents)
{
    events = dialogEvents;
    const Fl_Window* ownerWindow = owner->window;
    Fl_Double_Window* window =
        new Fl_Double_Window(ownerWindow->x() + unitsAcross(CTRLDIALOG_X), ownerWindow->y() + unitsDown(CTRLDIALOG_Y),
                             unitsAcross(CTRLDIALOG_WIDTH), unitsDown(CTRLDIALOG_HEIGHT), CTRLDIALOG_CAPTION);
    for (const DialogItem& item : kDialogItems)
        addItem(item);
    window->end();
    // Non-modal: it stays above the window shown before it, its owner.
    window->set_non_modal();
    window->callback(closeRequested);
    dialog.window = window;
    events.init(&dialog);
    window->show();
    // The first tab stop of the template, Start, takes the keyboard focus.
    window->child(0)->take_focus();
    return &dialog;
}

void destroyFltkDialog()
{
    if (!dialog.window)
        return;
    dialog.window->hide();
    delete dialog.window;
    dialog.window = nullptr;
    fields.clear();
    checkBoxes.clear();
}

void platformSetDialogItemText(WindowHandle window, int id, const char* text)
{
    const auto field = fields.find(id);
    if (window == &dialog && field != fields.end())
        field->second->value(text);
}

bool platformIsDialogItemChecked(WindowHandle window, int id)
{
    const auto box = checkBoxes.find(id);
    return window == &dialog && box != checkBoxes.end() && box->second->value() != 0;
}

void platformGetDialogItemText(WindowHandle window, int id, char* buffer, int bufferSize)
{
    const auto field = fields.find(id);
    const char* text = window == &dialog && field != fields.end() ? field->second->value() : "";
    copyFieldText(text, std::strlen(text), buffer, bufferSize);
}
