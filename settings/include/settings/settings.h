#pragma once

#include <string>

// The build-time settings. Addresses are bare host names, sent to the web view as stored.
namespace lumarin {
extern const std::string StartPageAddress;
extern const std::string VideoSiteAddress;
extern const std::string SocialSiteAddress;
extern const std::string ContactPhoneNumber;
extern const std::string ContactEmailAddress;
extern const std::string WebViewHomePage;
extern const std::string SearchAddress;  // a URL with %s where the words go
}  // namespace lumarin
