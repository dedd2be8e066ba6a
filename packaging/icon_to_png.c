// Build tool: the program icon as PNG, the format icon themes take (ICO is not one of them).
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <stdio.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s ICON.ico OUT.png\n", argv[0]);
        return 2;
    }
    GError* error = NULL;
    GdkPixbuf* icon = gdk_pixbuf_new_from_file(argv[1], &error);
    if (icon && gdk_pixbuf_save(icon, argv[2], "png", &error, NULL)) {
        g_object_unref(icon);
        return 0;
    }
    fprintf(stderr, "%s: %s\n", argv[0], error ? error->message : "failed");
    return 1;
}
