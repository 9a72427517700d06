#include "engine/interrupt.h"

#include "engine/pagestore/pagestore.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

namespace {

std::mutex g_registry_lock;
std::vector<std::string> g_temp_files;
std::once_flag g_installed;

sigset_t stop_signals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

[[noreturn]] void wait_for_signal(sigset_t set)
{
    int signal_number = 0;
    while (sigwait(&set, &signal_number) != 0) {
    }
    pagestore_remove_swap_files_for_signal();
    {
        // Kept locked: a file registered from now on is not made any more.
        g_registry_lock.lock();
        for (const std::string& path : g_temp_files) unlink(path.c_str());
    }
    // End the way the signal would have ended the process without us.
    signal(signal_number, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal_number);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    raise(signal_number);
    _exit(128 + signal_number);
}

void install()
{
    sigset_t set = stop_signals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread(wait_for_signal, set).detach();
}

}  // namespace

void install_interrupt_cleanup()
{
    std::call_once(g_installed, install);
}

void register_temp_file(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_registry_lock);
    g_temp_files.push_back(path);
}

void unregister_temp_file(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_registry_lock);
    auto it = std::find(g_temp_files.begin(), g_temp_files.end(), path);
    if (it != g_temp_files.end()) g_temp_files.erase(it);
}
