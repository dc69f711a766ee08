#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A TCP relay on 127.0.0.1 between database clients and a server. It counts
// round trips (data from the client followed by the server's answer), can
// hold every piece of data for a fixed time in each direction, as a network
// would, and can lose one answer as a failing network would.
class TcpRelay {
public:
    TcpRelay(int serverPort, std::chrono::microseconds delayEachWay);
    ~TcpRelay();
    TcpRelay(const TcpRelay &) = delete;
    TcpRelay &operator=(const TcpRelay &) = delete;

    // The port clients connect to; 0 when the relay could not listen.
    int port() const { return m_port; }
    long long roundTrips() const { return m_roundTrips.load(); }
    // What is sent from now on is held this long each way.
    void setDelay(std::chrono::microseconds delayEachWay) { m_delay = delayEachWay; }
    void resetCount() { m_roundTrips = 0; }

    // Once a client has sent data holding marker, its request `later` requests
    // on (0: that one) still reaches the server, but the server's answer is
    // dropped and the connection closed on both sides: the server has done
    // the work, and the client cannot know. Happens once.
    void loseAnswer(const std::string &marker, int later);
    bool answerLost() const { return m_cut.done.load(); }

private:
    struct Connection;
    void acceptLoop();
    void serve(int clientFd);
    void watchRequest(Connection &c, const std::string &bytes, bool startsRequest);
    bool cutsAnswer(Connection &c);

    struct Cut {
        std::mutex mutex;
        std::string marker;
        int later = 0;
        bool armed = false;
        std::atomic<bool> done{false};
    };

    int m_serverPort;
    std::atomic<std::chrono::microseconds> m_delay;
    int m_listenFd = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<long long> m_roundTrips{0};
    Cut m_cut;
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::vector<std::shared_ptr<Connection>> m_connections;
};
