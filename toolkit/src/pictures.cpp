#include "pictures.h"

#include <cstdlib>
#include <future>
#include <map>

#include "toolkit/error.h"

namespace toolkit {
namespace {

const char* kPictures = "/org/lumarin/pictures/";

// Pictures of the first window, decoding on helper threads while GTK starts.
std::map<std::string, std::shared_future<GdkPixbuf*>>& prefetched() {
    static std::map<std::string, std::shared_future<GdkPixbuf*>> pictures;
    return pictures;
}

// The prefetched picture of that name, taken over; null if there was none or it failed.
GdkPixbuf* take_prefetched(const std::string& name) {
    auto it = prefetched().find(name);
    if (it == prefetched().end()) return nullptr;
    GdkPixbuf* pixbuf = it->second.get();
    prefetched().erase(it);
    return pixbuf;
}

}  // namespace

void prefetch_pictures(const FormDesign& design) {
    std::vector<std::string> names;
    if (!design.icon.empty()) names.push_back(design.icon);
    for (const auto& control : design.controls)
        if (!control.picture.empty()) names.push_back(control.picture);
    // Where the screen's scale is set before GTK knows it, the doubles are wanted at once.
    const char* scale = std::getenv("GDK_SCALE");
    if (scale && std::atoi(scale) >= 2)
        for (std::size_t i = 0, n = names.size(); i < n; ++i) names.push_back(double_picture_name(names[i]));
    for (const auto& name : names) {
        if (prefetched().count(name)) continue;
        // Plain gdk-pixbuf, which is safe on any thread; the wrapper comes on the main thread.
        prefetched()[name] = std::async(std::launch::async, [path = kPictures + name] {
                                 return gdk_pixbuf_new_from_resource(path.c_str(), nullptr);
                             }).share();
    }
}

Glib::RefPtr<Gdk::Pixbuf> load_picture(const std::string& resource_name) {
    // A failed decode is tried again below, which reports why.
    if (GdkPixbuf* pixbuf = take_prefetched(resource_name)) return Glib::wrap(pixbuf);  // takes the reference
    try {
        return Gdk::Pixbuf::create_from_resource(kPictures + resource_name);
    } catch (const Glib::Error& e) {
        throw Error("load picture " + resource_name, e.what());
    }
}

std::string double_picture_name(const std::string& resource_name) {
    const auto dot = resource_name.rfind('.');
    const std::string stem = resource_name.substr(0, dot);
    if (dot == std::string::npos) return stem + "@2x";
    const std::string extension = resource_name.substr(dot);
    return stem + "@2x" + (extension == ".ico" ? ".png" : extension);
}

Glib::RefPtr<Gdk::Pixbuf> load_double_picture(const std::string& resource_name) {
    const std::string name = double_picture_name(resource_name);
    if (GdkPixbuf* pixbuf = take_prefetched(name)) return Glib::wrap(pixbuf);
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_resource((kPictures + name).c_str(), nullptr);
    return pixbuf ? Glib::wrap(pixbuf) : Glib::RefPtr<Gdk::Pixbuf>();
}

Picture::Picture(std::string resource_name) : name_(std::move(resource_name)), pixels_(load_picture(name_)) {}

void Picture::paint(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, int scale) const {
    if (scale >= 2 && !looked_for_twice_) {
        looked_for_twice_ = true;
        twice_ = load_double_picture(name_);
        // Only a drawing of exactly twice the pixels lands on whole device pixels.
        if (twice_ && (twice_->get_width() != 2 * width() || twice_->get_height() != 2 * height())) twice_.reset();
    }
    cr->save();
    if (scale >= 2 && twice_) {
        cr->translate(x, y);
        cr->scale(0.5, 0.5);
        Gdk::Cairo::set_source_pixbuf(cr, twice_, 0, 0);
    } else {
        Gdk::Cairo::set_source_pixbuf(cr, pixels_, x, y);
    }
    cr->paint();
    cr->restore();
}

}  // namespace toolkit
