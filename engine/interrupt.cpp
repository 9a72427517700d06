#include "engine/interrupt.h"

#include "engine/imagefile/registry.h"
#include "engine/pagestore/pagestore.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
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

// Set once a signal's cleaning began: the process ends by the signal, not by a normal exit that
// another thread might reach meanwhile.
std::atomic<bool> g_cleaning{false};

void wait_for_the_signal_at_exit()
{
    while (g_cleaning.load()) pause();
}

[[noreturn]] void wait_for_signal(sigset_t set)
{
    int signal_number = 0;
    while (sigwait(&set, &signal_number) != 0) {
    }
    g_cleaning.store(true);
    // The other threads go on until the end, but none makes an image file or a swap file any more,
    // nor registers a temporary one: all wait for locks held from here on.
    registry_hold_for_exit();
    g_registry_lock.lock();
    for (int pass = 0; pass < 2; ++pass) {
        // The second pass takes what was being made while the first one ran.
        if (pass) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        pagestore_remove_swap_files_for_signal();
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
    std::atexit(wait_for_the_signal_at_exit);  // registered first: it runs after every other one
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
