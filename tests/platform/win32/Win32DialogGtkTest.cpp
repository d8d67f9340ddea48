// The GTK view of a dialog: it shows what the procedure put in the model, and the user's choices,
// the default button, Escape and the close box reach the procedure. Runs on its own Xvfb server.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "win32/Win32Dialog.h"

namespace {

constexpr int kList = 10, kCheck = 11, kLabel = 12, kTemplate = 300;

const T_DialogControl kControls[] = {
    {IDOK, DIALOG_DEFPUSHBUTTON, "&OK", 100, 5, 40, 14, 0},
    {kList, DIALOG_DROPDOWNLIST, nullptr, 5, 5, 80, 60, 0},
    {kCheck, DIALOG_AUTOCHECKBOX, "Check", 5, 25, 60, 10, 0},
    {kLabel, DIALOG_LTEXT, nullptr, 5, 40, 60, 10, 0},
};
const T_DialogTemplate kDialog = {"View test", 8, "Sans", 150, 60, DS_MODALFRAME, kControls, 4};

// An X server for this process: Xvfb (found when the build was configured) on a free display,
// stopped at exit.
class CXServer {
public:
    bool Start()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        Pid = fork();
        if (Pid == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execl(QUENTA_XVFB, "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // Xvfb writes the number, then a line end: closing the pipe before that kills the server.
        std::string number;
        char c = 0;
        while (Pid > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty() || c != '\n')
            return false;
        setenv("DISPLAY", (":" + number).c_str(), 1);
        return true;
    }
    ~CXServer()
    {
        if (Pid > 0) {
            kill(Pid, SIGTERM);
            waitpid(Pid, nullptr, 0);
        }
    }

private:
    pid_t Pid = -1;
};

struct T_Outcome {
    LRESULT Selection = -2;
    UINT Checked = 99;
    std::vector<WORD> Commands;
};
T_Outcome g_Outcome;

INT_PTR View_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) {
        for (const char* entry : {"first", "second", "third"})
            SendDlgItemMessage(dialog, kList, CB_ADDSTRING, 0, LPARAM(entry));
        SendDlgItemMessage(dialog, kList, CB_SETCURSEL, 0, 0);
        SetDlgItemText(dialog, kLabel, "filled in");
        CheckDlgButton(dialog, kCheck, BST_CHECKED);
        return TRUE;
    }
    if (message != WM_COMMAND)
        return FALSE;
    g_Outcome.Commands.push_back(LOWORD(wParam));
    if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        g_Outcome.Selection = SendDlgItemMessage(dialog, kList, CB_GETCURSEL, 0, 0);
        g_Outcome.Checked = IsDlgButtonChecked(dialog, kCheck);
        EndDialog(dialog, LOWORD(wParam));
    }
    return TRUE;
}

template <class T> T* Widget_Find(GtkWidget* root, GType type)
{
    if (G_TYPE_CHECK_INSTANCE_TYPE(root, type))
        return reinterpret_cast<T*>(root);
    if (!GTK_IS_CONTAINER(root))
        return nullptr;
    T* found = nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(root));
    for (GList* c = children; c && !found; c = c->next)
        found = Widget_Find<T>(GTK_WIDGET(c->data), type);
    g_list_free(children);
    return found;
}

GtkWindow* Dialog_Window()
{
    GtkWindow* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next)
        if (gtk_widget_get_visible(GTK_WIDGET(w->data)) && gtk_window_get_title(GTK_WINDOW(w->data)) &&
            std::string(gtk_window_get_title(GTK_WINDOW(w->data))) == "View test")
            found = GTK_WINDOW(w->data);
    g_list_free(windows);
    return found;
}

// What the user sees, and what the user does, checked from inside the dialog's loop.
struct T_Seen {
    int Entries = -1, Active = -1;
    bool Checked = false;
    std::string Label;
    std::string Act; // "choose", "escape" or "close"
};

gboolean Dialog_Act(gpointer data)
{
    auto* seen = static_cast<T_Seen*>(data);
    GtkWindow* window = Dialog_Window();
    if (!window)
        return G_SOURCE_CONTINUE; // not mapped yet
    GtkWidget* root = GTK_WIDGET(window);
    auto* combo = Widget_Find<GtkComboBox>(root, GTK_TYPE_COMBO_BOX);
    auto* check = Widget_Find<GtkToggleButton>(root, GTK_TYPE_CHECK_BUTTON);
    if (combo) {
        seen->Entries = gtk_tree_model_iter_n_children(gtk_combo_box_get_model(combo), nullptr);
        seen->Active = gtk_combo_box_get_active(combo);
    }
    seen->Checked = check && gtk_toggle_button_get_active(check);
    // The first label in the fixed layout is the check box's; the text control comes later.
    GList* children = gtk_container_get_children(GTK_CONTAINER(Widget_Find<GtkWidget>(root, GTK_TYPE_FIXED)));
    for (GList* c = children; c; c = c->next)
        if (GTK_IS_LABEL(c->data))
            seen->Label = gtk_label_get_text(GTK_LABEL(c->data));
    g_list_free(children);

    if (seen->Act == "choose") {
        gtk_combo_box_set_active(combo, 2);
        gtk_toggle_button_set_active(check, FALSE);
        gtk_window_activate_default(window); // Enter
    } else if (seen->Act == "escape") {
        GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
        event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(root)));
        event->key.keyval = GDK_KEY_Escape;
        gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
        gtk_widget_event(root, event);
        gdk_event_free(event);
    } else {
        gtk_window_close(window); // the close box
    }
    return G_SOURCE_REMOVE;
}

class DialogView : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Server.Start()) << QUENTA_XVFB << " did not start";
        static bool registered = Shim_RegisterDialog(kTemplate, &kDialog);
        ASSERT_TRUE(registered);
        g_Outcome = T_Outcome{};
    }
    CXServer Server;
};

TEST_P(DialogView, ShowsTheModelAndReportsTheUser)
{
    T_Seen seen;
    seen.Act = GetParam();
    g_timeout_add(100, Dialog_Act, &seen);
    const INT_PTR result = DialogBox(nullptr, MAKEINTRESOURCE(kTemplate), nullptr, View_Proc);
    ASSERT_NE(result, -1) << Shim_GetLastError();
    EXPECT_EQ(seen.Entries, 3) << "the entries the procedure added";
    EXPECT_EQ(seen.Active, 0);
    EXPECT_TRUE(seen.Checked);
    EXPECT_EQ(seen.Label, "filled in");
    if (seen.Act == "choose") {
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(g_Outcome.Selection, 2);
        EXPECT_EQ(g_Outcome.Checked, BST_UNCHECKED);
        EXPECT_EQ(g_Outcome.Commands, (std::vector<WORD>{kList, kCheck, IDOK}));
    } else {
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(g_Outcome.Commands, std::vector<WORD>{IDCANCEL});
    }
    EXPECT_EQ(Dialog_Window(), nullptr) << "the window is gone once the dialog has ended";
}

INSTANTIATE_TEST_SUITE_P(Actions, DialogView, ::testing::Values("choose", "escape", "close"));

} // namespace
