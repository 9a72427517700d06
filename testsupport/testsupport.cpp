#include "testsupport/testsupport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// In a forked child: into cwd (when given) and on to program with args; never returns.
[[noreturn]] void exec_child(const std::string& program, const std::vector<std::string>& args, const std::string& cwd)
{
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

}  // namespace

ProcessResult run_process(const std::string& program, const std::vector<std::string>& args,
                          const std::string& stdin_text, const std::string& cwd)
{
    ProcessResult result;
    int in_pipe[2], out_pipe[2];
    if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) return result;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        dup2(out_pipe[1], 2);
        close(in_pipe[1]);
        close(out_pipe[0]);
        exec_child(program, args, cwd);
    }
    close(in_pipe[0]);
    close(out_pipe[1]);
    // Small inputs only: the answers to console questions fit the pipe.
    if (!stdin_text.empty() && write(in_pipe[1], stdin_text.data(), stdin_text.size()) < 0) {
    }
    close(in_pipe[1]);
    char buf[65536];
    ssize_t n;
    while ((n = read(out_pipe[0], buf, sizeof buf)) > 0) result.out.append(buf, size_t(n));
    close(out_pipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    return result;
}

int interrupt_process(const std::string& program, const std::vector<std::string>& args,
                      const std::vector<std::string>& env, const std::string& cwd, const std::function<bool()>& ready,
                      int signal_number)
{
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        exec_child(program, args, cwd);
    }
    int status = 0;
    for (;;) {
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        if (ready()) break;
        usleep(2000);
    }
    kill(pid, signal_number);
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

TempDir::TempDir()
{
    std::string base = std::filesystem::temp_directory_path().string() + "/orbtest-XXXXXX";
    std::vector<char> buf(base.begin(), base.end());
    // mkdtemp replaces the X characters in place and needs a writable, terminated buffer.
    buf.push_back('\0');
    path_ = mkdtemp(buf.data()) ? buf.data() : "";
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The path is empty when no folder was made. The error_code keeps the destructor from
    // throwing.
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

void write_file(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened gives an empty string.
std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::map<std::string, std::string> read_tree(const std::string& dir)
{
    std::map<std::string, std::string> files;
    for (auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.is_regular_file())
            files[std::filesystem::relative(e.path(), dir).string()] = read_file(e.path().string());
    return files;
}

bool file_exists(const std::string& path)
{
    return std::filesystem::exists(path);
}

std::string app_dir()
{
    const char* dir = std::getenv("APP_DIR");
    return dir ? dir : "build/app";
}

// Text before a carriage return is dropped, as a terminal would overwrite it: "10%\r20%\rdone\n"
// becomes "done\n". An unfinished last line is kept.
std::string without_progress(const std::string& out)
{
    std::string kept, line;
    for (char c : out) {
        if (c == '\r') {
            line.clear();
            continue;
        }
        line += c;
        if (c == '\n') kept += line, line.clear();
    }
    return kept + line;
}

// Reads until the server closes the connection, so the request should ask for that. The answer is
// empty when connecting or sending fails.
std::string http_exchange(int port, const std::string& request)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        send(fd, request.data(), request.size(), 0) == ssize_t(request.size())) {
        char buf[65536];
        ssize_t n;
        while ((n = recv(fd, buf, sizeof buf, 0)) > 0) answer.append(buf, size_t(n));
    }
    close(fd);
    return answer;
}

// Each extra header must end with its own line break, as the blank line closing the request
// follows directly.
std::string http_get(int port, const std::string& target, const std::string& extra_headers)
{
    return http_exchange(
        port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + extra_headers + "\r\n");
}
