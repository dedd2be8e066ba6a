#pragma once

// Self-signed certificates of the tests' own, made by openssl, for an HTTPS HttpServer.

#include <glib.h>
#include <gio/gio.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace testing_support {

struct TestCertificate {
    std::string pem;          // certificate and key
    std::string fingerprint;  // SHA-256 of the certificate, as "AB:CD:..."
};

// A new certificate for localhost and 127.0.0.1, its files in folder under name; none where
// openssl is missing or fails.
inline std::optional<TestCertificate> new_test_certificate(const std::filesystem::path& folder, const std::string& name) {
    const auto key = folder / (name + ".key"), cert = folder / (name + ".pem");
    const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost "
                                "-addext subjectAltName=DNS:localhost,IP:127.0.0.1 -keyout '" +
                                key.string() + "' -out '" + cert.string() + "'";
    gint status = 1;
    if (!g_spawn_command_line_sync(command.c_str(), nullptr, nullptr, &status, nullptr) || status != 0)
        return std::nullopt;
    std::stringstream both;
    both << std::ifstream(cert).rdbuf() << std::ifstream(key).rdbuf();
    TestCertificate made{both.str(), ""};
    GTlsCertificate* parsed = g_tls_certificate_new_from_pem(made.pem.c_str(), -1, nullptr);
    if (!parsed) return std::nullopt;
    GByteArray* der = nullptr;
    g_object_get(parsed, "certificate", &der, nullptr);
    gchar* sum = g_compute_checksum_for_data(G_CHECKSUM_SHA256, der->data, der->len);
    for (std::size_t i = 0; sum[i]; i += 2)
        made.fingerprint += std::string(i ? ":" : "") + char(g_ascii_toupper(sum[i])) + char(g_ascii_toupper(sum[i + 1]));
    g_free(sum);
    g_byte_array_unref(der);
    g_object_unref(parsed);
    return made;
}

}  // namespace testing_support
