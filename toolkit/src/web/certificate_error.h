#pragma once

#include <webkit2/webkit2.h>

namespace toolkit {

// In place of the engine's page for a certificate the engine could not trust, a notice of ours:
// the host, what is wrong in plain words, the certificate itself, a way back and, unless the
// certificate is revoked or the host asked for secure connections only (its strict transport
// security in the engine's data), a way on that trusts that one certificate for that host until
// the program ends.
void explain_certificate_errors(WebKitWebView* view);

}  // namespace toolkit
