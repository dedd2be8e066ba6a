/*
 * Serves canned HTTP/1.1 answers on loopback from background threads. An accept thread gives each
 * connection a worker, which picks plain or TLS transport and then loops over one shared
 * request-and-answer routine through a pair of receive and send callbacks. Routes, the default
 * answer, the request record, the certificate text and the worker list are shared between threads
 * under one mutex; a condition variable wakes tests waiting on the record. A stop flag, polled
 * between short waits, lets the destructor end and join the threads.
 */
#include "http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <strings.h>

#include <cstring>

#include <gio/gio.h>
#include <stdexcept>

namespace testing_support {
namespace {

// Clients act on the number, so a status without a case here still makes a well-formed status line
// with the filler word.
const char* reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 302: return "Found";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}

// A send may take only part of the data, so the loop continues from what was accepted.
// MSG_NOSIGNAL turns a write to a closed peer into a false return, where SIGPIPE would end the
// whole test process.
bool send_all(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

HttpServer::HttpServer(int port) : handshakes_(g_cancellable_new()) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0) throw std::runtime_error("socket");
    // Lets a fixed port be bound again while connections of an earlier server on it still linger
    // in TIME_WAIT.
    int one = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        throw std::runtime_error("bind to port " + std::to_string(port) + ": " + std::strerror(errno));
    // With port 0 the kernel picks the port at bind, so the real number is read back before port_
    // is used in any URL.
    socklen_t len = sizeof addr;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    ::listen(listen_fd_, 64);
    // Started last: the loop needs the listening socket, and the tests can connect as soon as the
    // constructor returns.
    acceptor_ = std::thread([this] { accept_loop(); });
}

// The order matters. The flag goes up first, so that the accept call woken by the shutdown ends
// its loop; the acceptor is joined before the workers are collected, so that no new one can be
// added; the cancellable is released only when no handshake can still use it.
HttpServer::~HttpServer() {
    stopping_ = true;
    g_cancellable_cancel(handshakes_);
    ::shutdown(listen_fd_, SHUT_RDWR);
    if (acceptor_.joinable()) acceptor_.join();
    ::close(listen_fd_);
    // Joined outside the lock, because a worker in answer() takes mutex_ itself and would deadlock
    // against a destructor holding it.
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(mutex_);
        workers.swap(workers_);
    }
    for (auto& w : workers) w.join();
    g_object_unref(handshakes_);
}

// Starts at the first line break, which skips the request line. The stored head lacks its closing
// blank line, so the last header ends at the end of the string. For "Host: a" and the name "host",
// the colon at 4 equals the name's length and the value starts at 6. The first match wins.
std::string HttpServer::Request::header(const std::string& name) const {
    size_t at = head.find("\r\n");
    while (at != std::string::npos) {
        const size_t start = at + 2;
        const size_t end = head.find("\r\n", start);
        const std::string line = head.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const auto colon = line.find(':');
        if (colon == name.size() && strncasecmp(line.c_str(), name.c_str(), name.size()) == 0) {
            const auto value = line.find_first_not_of(' ', colon + 1);
            return value == std::string::npos ? "" : line.substr(value);
        }
        at = end;
    }
    return "";
}

std::string HttpServer::address() const { return "127.0.0.1:" + std::to_string(port_); }
std::string HttpServer::url(const std::string& path) const { return "http://" + address() + path; }

void HttpServer::route(const std::string& path, Response response) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(response);
}

void HttpServer::set_default(Response response) {
    std::lock_guard lock(mutex_);
    default_ = std::move(response);
}

std::vector<HttpServer::Request> HttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

// Counts since the server started, with query strings already cut off the recorded paths.
int HttpServer::count(const std::string& path) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& r : requests_)
        if (r.path == path) ++n;
    return n;
}

// The predicate runs with mutex_ held: it must look only at the list it is given, as calling
// requests() or count() from it would lock the same mutex twice.
bool HttpServer::wait_for(const std::function<bool(const std::vector<Request>&)>& pred,
                          std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return pred(requests_); });
}

