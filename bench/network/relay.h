#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A TCP relay on 127.0.0.1 between database clients and a server. It counts
// round trips (data from the client followed by the server's answer) and can
// hold every piece of data for a fixed time in each direction, as a network
// would.
class TcpRelay {
public:
    TcpRelay(int serverPort, std::chrono::microseconds delayEachWay);
    ~TcpRelay();
    TcpRelay(const TcpRelay &) = delete;
    TcpRelay &operator=(const TcpRelay &) = delete;

    // The port clients connect to; 0 when the relay could not listen.
    int port() const { return m_port; }
    long long roundTrips() const { return m_roundTrips.load(); }
    void resetCount() { m_roundTrips = 0; }

private:
    struct Connection;
    void acceptLoop();
    void serve(int clientFd);

    int m_serverPort;
    std::chrono::microseconds m_delay;
    int m_listenFd = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<long long> m_roundTrips{0};
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::vector<std::shared_ptr<Connection>> m_connections;
};
