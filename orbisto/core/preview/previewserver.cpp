#include "orbisto/core/preview/previewserver.h"

#include "orbisto/core/preview/contenttypes.h"
#include "orbisto/core/preview/servedfolder.h"

#include <httplib.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

// Every open connection holds a thread: enough for a few browsers (about six connections each)
// loading a tour's tiles at once without queueing whole connections behind each other.
constexpr size_t kThreads = 64;
// An idle connection gives its thread back after this long; stopping the server waits for that.
constexpr time_t kKeepAliveSeconds = 1;
// A tour loads hundreds of tiles over a browser's few connections: no need to reconnect.
constexpr size_t kKeepAliveRequests = 1000;
constexpr size_t kChunk = 64 * 1024;

// A larger file being streamed. Editors replace project files by renaming a new one over them,
// which leaves this descriptor on the old content; a file rewritten in place instead shows a
// new size or modification time, and the answer is then cut off rather than served mixed.
class StreamedFile {
public:
    StreamedFile(int fd, const struct stat& opened) : fd_(fd), opened_(opened) {}
    ~StreamedFile() { ::close(fd_); }
    StreamedFile(const StreamedFile&) = delete;
    StreamedFile& operator=(const StreamedFile&) = delete;

    bool write(size_t offset, size_t length, httplib::DataSink& sink) const
    {
        thread_local std::unique_ptr<char[]> buffer(new char[kChunk]);
        const ssize_t got = pread(fd_, buffer.get(), std::min(length, kChunk), off_t(offset));
        struct stat now {};
        if (got <= 0 || fstat(fd_, &now) != 0 || !sameFileState(opened_, now)) return false;
        return sink.write(buffer.get(), size_t(got));
    }

private:
    int fd_;
    struct stat opened_;
};

enum class RangeAnswer { Whole, Partial, Unsatisfiable };

// What to answer a Range header with for a file of size bytes. The library cuts a single
// satisfiable range correctly; several ranges it labels wrongly, so those get the whole file,
// which a server may always send instead.
RangeAnswer checkRanges(const httplib::Ranges& ranges, size_t size)
{
    if (ranges.size() != 1) return RangeAnswer::Whole;
    const auto [first, last] = ranges.front();  // -1 where the header leaves a bound open
    if (first < 0 && last < 0) return RangeAnswer::Whole;
    if (first < 0) return last == 0 ? RangeAnswer::Unsatisfiable : RangeAnswer::Partial;  // the last bytes
    if (size_t(first) >= size) return RangeAnswer::Unsatisfiable;
    if (last >= 0 && last < first) return RangeAnswer::Whole;  // not a valid range: ignored
    return RangeAnswer::Partial;
}

std::string notFound(const std::string& documentPath)
{
    return "The requested URL " + documentPath + " was not found on this server.";
}

}  // namespace

QString notFoundText(const QString& documentPath)
{
    return QString::fromStdString(notFound(documentPath.toStdString()));
}

struct PreviewServer::Impl {
    mutable std::mutex rootMutex;
    std::shared_ptr<const ServedFolder> root;

    std::mutex runMutex;  // start and stop
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    std::atomic<int> port{0};

    std::shared_ptr<const ServedFolder> currentRoot() const
    {
        std::lock_guard<std::mutex> lock(rootMutex);
        return root;
    }

