// The entry points of the web engine module (see web_engine.h).
#include "web_browser.h"
#include "web_downloads.h"
#include "tunables.h"
#include "web_engine.h"

extern "C" {

void lumarin_web_engine_prepare(const toolkit::SandboxSupport* sandbox, toolkit::Tunables* tunables) {
    toolkit::share_tunables(*tunables);  // one set per process: the program's
    toolkit::prepare_web_engine(sandbox);
}

void lumarin_web_engine_prewarm() { toolkit::prewarm_web_engine(); }

toolkit::HostedComponent* lumarin_web_engine_make_browser(const toolkit::WebViewSetup* setup) {
    return new toolkit::WebBrowser(*setup);
}

void lumarin_web_engine_end() { toolkit::end_web_engine(); }

}
