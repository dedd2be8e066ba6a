// The floor of a browser: a bare gtkmm program with one window holding one web view that loads
// the address given on its command line. The engine keeps all its defaults. The view has the
// size of the program's web view (1017 x 665 pixels) unless told otherwise: the page's memory
// grows with it.
#include <gtkmm.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    Gtk::Main kit(argc, argv);
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: floor-webkit URL [WIDTH HEIGHT]\n");
        return 2;
    }
    Gtk::Window window;
    window.set_title("floor webkit");
    window.set_default_size(argc == 4 ? std::atoi(argv[2]) : 1017, argc == 4 ? std::atoi(argv[3]) : 665);
    auto* view = webkit_web_view_new();
    window.add(*Glib::wrap(view));
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
    window.show_all();
    Gtk::Main::run(window);
}