    void answer(const httplib::Request& req, httplib::Response& res) const
    {
        const std::string path = req.path == "/" ? std::string("/index.html") : req.path;
        const std::shared_ptr<const ServedFolder> folder = currentRoot();
        ServedContent content;
        if (!folder || !folder->content(path, &content)) {
            res.status = 404;
            res.set_content(notFound(path), "text/plain; charset=utf-8");
            return;
        }
        std::shared_ptr<const StreamedFile> file;
        if (content.fd >= 0) file = std::make_shared<const StreamedFile>(content.fd, content.opened);
        const size_t size = content.size();
        const std::string type(contentTypeFor(path));
        switch (checkRanges(req.ranges, size)) {
            case RangeAnswer::Unsatisfiable:
                res.status = 416;
                res.set_header("Content-Range", "bytes */" + std::to_string(size));
                return;
            case RangeAnswer::Whole:
                // The request object is the library's own, non-const one; clearing its ranges is
                // the only way to have it send the whole file.
                const_cast<httplib::Request&>(req).ranges.clear();
                break;
            case RangeAnswer::Partial: break;
        }
        if (size == 0) {
            res.set_content(std::string(), type.c_str());
            return;
        }
        // Byte ranges (video and sound seeking) are cut from these providers by the library.
        if (file) {
            res.set_content_provider(
                size, type.c_str(),
                [file](size_t offset, size_t length, httplib::DataSink& sink) {
                    return file->write(offset, length, sink);
                },
                [file](bool) {});
        } else {
            std::shared_ptr<const std::string> bytes = content.bytes;
            res.set_content_provider(
                size, type.c_str(),
                [bytes](size_t offset, size_t length, httplib::DataSink& sink) {
                    return sink.write(bytes->data() + offset, length);
                },
                [bytes](bool) {});
        }
    }
};

PreviewServer::PreviewServer() : d_(std::make_unique<Impl>()) {}

PreviewServer::~PreviewServer()
{
    stop();
}

void PreviewServer::setRoot(const QString& folder)
{
    auto served = std::make_shared<const ServedFolder>(folder);
    std::lock_guard<std::mutex> lock(d_->rootMutex);
    d_->root = std::move(served);
}

QString PreviewServer::root() const
{
    const auto folder = d_->currentRoot();
    return folder ? folder->path() : QString();
}

bool PreviewServer::start(int port, QString* reason, const QString& host)
{
    std::lock_guard<std::mutex> lock(d_->runMutex);
    if (d_->server) return true;
    auto server = std::make_unique<httplib::Server>();
    server->new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
    server->set_tcp_nodelay(true);
    // Without the library's SO_REUSEPORT: a second server on the same port must fail to start
    // instead of silently sharing the requests with the first one.
    auto listening = std::make_shared<int>(-1);
    server->set_socket_options([listening](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        *listening = sock;
    });
    server->set_keep_alive_timeout(kKeepAliveSeconds);
    server->set_keep_alive_max_count(kKeepAliveRequests);
    Impl* d = d_.get();
    server->set_pre_routing_handler([d](const httplib::Request& req, httplib::Response& res) {
        if (req.method != "GET" && req.method != "HEAD") return httplib::Server::HandlerResponse::Unhandled;
        d->answer(req, res);
        return httplib::Server::HandlerResponse::Handled;
    });
    errno = 0;
    const std::string h = host.toStdString();
    const int bound = port == 0 ? server->bind_to_any_port(h) : (server->bind_to_port(h, port) ? port : -1);
    if (bound <= 0) {
        const int error = errno;
        if (reason)
            *reason = error ? QString::fromLocal8Bit(std::strerror(error)) : QStringLiteral("the port cannot be bound");
        return false;
    }
    // The library listens with a backlog of 5: a phone opening a tour, or a burst of reconnects,
    // would see connections dropped and retried a second later. Listening again raises it.
    if (*listening >= 0) ::listen(*listening, SOMAXCONN);
    d_->port = bound;
    httplib::Server* s = server.get();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    d_->thread = std::thread([s, finished] {
        s->listen_after_bind();
        *finished = true;
    });
    // stop() only reaches a server that has begun listening.
    while (!s->is_running() && !*finished) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    d_->server = std::move(server);
    return true;
}

void PreviewServer::stop()
{
    std::lock_guard<std::mutex> lock(d_->runMutex);
    if (!d_->server) return;
    d_->server->stop();
    if (d_->thread.joinable()) d_->thread.join();
    d_->server.reset();
    d_->port = 0;
}

bool PreviewServer::isRunning() const
{
    return d_->port.load() != 0;
}

int PreviewServer::port() const
{
    return d_->port.load();
}
