#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct _GCancellable;

namespace testing_support {

// A small HTTP/1.1 server on loopback for tests: canned answers by path, every request recorded
// with its arrival time, and Cache-Control: no-store on every answer.
class HttpServer {
public:
    struct Response {
        int status = 200;
        std::string content_type = "text/html; charset=utf-8";
        std::string body = "<!DOCTYPE html><html><head><title>ok</title></head><body>ok</body></html>";
        std::chrono::milliseconds delay{0};
        // Further header lines, as "Name: value".
        std::vector<std::string> headers;
        // Where set, the connection is closed after this many bytes of the body, which then
        // arrives cut short of its declared length.
        std::optional<std::size_t> cut_after;
        // Where set, the body goes out at about this pace, in tenths of it.
        std::size_t bytes_per_second = 0;
    };
    struct Request {
        std::string method;
        std::string path;
        std::chrono::steady_clock::time_point arrival;
        std::string head;  // the request line and header lines, as sent

        // The value of a header line (the name in any case), or "" where there is none.
        std::string header(const std::string& name) const;
    };

    // port 0: any free port.
    explicit HttpServer(int port = 0);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    int port() const { return port_; }
    std::string address() const;  // "127.0.0.1:PORT"
    std::string url(const std::string& path = "/") const;  // "http://127.0.0.1:PORT/path"

    // From the next connection on, HTTPS with this certificate and its key (PEM), as one.
    void use_tls(const std::string& certificate_and_key_pem);
    std::string https_url(const std::string& host, const std::string& path = "/") const;

    // Answer for a path (without query); other paths get the default answer.
    void route(const std::string& path, Response response);
    void set_default(Response response);

    std::vector<Request> requests() const;
    int count(const std::string& path) const;
    // Waits until pred(requests) holds or the timeout passes; returns whether it held.
    bool wait_for(const std::function<bool(const std::vector<Request>&)>& pred,
                  std::chrono::milliseconds timeout) const;
    bool wait_for_count(const std::string& path, int n, std::chrono::milliseconds timeout) const;

private:
    void accept_loop();
    void serve(int fd);
    void serve_tls(int fd, const std::string& pem);
    // One request and its answer on a connection: false once it is closed.
    bool answer(std::string& data, const std::function<long(char*, std::size_t)>& receive,
                const std::function<bool(const std::string&)>& send);

    int listen_fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::map<std::string, Response> routes_;
    Response default_;
    std::vector<Request> requests_;
    std::vector<std::thread> workers_;
    std::string tls_pem_;
    _GCancellable* handshakes_;  // cancelled as the server stops: a handshake has no time limit
};

}  // namespace testing_support
