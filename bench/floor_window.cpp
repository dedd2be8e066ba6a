// The floor of start-up: a bare gtkmm program that maps one window and nothing else.
#include <gtkmm.h>

int main(int argc, char** argv) {
    Gtk::Main kit(argc, argv);
    Gtk::Window window;
    window.set_title("floor window");
    window.set_default_size(606, 483);
    window.show();
    Gtk::Main::run(window);
}
