#pragma once
// Host-name lookup that the caller can stop waiting for. The system's lookup
// cannot be interrupted and may take as long as its resolver's time-outs, so
// it runs on a worker thread of its own; the caller waits for the answer, its
// deadline or its cancel descriptor, whichever comes first. A worker whose
// caller gave up is left behind and ends by itself when the system answers.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace HostLookup {

enum class Outcome { Found, NotFound, TimedOut, Cancelled };

struct Answer {
    Outcome outcome = Outcome::NotFound;
    uint32_t ipv4 = 0; // network byte order, when found
};

// The first IPv4 address of `host`. Waits until the monotonic millisecond
// `deadlineMs` (MonotonicMs terms) at most, and no longer once `cancelFd`
// (when not -1) is readable.
Answer LookupIpv4(const std::string& host, int64_t deadlineMs, int cancelFd = -1);

// The blocking lookup the worker runs (default: getaddrinfo). Tests give
// their own, for example one that never answers. Returns the previous one;
// an empty function brings back the system's.
using Resolver = std::function<std::optional<uint32_t>(const std::string& host)>;
Resolver SetResolverForTesting(Resolver resolver);

} // namespace HostLookup
