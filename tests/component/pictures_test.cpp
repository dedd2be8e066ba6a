// The pictures as the window shows them: at scale 1 pixel for pixel, and on a screen of scale 2
// (the hidpi_tests program: GDK_SCALE=2 from its start) from their drawings at twice the pixels,
// not from their own pixels enlarged.
#include <gtest/gtest.h>

#include <cstdlib>

#include "gtk_pump.h"
#include "pictures.h"
#include "widgets.h"

namespace {

#ifdef LUMARIN_TEST_SCALE
// Before GTK comes up: the scale is the display's from its start.
const bool scaled = ::setenv("GDK_SCALE", "2", 1) == 0;
constexpr int kScale = 2;
#define PICTURES PicturesAtScale2
#else
constexpr int kScale = 1;
#define PICTURES Pictures
#endif

// The largest and the mean difference of one channel between a part of the drawn surface and a
// picture of its size.
struct Difference {
    int largest = 0;
    double mean = 0;
};

Difference compare(cairo_surface_t* surface, int left, int top, const Glib::RefPtr<Gdk::Pixbuf>& picture) {
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const guint8* pixels = picture->get_pixels();
    const int channels = picture->get_n_channels(), rowstride = picture->get_rowstride();
    Difference d;
    double sum = 0;
    for (int y = 0; y < picture->get_height(); ++y)
        for (int x = 0; x < picture->get_width(); ++x)
            for (int c = 0; c < 3; ++c) {
                // Cairo's RGB24 is B, G, R in memory on this little-endian machine.
                const int drawn = data[(top + y) * stride + (left + x) * 4 + (2 - c)];
                const int diff = std::abs(drawn - pixels[y * rowstride + x * channels + c]);
                d.largest = std::max(d.largest, diff);
                sum += diff;
            }
    d.mean = sum / (picture->get_width() * picture->get_height() * 3.0);
    return d;
}

TEST(PICTURES, EachIsShownFromItsPixelsForTheScreensScale) {
    const struct {
        const char* name;
        bool button;  // else the splash window's surface picture
    } cases[] = {
        {"back.jpg", true},    {"forward.jpg", true}, {"stop.jpg", true},  {"refresh.jpg", true},
        {"go.jpg", true},      {"video.jpg", true},   {"social.jpg", true}, {"home.jpg", true},
        {"splash.jpg", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto designed = toolkit::load_picture(c.name);
        const int width = designed->get_width() + 10, height = designed->get_height() + 10;
        Gtk::Window window;
        Gtk::Widget* widget = c.button ? static_cast<Gtk::Widget*>(Gtk::make_managed<toolkit::PictureButton>(
                                             toolkit::Picture(c.name)))
                                       : Gtk::make_managed<toolkit::SurfacePicture>(toolkit::Picture(c.name));
        widget->set_size_request(width, height);
        window.add(*widget);
        window.show_all();
        ASSERT_TRUE(testing_support::pump_until([&] { return widget->get_allocated_width() > 0; }));
        ASSERT_EQ(widget->get_scale_factor(), kScale);

        // Drawn off the screen, in device pixels, as the window's surface gets it.
        const int drawn_width = widget->get_allocated_width(), drawn_height = widget->get_allocated_height();
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, drawn_width * kScale,
                                                              drawn_height * kScale);
        cairo_surface_set_device_scale(surface, kScale, kScale);
        cairo_t* cr = cairo_create(surface);
        gtk_widget_draw(widget->gobj(), cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        // A button centres its picture; the splash picture sits at the top-left corner.
        const int left = c.button ? (drawn_width - designed->get_width()) / 2 * kScale : 0;
        const int top = c.button ? (drawn_height - designed->get_height()) / 2 * kScale : 0;
        if (kScale == 1) {
            const auto d = compare(surface, left, top, designed);
            EXPECT_EQ(d.largest, 0) << "pixel for pixel as designed";
        } else {
            const auto twice = toolkit::load_double_picture(c.name);
            ASSERT_TRUE(twice);
            ASSERT_EQ(twice->get_width(), designed->get_width() * 2);
            ASSERT_EQ(twice->get_height(), designed->get_height() * 2);
            const auto sharp = compare(surface, left, top, twice);
            const auto enlarged = compare(surface, left, top,
                                          designed->scale_simple(twice->get_width(), twice->get_height(),
                                                                 Gdk::INTERP_BILINEAR));
            EXPECT_EQ(sharp.largest, 0) << "the double's pixels, each on a device pixel";
            EXPECT_GT(enlarged.mean, 1.0) << "not the designed pixels enlarged";
        }
        cairo_surface_destroy(surface);
    }
}

TEST(PICTURES, TheIconHasItsDoubleForScreensOfScale2) {
    EXPECT_EQ(toolkit::double_picture_name("lumarin.ico"), "lumarin@2x.png");
    EXPECT_EQ(toolkit::double_picture_name("back.jpg"), "back@2x.jpg");
    const auto icon = toolkit::load_picture("lumarin.ico");
    const auto twice = toolkit::load_double_picture("lumarin.ico");
    ASSERT_TRUE(twice);
    EXPECT_EQ(icon->get_width(), 16);
    EXPECT_EQ(twice->get_width(), 32);
    EXPECT_EQ(twice->get_height(), 32);
    EXPECT_FALSE(toolkit::load_double_picture("no-such.jpg"));
}

}  // namespace
