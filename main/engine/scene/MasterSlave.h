#ifndef KYRX_ENGINE_MASTERSLAVE_H
#define KYRX_ENGINE_MASTERSLAVE_H

#include "engine/scene/ViewState.h"
#include "kyrx/io/UDPSocket.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

/// The UDP synchronisation of several instances showing one scene: a
/// master sends every change of its main view and scene clock, and the
/// name of every file it loads, to masterAddress:masterPort; a slave
/// listening on its slave port applies the last view state that arrived
/// in an idle cycle and loads the files named. A slave takes datagrams only
/// from the senders of its masterSource setting.
class MasterSlave {
public:
    /// What the scene lends the synchronisation.
    struct Hooks {
        /// The main view and clock now; false while there is no main view.
        std::function<bool(ViewState&)> current;
        /// Applies a view state received.
        std::function<void(const ViewState&)> apply;
        /// Loads a file named by the master.
        std::function<void(const std::string&)> load;
    };

    explicit MasterSlave(Hooks hooks);
    ~MasterSlave();

    /// Opens the slave socket when slavePort is not 0 (bound on every
    /// interface, non-blocking) and the master socket when masterPort is not
    /// 0 (any free port, broadcast allowed). A role that cannot be opened is
    /// reported and left without its socket.
    void open(int slavePort, int masterPort);
    /// Slave part, then master part; once per idle cycle.
    void poll();
    /// The master sends a file name to its slaves.
    void sendFileName(const std::string& name);

    /// The senders the slave listens to: a list of addresses or host names;
    /// "LOOPBACK" stands for every address of the loopback network.
    void setSources(const std::string& list);
    /// Where the master sends.
    void setDestination(const std::string& host, int port);

    bool isSlave() const { return slaveOpen; }
    bool isMaster() const { return masterOpen; }
    const ViewState& lastSent() const { return sent; }

private:
    void pollSlave();
    void pollMaster();
    bool acceptedSender(const kyrx::Socket::Address& from);
    bool send(const std::string& bytes);

    Hooks hooks;
    kyrx::UDPSocket slaveSocket;
    kyrx::UDPSocket masterSocket;
    bool slaveOpen;
    bool masterOpen;
    ViewState sent;
    std::string destinationHost;
    int destinationPort;
    std::string sourceList;
    std::vector<std::string> sources;
    bool loopbackSource;
};

#endif
