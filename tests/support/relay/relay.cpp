/*
 * Relays loopback TCP connections to a server port with a delay and a round-trip count. The
 * acceptor thread connects each accepted client to the server and starts four threads, a reader
 * and a writer per direction; each reader stamps every received piece with now plus the delay and
 * queues it, and its writer sleeps until that time and sends. Readers also feed the answer-cut
 * state: client pieces go to watchRequest, server pieces to cutsAnswer.
 */
#include "relay.h"

#include <arpa/inet.h>
#include <condition_variable>
#include <deque>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

int ListenOnLoopback(int *port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The address was zeroed, so binding to port 0 lets the kernel pick a free port, which
    // getsockname then reads back.
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ::close(fd);
        return -1;
    }
    *port = ntohs(address.sin_port);
    return fd;
}

int ConnectToLoopback(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(std::uint16_t(port));
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void NoDelay(int fd)
{
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// Loops over partial sends; MSG_NOSIGNAL makes a closed peer return an error instead of raising
// SIGPIPE, and an error or a zero-byte send returns false.
bool WriteAll(int fd, const std::string &bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

} // namespace

// One direction of one connection: read pieces, deliver each after the delay.
struct Pipe {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::pair<Clock::time_point, std::string>> queue;
    // Set by the reader when its socket ends; the writer still delivers everything queued before
    // shutting its side down.
    bool closed = false;
};

struct TcpRelay::Connection {
    int client = -1;
    int server = -1;
    std::atomic<int> lastSender{0}; // 1 client, 2 server
    std::thread threads[4];
    // Losing an answer: the tail of the client's data (a marker may span two
    // pieces) and the requests still to pass once the marker came.
    std::string tail;
    // -1 while the marker has not been seen on this connection, then the number of further
    // requests to let through; at 0 the next server piece is cut.
    int requestsLeft = -1;
};

void TcpRelay::loseAnswer(const std::string &marker, int later)
{
    std::lock_guard lock(m_cut.mutex);
    m_cut.marker = marker;
    m_cut.later = later;
    m_cut.armed = !marker.empty();
    m_cut.done = false;
}

void TcpRelay::watchRequest(Connection &c, const std::string &bytes, bool startsRequest)
{
    std::lock_guard lock(m_cut.mutex);
    if (!m_cut.armed)
        return;
    // startsRequest is true for client data that follows server data or opens the connection. With
    // later 1, the marker request sets this to 1, its answer passes, the next request brings it to
    // 0 and that request's answer is lost; with later 0 the marker request's own answer is lost.
    if (c.requestsLeft > 0 && startsRequest) {
        --c.requestsLeft;
        return;
    }
    if (c.requestsLeft >= 0)
        return;
    c.tail += bytes;
    if (c.tail.find(m_cut.marker) != std::string::npos) {
        c.requestsLeft = m_cut.later;
        c.tail.clear();
    } else if (c.tail.size() > m_cut.marker.size()) {
        // Keeping only the last marker-length bytes lets a marker split across two recv pieces
        // still be found without the buffer growing.
        c.tail.erase(0, c.tail.size() - m_cut.marker.size());
    }
}

// True when this answer is the one to lose; the connection is then closed.
bool TcpRelay::cutsAnswer(Connection &c)
{
    std::lock_guard lock(m_cut.mutex);
    if (!m_cut.armed || c.requestsLeft != 0)
        return false;
    // Disarming here makes the cut happen once across all connections; shutting down both sockets
    // ends both readers' recv, and the caller drops the piece it holds.
    m_cut.armed = false;
    m_cut.done = true;
    ::shutdown(c.client, SHUT_RDWR);
    ::shutdown(c.server, SHUT_RDWR);
    return true;
}

TcpRelay::TcpRelay(int serverPort, std::chrono::microseconds delayEachWay)
    : m_serverPort(serverPort), m_delay(delayEachWay)
{
    m_listenFd = ListenOnLoopback(&m_port);
    if (m_listenFd < 0) {
        m_port = 0;
        return;
    }
    m_acceptor = std::thread([this] { acceptLoop(); });
}

TcpRelay::~TcpRelay()
{
    // Set before the listener is shut down; the acceptor sees it within its 100 ms poll timeout.
    m_stopping = true;
    if (m_listenFd >= 0)
        ::shutdown(m_listenFd, SHUT_RDWR);
    if (m_acceptor.joinable())
        m_acceptor.join();
    if (m_listenFd >= 0)
        ::close(m_listenFd);
    // The acceptor is already joined here, so no connection can be added while this list is
    // walked.
    std::lock_guard lock(m_mutex);
    for (const auto &c : m_connections) {
        ::shutdown(c->client, SHUT_RDWR);
        ::shutdown(c->server, SHUT_RDWR);
        for (std::thread &t : c->threads) {
            if (t.joinable())
                t.join();
        }
        ::close(c->client);
        ::close(c->server);
    }
}

void TcpRelay::acceptLoop()
{
    while (!m_stopping) {
        pollfd p{m_listenFd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const int client = ::accept(m_listenFd, nullptr, nullptr);
        if (client < 0)
            continue;
        // serve runs on the acceptor thread, so the next client is accepted only after this server
        // connection is made.
        serve(client);
    }
}

void TcpRelay::serve(int clientFd)
{
    const int serverFd = ConnectToLoopback(m_serverPort);
    if (serverFd < 0) {
        ::close(clientFd);
        return;
    }
    // Nagle's algorithm is turned off on both sockets so pieces are not held back beyond the
    // configured delay.
    NoDelay(clientFd);
    NoDelay(serverFd);
    auto c = std::make_shared<Connection>();
    c->client = clientFd;
    c->server = serverFd;
    const auto direction = [this, c](int from, int to, int sender) {
        auto pipe = std::make_shared<Pipe>();
        std::thread reader([this, c, pipe, from, sender] {
            char buffer[65536];
            for (;;) {
                const ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                // The server's answer to what the client sent last is one
                // round trip.
                const int previous = c->lastSender.exchange(sender);
                // Consecutive pieces from one side count once: client, client, server, server is
                // one round trip.
                if (previous == 1 && sender == 2)
                    ++m_roundTrips;
                if (sender == 1)
                    watchRequest(*c, std::string(buffer, std::size_t(n)), previous != 1);
                else if (cutsAnswer(*c))
                    break;
                std::lock_guard lock(pipe->mutex);
                // The delay is read when a piece arrives, so setDelay applies to data received
                // afterwards.
                pipe->queue.emplace_back(Clock::now() + m_delay.load(),
                                         std::string(buffer, std::size_t(n)));
                pipe->ready.notify_one();
            }
            std::lock_guard lock(pipe->mutex);
            pipe->closed = true;
            pipe->ready.notify_one();
        });
        std::thread writer([pipe, to] {
            for (;;) {
                std::unique_lock lock(pipe->mutex);
                pipe->ready.wait(lock, [&] { return pipe->closed || !pipe->queue.empty(); });
                if (pipe->queue.empty()) {
                    ::shutdown(to, SHUT_WR);
                    return;
                }
                auto [due, bytes] = std::move(pipe->queue.front());
                pipe->queue.pop_front();
                // The lock is released before sleeping so the reader can keep queuing while this
                // piece waits.
                lock.unlock();
                std::this_thread::sleep_until(due);
                if (!WriteAll(to, bytes))
                    return;
            }
        });
        return std::pair{std::move(reader), std::move(writer)};
    };
    auto [r1, w1] = direction(clientFd, serverFd, 1);
    auto [r2, w2] = direction(serverFd, clientFd, 2);
    c->threads[0] = std::move(r1);
    c->threads[1] = std::move(w1);
    c->threads[2] = std::move(r2);
    c->threads[3] = std::move(w2);
    std::lock_guard lock(m_mutex);
    m_connections.push_back(std::move(c));
}
