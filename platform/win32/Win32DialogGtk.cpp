// The GTK 3 view of a dialog model: builds the widgets from the template, mirrors the model into
// them and turns the user's actions into the model's changes and WM_COMMAND messages.
#include "win32/Win32DialogInternal.h"

#include <gtk/gtk.h>

#include <string>

namespace {

struct Gtk_Control {
    int Id;
    T_DialogControlKind Kind;
    GtkWidget* Widget;
    size_t Item; // index into the model's items
};

struct Gtk_View {
    HWND Dialog;
    GtkWidget* Window = nullptr;
    std::vector<Gtk_Control> Controls;
    unsigned SyncedRevision = ~0u;
    bool Syncing = false; // set while the model is copied into widgets, so their signals are ignored
};

// "&Run Demo" → "_Run Demo", "&&" → "&", "_" → "__".
std::string Text_ToMnemonic(const std::string& text, bool mnemonic)
{
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '&' && i + 1 < text.size() && text[i + 1] == '&') {
            out += '&';
            i++;
        } else if (text[i] == '&') {
            if (mnemonic)
                out += '_';
        } else if (text[i] == '_' && mnemonic) {
            out += "__";
        } else {
            out += text[i];
        }
    }
    return out;
}

void View_Sync(Gtk_View& view)
{
    Shim_Dialog* model = view.Dialog->Dialog;
    if (model->Revision == view.SyncedRevision)
        return;
    view.Syncing = true;
    for (Gtk_Control& control : view.Controls) {
        const Shim_DialogItem& item = model->Items[control.Item];
        switch (control.Kind) {
        case DIALOG_DROPDOWNLIST: {
            GtkComboBoxText* combo = GTK_COMBO_BOX_TEXT(control.Widget);
            gtk_combo_box_text_remove_all(combo);
            for (const std::string& entry : item.Entries)
                gtk_combo_box_text_append_text(combo, entry.c_str());
            gtk_combo_box_set_active(GTK_COMBO_BOX(combo), item.Selection);
            break;
        }
        case DIALOG_AUTOCHECKBOX:
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(control.Widget), item.Checked);
            break;
        case DIALOG_LTEXT:
        case DIALOG_CTEXT: {
            const std::string text = Text_ToMnemonic(item.Text, false);
            gtk_label_set_text(GTK_LABEL(control.Widget), text.c_str());
            if (control.Kind == DIALOG_LTEXT)
                gtk_widget_set_tooltip_text(control.Widget, text.empty() ? nullptr : text.c_str());
            break;
        }
        default:
            break;
        }
    }
    view.SyncedRevision = model->Revision;
    view.Syncing = false;
}

struct Gtk_Signal {
    Gtk_View* View;
    size_t Control;
};

void On_ComboChanged(GtkComboBox* combo, gpointer data)
{
    auto* signal = static_cast<Gtk_Signal*>(data);
    if (signal->View->Syncing)
        return;
    const Gtk_Control& control = signal->View->Controls[signal->Control];
    Shim_DialogSelect(signal->View->Dialog, control.Id, gtk_combo_box_get_active(combo));
    View_Sync(*signal->View);
}

void On_Toggled(GtkToggleButton*, gpointer data)
{
    auto* signal = static_cast<Gtk_Signal*>(data);
    if (signal->View->Syncing)
        return;
    Shim_DialogClick(signal->View->Dialog, signal->View->Controls[signal->Control].Id);
    View_Sync(*signal->View);
}

void On_Clicked(GtkButton*, gpointer data)
{
    auto* signal = static_cast<Gtk_Signal*>(data);
    Shim_DialogClick(signal->View->Dialog, signal->View->Controls[signal->Control].Id);
    View_Sync(*signal->View);
}

gboolean On_Delete(GtkWidget*, GdkEvent*, gpointer data)
{
    auto* view = static_cast<Gtk_View*>(data);
    Shim_DialogClick(view->Dialog, IDCANCEL);
    View_Sync(*view);
    return TRUE; // the dialog procedure decides; the loop destroys the window once it has ended
}

gboolean On_Key(GtkWidget*, GdkEventKey* event, gpointer data)
{
    if (event->keyval != GDK_KEY_Escape)
        return FALSE;
    auto* view = static_cast<Gtk_View*>(data);
    Shim_DialogClick(view->Dialog, IDCANCEL);
    View_Sync(*view);
    return TRUE;
}

GtkWidget* Bitmap_Widget(int resource, int width, int height)
{
    const T_BitmapPixels* bitmap = Bitmap_Find(resource);
    if (!bitmap)
        return gtk_image_new();
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, int(bitmap->Width), int(bitmap->Height));
    guchar* rows = gdk_pixbuf_get_pixels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    for (unsigned y = 0; y < bitmap->Height; y++)
        for (unsigned x = 0; x < bitmap->Width; x++) {
            const uint32_t argb = bitmap->Pixels[size_t(y) * bitmap->Width + x];
            guchar* p = rows + size_t(y) * size_t(stride) + x * 4;
            p[0] = guchar(argb >> 16);
            p[1] = guchar(argb >> 8);
            p[2] = guchar(argb);
            p[3] = guchar(argb >> 24);
        }
    GdkPixbuf* shown = pixbuf;
    if (int(bitmap->Width) != width || int(bitmap->Height) != height) {
        shown = gdk_pixbuf_scale_simple(pixbuf, width, height, GDK_INTERP_BILINEAR);
        g_object_unref(pixbuf);
    }
    GtkWidget* image = gtk_image_new_from_pixbuf(shown);
    g_object_unref(shown);
    return image;
}