bool HttpServer::wait_for_count(const std::string& path, int n, std::chrono::milliseconds timeout) const {
    return wait_for(
        [&](const std::vector<Request>& rs) {
            // Counted here and not through count(), which would take the mutex already held. More
            // than n requests also satisfy the wait.
            int c = 0;
            for (const auto& r : rs)
                if (r.path == path) ++c;
            return c >= n;
        },
        timeout);
}

void HttpServer::accept_loop() {
    while (!stopping_) {
        // Blocks until a client connects or the destructor shuts the socket down.
        const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (stopping_) return;
            continue;
        }
        std::lock_guard lock(mutex_);
        workers_.emplace_back([this, fd] { serve(fd); });
    }
}

void HttpServer::use_tls(const std::string& certificate_and_key_pem) {
    std::lock_guard lock(mutex_);
    tls_pem_ = certificate_and_key_pem;
}

std::string HttpServer::https_url(const std::string& host, const std::string& path) const {
    return "https://" + host + ":" + std::to_string(port_) + path;
}

void HttpServer::serve(int fd) {
    std::string pem;
    {
        std::lock_guard lock(mutex_);
        // Copied once per connection, so a later use_tls() leaves this one as it is.
        pem = tls_pem_;
    }
    if (!pem.empty()) return serve_tls(fd, pem);
    std::string data;
    // The contract answer() relies on: a positive byte count, 0 for nothing yet, -1 for a closed
    // or failed connection. The 200 ms poll bounds how long an idle connection goes without
    // looking at stopping_.
    const auto receive = [&](char* buffer, std::size_t size) -> long {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0) return 0;
        const ssize_t n = ::recv(fd, buffer, size, 0);
        return n <= 0 ? -1 : n;
    };
    const auto send = [&](const std::string& bytes) { return send_all(fd, bytes); };
    // Keep-alive: answer requests on this connection until the peer closes or we stop.
    while (!stopping_ && answer(data, receive, send)) {
    }
    ::close(fd);
}

void HttpServer::serve_tls(int fd, const std::string& pem) {
    GError* error = nullptr;
    GTlsCertificate* certificate = g_tls_certificate_new_from_pem(pem.c_str(), -1, &error);
    GSocket* socket = certificate ? g_socket_new_from_fd(fd, &error) : nullptr;
    // Until a GSocket exists the descriptor still belongs to this function, so this path closes it
    // by hand; afterwards the socket owns it.
    if (!socket) {
        g_clear_error(&error);
        g_clear_object(&certificate);
        ::close(fd);
        return;
    }
    GSocketConnection* plain = g_socket_connection_factory_create_connection(socket);
    GIOStream* tls = g_tls_server_connection_new(G_IO_STREAM(plain), certificate, &error);
    // However long a starved client takes: a handshake cut short fails its load with no word of
    // the certificate. Waits for requests are short, so that the server stops soon.
    if (tls && g_tls_connection_handshake(G_TLS_CONNECTION(tls), handshakes_, &error)) {
        // Set after the handshake, which would otherwise fall under the same one second limit.
        g_socket_set_timeout(socket, 1);
        std::string data;
        GInputStream* in = g_io_stream_get_input_stream(tls);
        GOutputStream* out = g_io_stream_get_output_stream(tls);
        const auto receive = [&](char* buffer, std::size_t size) -> long {
            GError* e = nullptr;
            const gssize n = g_input_stream_read(in, buffer, size, nullptr, &e);
            // The socket's timeout arrives as an error but only means that no request has come
            // yet, so it becomes 0 and the connection stays open. End of stream reads as 0 bytes
            // and must become -1.
            const bool waited = g_error_matches(e, G_IO_ERROR, G_IO_ERROR_TIMED_OUT);
            g_clear_error(&e);
            if (waited) return 0;
            return n <= 0 ? -1 : n;
        };
        const auto send = [&](const std::string& bytes) {
            return g_output_stream_write_all(out, bytes.data(), bytes.size(), nullptr, nullptr, nullptr) != FALSE;
        };
        while (!stopping_ && answer(data, receive, send)) {
        }
        g_io_stream_close(tls, nullptr, nullptr);
    }
    g_clear_error(&error);
    g_clear_object(&tls);
    g_object_unref(plain);
    g_object_unref(socket);  // closes fd
    g_object_unref(certificate);
}

