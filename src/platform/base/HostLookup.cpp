/*
 * Each lookup runs the blocking resolver on a detached thread of its own and waits with poll on an
 * eventfd that the thread writes once it has stored its answer, together with the optional cancel
 * descriptor, until the deadline. Worker and caller share one Lookup through a shared_ptr, so
 * whichever finishes last frees it and closes the eventfd. The resolver is chosen when a lookup
 * starts, so swapping it in a test only affects later lookups.
 */
#include "platform/base/HostLookup.h"

#include "platform/base/Clock.h"

#include <cerrno>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace HostLookup {

namespace {

// Guards g_resolver; an empty g_resolver means the system's getaddrinfo lookup.
std::mutex g_resolverLock;
Resolver g_resolver;

// Only the first result is used, and its address stays in network byte order as sin_addr holds it;
// any getaddrinfo failure gives nullopt.
std::optional<uint32_t> SystemResolve(const std::string& host)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &res) != 0 || !res)
        return std::nullopt;
    const uint32_t address = reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(res);
    return address;
}

Resolver CurrentResolver()
{
    std::lock_guard lock(g_resolverLock);
    // A copy is returned so the worker calls it outside the lock, and a resolver swapped in
    // meanwhile does not affect a running lookup.
    return g_resolver ? g_resolver : Resolver(SystemResolve);
}

// What the worker and its caller share; the last of the two frees it.
struct Lookup {
    int doneFd = -1; // readable once the worker has answered
    std::mutex lock;
    std::optional<uint32_t> address;
    ~Lookup()
    {
        if (doneFd >= 0)
            close(doneFd);
    }
};

} // namespace

Resolver SetResolverForTesting(Resolver resolver)
{
    std::lock_guard lock(g_resolverLock);
    Resolver old = std::move(g_resolver);
    g_resolver = std::move(resolver);
    return old;
}

Answer LookupIpv4(const std::string& host, int64_t deadlineMs, int cancelFd)
{
    if (host.empty())
        return {};
    auto lookup = std::make_shared<Lookup>();
    lookup->doneFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (lookup->doneFd < 0)
        return {};
    try {
        // The thread holds its own shared_ptr and its own copy of host, because the caller may
        // return and drop both before the resolver answers.
        std::thread([lookup, host, resolve = CurrentResolver()] {
            std::optional<uint32_t> address = resolve(host);
            {
                std::lock_guard lock(lookup->lock);
                // The address is stored before the eventfd is written, so when the caller sees
                // POLLIN it reads the final answer.
                lookup->address = address;
            }
            const uint64_t one = 1;
            [[maybe_unused]] ssize_t w = write(lookup->doneFd, &one, sizeof one);
        }).detach();
    } catch (const std::system_error&) {
        return {};
    }

    pollfd fds[2] = {};
    fds[0].fd = lookup->doneFd;
    fds[0].events = POLLIN;
    fds[1].fd = cancelFd;
    fds[1].events = POLLIN;
    // With no cancel descriptor only the first entry is polled.
    const nfds_t n = cancelFd >= 0 ? 2 : 1;
    for (;;) {
        // A past deadline gives a zero wait, so poll runs once without blocking; each wait is
        // capped at 1000 s so it fits in an int, and the loop waits again.
        const int64_t left = std::max<int64_t>(deadlineMs - MonotonicMs(), 0);
        const int r = poll(fds, n, int(std::min<int64_t>(left, int64_t{1000} * 1000)));
        if (r < 0 && errno != EINTR)
            return {};
        // The answer is checked before cancel, so an answer that arrives together with a cancel is
        // still returned.
        if (r > 0 && (fds[0].revents & POLLIN)) {
            std::lock_guard lock(lookup->lock);
            if (lookup->address)
                return {Outcome::Found, *lookup->address};
            return {};
        }
        if (r > 0 && n == 2 && (fds[1].revents & POLLIN))
            return {Outcome::Cancelled, 0};
        // An interrupted poll also gets here; if time remains, the loop waits again.
        if (r >= 0 && MonotonicMs() >= deadlineMs)
            return {Outcome::TimedOut, 0};
    }
}

} // namespace HostLookup
