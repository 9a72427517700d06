// The preview server: serves the files of one folder (the open project, or the workspace root
// while no project is open) over HTTP so that other devices on the network can open the tour.
// Requests are answered on the server's own threads; every member may be called from any thread.
#pragma once

#include <QString>
#include <memory>

class PreviewServer {
public:
    PreviewServer();
    ~PreviewServer();  // stops the server
    PreviewServer(const PreviewServer&) = delete;
    PreviewServer& operator=(const PreviewServer&) = delete;

    // The folder served from now on; requests already being answered finish with the old one.
    void setRoot(const QString& folder);
    QString root() const;

    // Listens on port (0: any free one) of host ("0.0.0.0": every local address) and starts
    // answering. False when the port cannot be bound: reason then receives the system's reason
    // ("Address already in use", "Permission denied", ...) and the server stays stopped.
    bool start(int port, QString* reason, const QString& host = QStringLiteral("0.0.0.0"));
    // Stops listening and waits for the requests being answered (at most about a second for
    // idle kept-alive connections).
    void stop();
    bool isRunning() const;
    // The port listened on; 0 while stopped.
    int port() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// The answer to a request for a missing file: "The requested URL <path> was not found on this server."
QString notFoundText(const QString& documentPath);