// The caller keeps data between calls: bytes read past this request stay in it and begin the next
// one.
bool HttpServer::answer(std::string& data, const std::function<long(char*, std::size_t)>& receive,
                        const std::function<bool(const std::string&)>& send) {
    char buffer[4096];
    size_t header_end;
    while ((header_end = data.find("\r\n\r\n")) == std::string::npos) {
        if (stopping_) return false;
        const long n = receive(buffer, sizeof buffer);
        if (n < 0) return false;
        data.append(buffer, static_cast<size_t>(n));
    }
    const std::string head = data.substr(0, header_end);
    // Drops the head and the four bytes of its blank line. For "GET / HTTP/1.1", then "Host: a",
    // header_end is 23 and 27 bytes go.
    data.erase(0, header_end + 4);

    Request request;
    request.arrival = std::chrono::steady_clock::now();
    request.head = head;
    const auto line_end = head.find("\r\n");
    const std::string line = head.substr(0, line_end);
    const auto sp1 = line.find(' ');
    const auto sp2 = line.find(' ', sp1 + 1);
    request.method = line.substr(0, sp1);
    // For "GET /a?x=1 HTTP/1.1" the spaces are at 3 and 10, giving the six characters "/a?x=1";
    // cutting at the question mark leaves "/a", the key for routes_ and count().
    request.path = line.substr(sp1 + 1, sp2 - sp1 - 1);
    if (const auto q = request.path.find('?'); q != std::string::npos) request.path.resize(q);
    // Request bodies are not expected; skip a declared one.
    if (const auto cl = head.find("Content-Length:"); cl != std::string::npos) {
        const size_t length = std::stoul(head.substr(cl + 15));
        while (data.size() < length) {
            const long n = receive(buffer, sizeof buffer);
            if (n < 0) break;
            data.append(buffer, static_cast<size_t>(n));
        }
        data.erase(0, std::min(length, data.size()));
    }

    Response response;
    {
        std::lock_guard lock(mutex_);
        // Recorded before any delay or sending, so a waiting test sees a request while its answer
        // is still held back. The answer is copied under the same lock, so route() may replace it
        // meanwhile.
        requests_.push_back(request);
        auto it = routes_.find(request.path);
        response = it == routes_.end() ? default_ : it->second;
    }
    changed_.notify_all();
    if (response.delay.count() > 0) {
        // Slept in 20 ms steps so that a long delay does not hold up the destructor.
        const auto until = std::chrono::steady_clock::now() + response.delay;
        while (!stopping_ && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The declared length tells the client where the body ends, as the connection stays open for
    // further requests.
    std::string reply = "HTTP/1.1 " + std::to_string(response.status) + " " + reason(response.status) +
                        "\r\nContent-Type: " + response.content_type +
                        "\r\nContent-Length: " + std::to_string(response.body.size()) +
                        "\r\nCache-Control: no-store\r\n";
    for (const auto& line : response.headers) reply += line + "\r\n";
    reply += "\r\n";
    // A value of 0 counts as set: the headers go out with no body. Returning false makes the
    // caller close the connection.
    if (response.cut_after) {
        send(reply + response.body.substr(0, *response.cut_after));
        return false;
    }
    if (response.bytes_per_second > 0) {
        if (!send(reply)) return false;
        // One piece goes out every 100 ms: at 5000 bytes per second a 1200-byte body leaves as
        // 500, 500 and 200. The minimum of 1 keeps the loop advancing for rates below 10.
        const std::size_t piece = std::max<std::size_t>(1, response.bytes_per_second / 10);
        for (std::size_t at = 0; at < response.body.size(); at += piece) {
            if (stopping_ || !send(response.body.substr(at, piece))) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return true;
    }
    return send(reply + response.body);
}

}  // namespace testing_support
