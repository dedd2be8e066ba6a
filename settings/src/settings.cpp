/*
 * Turns the build configuration's values into strings during static initialization; initializers
 * of globals in other source files must not read them, as the order between files is unspecified.
 */
#include "settings/settings.h"

#include "lumarin_config.h"

namespace lumarin {
const std::string StartPageAddress(config::StartPageAddress);
const std::string VideoSiteAddress(config::VideoSiteAddress);
const std::string SocialSiteAddress(config::SocialSiteAddress);
const std::string ContactPhoneNumber(config::ContactPhoneNumber);
const std::string ContactEmailAddress(config::ContactEmailAddress);
const std::string WebViewHomePage(config::WebViewHomePage);
const std::string SearchAddress(config::SearchAddress);
}  // namespace lumarin