GtkWidget* Control_Widget(Gtk_View& view, const Shim_DialogItem& item, std::vector<Gtk_Signal>& signals, int width,
                          int height)
{
    const T_DialogControl& c = item.Control;
    const size_t index = view.Controls.size();
    GtkWidget* widget = nullptr;
    switch (c.Kind) {
    case DIALOG_PUSHBUTTON:
    case DIALOG_DEFPUSHBUTTON:
        widget = gtk_button_new_with_mnemonic(Text_ToMnemonic(item.Text, true).c_str());
        g_signal_connect(widget, "clicked", G_CALLBACK(On_Clicked), &signals[index]);
        break;
    case DIALOG_DROPDOWNLIST:
        widget = gtk_combo_box_text_new();
        g_signal_connect(widget, "changed", G_CALLBACK(On_ComboChanged), &signals[index]);
        height = -1; // the template's height is that of the opened list
        break;
    case DIALOG_BITMAP:
        widget = Bitmap_Widget(c.Resource, width, height);
        break;
    case DIALOG_LTEXT:
    case DIALOG_CTEXT:
        widget = gtk_label_new(Text_ToMnemonic(item.Text, false).c_str());
        gtk_label_set_max_width_chars(GTK_LABEL(widget), 1); // the template's width rules, not the text's
        if (c.Kind == DIALOG_CTEXT) {
            gtk_label_set_line_wrap(GTK_LABEL(widget), TRUE);
            gtk_label_set_justify(GTK_LABEL(widget), GTK_JUSTIFY_CENTER);
        } else {
            // Texts the program fills get one line cut to the control, as a static text is clipped,
            // and the whole text as tooltip; fixed captions keep their natural width.
            if (c.Id != IDC_STATIC)
                gtk_label_set_ellipsize(GTK_LABEL(widget), PANGO_ELLIPSIZE_END);
            else
                gtk_label_set_max_width_chars(GTK_LABEL(widget), -1);
            gtk_label_set_xalign(GTK_LABEL(widget), 0.0f);
        }
        gtk_label_set_yalign(GTK_LABEL(widget), 0.0f);
        break;
    case DIALOG_GROUPBOX:
        widget = gtk_frame_new(Text_ToMnemonic(item.Text, false).c_str());
        break;
    case DIALOG_AUTOCHECKBOX:
        widget = gtk_check_button_new_with_mnemonic(Text_ToMnemonic(item.Text, true).c_str());
        g_signal_connect(widget, "toggled", G_CALLBACK(On_Toggled), &signals[index]);
        break;
    }
    gtk_widget_set_size_request(widget, width, height);
    return widget;
}

const char* kStyle =
    "window, window * { font-family: \"DejaVu Sans\", sans-serif; font-size: 8pt; }\n"
    "button, combobox button { padding: 1px 4px; min-height: 0; }\n"
    "checkbutton { padding: 0; min-height: 0; }\n";

} // namespace

bool Dialog_RunGtk(HWND dialog)
{
    static const bool ready = gtk_init_check(nullptr, nullptr);
    if (!ready) {
        Shim_SetLastError("DialogBox: GTK cannot open a display for the dialog");
        return false;
    }
    Shim_Dialog* model = dialog->Dialog;
    const T_DialogTemplate* t = model->Template;

    Gtk_View view;
    view.Dialog = dialog;
    view.Window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(view.Window);
    gtk_window_set_title(window, t->Caption ? t->Caption : "");
    gtk_window_set_modal(window, TRUE);
    gtk_window_set_resizable(window, FALSE);
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
    int width = 0, height = 0;
    Shim_DialogUnitsToPixels(t, 0, 0, t->Width, t->Height, nullptr, nullptr, &width, &height);
    gtk_window_set_default_size(window, width, height);

    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, kStyle, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);

    GtkWidget* fixed = gtk_fixed_new();
    gtk_widget_set_size_request(fixed, width, height);
    gtk_container_add(GTK_CONTAINER(view.Window), fixed);

    std::vector<Gtk_Signal> signals(model->Items.size(), Gtk_Signal{&view, 0});
    for (size_t i = 0; i < model->Items.size(); i++) {
        const T_DialogControl& c = model->Items[i].Control;
        int x = 0, y = 0, w = 0, h = 0;
        Shim_DialogUnitsToPixels(t, c.X, c.Y, c.Width, c.Height, &x, &y, &w, &h);
        signals[i].Control = view.Controls.size();
        GtkWidget* widget = Control_Widget(view, model->Items[i], signals, w, h);
        view.Controls.push_back(Gtk_Control{c.Id, c.Kind, widget, i});
        gtk_fixed_put(GTK_FIXED(fixed), widget, x, y);
        if (c.Kind == DIALOG_DEFPUSHBUTTON) {
            gtk_widget_set_can_default(widget, TRUE);
            gtk_window_set_default(window, widget);
        }
    }
    g_signal_connect(view.Window, "delete-event", G_CALLBACK(On_Delete), &view);
    g_signal_connect(view.Window, "key-press-event", G_CALLBACK(On_Key), &view);
    View_Sync(view);
    gtk_widget_show_all(view.Window);
    for (const Gtk_Control& control : view.Controls)
        if (control.Kind == DIALOG_DEFPUSHBUTTON)
            gtk_widget_grab_focus(control.Widget);

    while (!model->Ended)
        gtk_main_iteration();
    gtk_widget_destroy(view.Window);
    while (gtk_events_pending())
        gtk_main_iteration();
    return true;
}
