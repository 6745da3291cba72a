#ifndef KYRX_ENGINE_SCENECONSOLE_H
#define KYRX_ENGINE_SCENECONSOLE_H

#include <string>
#include <vector>

#include <poll.h>

/// The command console as the scene serves it: opened on the ioPort and
/// ioBindAddress settings and served once per idle cycle. The layer of
/// the `ky` command installs its maker; a scene started without one has
/// no console.
class SceneConsole {
public:
    virtual ~SceneConsole() = default;

    /// Listens on the port (none for 0) at the bind address; answers
    /// whether it listens.
    virtual bool open(int port, const std::string& bindAddress) = 0;
    /// Serves the clients.
    virtual void poll() = 0;
    /// Adds to the set what the console waits on (its listening socket and
    /// its clients' sockets) for a wait that serves it (poll) as they
    /// become ready; true when commands wait already, to be served at once.
    virtual bool watched(std::vector<pollfd>& set) const = 0;

    static void install(SceneConsole* (*make)());
    /// A new console, or null without a maker.
    static SceneConsole* make();
};

#endif
