#include "pictures.h"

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

}  // namespace

void prefetch_pictures(const FormDesign& design) {
    std::vector<std::string> names;
    if (!design.icon.empty()) names.push_back(design.icon);
    for (const auto& control : design.controls)
        if (!control.picture.empty()) names.push_back(control.picture);
    for (const auto& name : names) {
        if (prefetched().count(name)) continue;
        // Plain gdk-pixbuf, which is safe on any thread; the wrapper comes on the main thread.
        prefetched()[name] = std::async(std::launch::async, [path = kPictures + name] {
                                 return gdk_pixbuf_new_from_resource(path.c_str(), nullptr);
                             }).share();
    }
}

Glib::RefPtr<Gdk::Pixbuf> load_picture(const std::string& resource_name) {
    if (auto it = prefetched().find(resource_name); it != prefetched().end()) {
        GdkPixbuf* pixbuf = it->second.get();
        prefetched().erase(it);
        if (pixbuf) return Glib::wrap(pixbuf);  // takes over the reference
        // A failed decode is tried again below, which reports why.
    }
    try {
        return Gdk::Pixbuf::create_from_resource(kPictures + resource_name);
    } catch (const Glib::Error& e) {
        throw Error("load picture " + resource_name, e.what());
    }
}

}  // namespace toolkit
