// The floor of a browser: a bare gtkmm program with one window holding one web view that loads
// the address given on its command line. The engine keeps all its defaults.
#include <gtkmm.h>
#include <webkit2/webkit2.h>

#include <cstdio>

int main(int argc, char** argv) {
    Gtk::Main kit(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: floor-webkit URL\n");
        return 2;
    }
    Gtk::Window window;
    window.set_title("floor webkit");
    window.set_default_size(1024, 768);
    auto* view = webkit_web_view_new();
    window.add(*Glib::wrap(view));
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
    window.show_all();
    Gtk::Main::run(window);
}
