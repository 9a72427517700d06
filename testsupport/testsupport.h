// Helpers for tests: running a program as a child process, temporary folders, small files.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

struct ProcessResult {
    int exit_code = -1;  // -1 when the child did not exit normally
    std::string out;     // standard output and standard error, as written
};

// Runs program with args in folder cwd (empty: the current one), feeding stdin_text.
ProcessResult run_process(const std::string& program, const std::vector<std::string>& args,
                          const std::string& stdin_text = "", const std::string& cwd = "");

// Starts program with args (environment NAME=VALUE words added to this process's) in cwd, output
// discarded; once ready() holds (asked every few milliseconds) sends it signal_number and waits.
// Returns the signal that ended the child, 0 when it exited by itself before ready() held.
int interrupt_process(const std::string& program, const std::vector<std::string>& args,
                      const std::vector<std::string>& env, const std::string& cwd, const std::function<bool()>& ready,
                      int signal_number);

// A fresh folder removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Console text without the progress lines that are rewritten in place (each ended by a '\r').
std::string without_progress(const std::string& out);

void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);
bool file_exists(const std::string& path);
// Every file below dir, by its path relative to dir, with its bytes.
std::map<std::string, std::string> read_tree(const std::string& dir);
// Sends request (the bytes as given) to 127.0.0.1:port and returns everything the server sent
// until it closed the connection; empty when nobody listens there.
std::string http_exchange(int port, const std::string& request);
// "GET target HTTP/1.1" with Connection: close and any extra header lines ("Name: value\r\n").
std::string http_get(int port, const std::string& target, const std::string& extra_headers = "");

// The application folder the build lays out (environment APP_DIR, set by the test runner).
std::string app_dir();
