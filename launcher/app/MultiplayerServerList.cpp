/*
 * Builds server rows from two sources: the web service's text, which is split by field position,
 * and the datagrams that answer a UDP scan. The scan opens one socket, sends its request and
 * empties the socket at each poll, passing every datagram it receives to the decoder. A line or
 * datagram with missing fields is dropped without ending the rest. The scan runs in the caller's
 * thread and holds it until the last poll is over.
 */
#include "launcher/app/MultiplayerServerList.h"

#include "base/BtkLogger.h"
#include "net/protocol/VntNetMessage.h"
#include "net/protocol/VntNetScan.h"

#include <enet/enet.h>

#include <QRegularExpression>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

QString taskDistanceText(double km)
{
    // The negated comparison catches NaN along with zero and negative values. Infinity is excluded
    // because converting it to an integer is undefined. The fraction is cut, not rounded: 12.9
    // gives "12 km".
    if (!(km > 0) || !std::isfinite(km))
        return "-";
    return QString("%1 km").arg(static_cast<qint64>(km));
}

QString withWebScheme(const QString& address)
{
    if (address.startsWith("http://", Qt::CaseInsensitive) || address.startsWith("https://", Qt::CaseInsensitive))
        return address;
    return "https://" + address;
}

QVector<ServerListRow> parseServerList(const QString& body)
{
    QVector<ServerListRow> rows;
    static const QRegularExpression lineEnds("[\r\n]");
    // A CR LF pair leaves an empty piece between its two characters; that piece has one field and
    // falls to the size check below.
    for (QString line : body.split(lineEnds)) {
        line.remove('\r').remove('\n');
        const QStringList fields = line.split(":#:");
        if (fields.size() < 7)
            continue;
        ServerListRow row;
        row.id = fields[0];
        row.name = fields[1];
        row.host = fields[2];
        row.port = fields[3];
        row.scenery = fields[4];
        row.players = fields[5] + "/" + fields[6];
        // The distance is the ninth field and optional, while seven are enough for a row. Fields 5
        // and 6 of "3" and "16" give players "3/16"; with no ninth field, or one that is no
        // number, the distance is 0 and shows as "-".
        row.taskDistance = taskDistanceText(fields.size() > 8 ? fields[8].toDouble() : 0.0);
        row.network = "Internet";
        rows.push_back(row);
    }
    return rows;
}

namespace {

bool readText(VntNetMessage& message, const char* label, QString& out)
{
    std::string text;
    if (!message.readString(text))
        return false;
    out = QString::fromUtf8(text.c_str());
    logDebug() << label << out;
    return true;
}

bool readNumber(VntNetMessage& message, const char* label, int& out)
{
    uint16_t raw = 0;
    if (!message.readUInt16(raw))
        return false;
    // The 16 bits are read as a signed number: 65535 becomes -1, which as a task distance shows as
    // "-".
    out = static_cast<int16_t>(raw);
    logDebug() << label << out;
    return true;
}

} // namespace

bool readScanAnswer(VntNetMessage& message, const QString& sender, ServerListRow& row)
{
    QString name, address, scenery;
    int port = 0, players = 0, maxPlayers = 0, distance = 0;
    // The reads follow the order of the fields in the message, and each must succeed before the
    // next is tried. Reordering them would put values under the wrong names. The caller's row is
    // not touched until all seven are in.
    if (!readText(message, "Scan: server name = ", name) || !readText(message, "Scan: server address = ", address) ||
        !readText(message, "Scan: scenery = ", scenery) || !readNumber(message, "Scan: server port = ", port) ||
        !readNumber(message, "Scan: num players = ", players) ||
        !readNumber(message, "Scan: max players = ", maxPlayers) ||
        !readNumber(message, "Scan: task distance = ", distance))
        return false;
    row = ServerListRow();
    row.name = name;
    row.scenery = scenery;
    row.players = QString("%1/%2").arg(players).arg(maxPlayers);
    row.taskDistance = taskDistanceText(distance);
    // The sender is who answered; the text it claims is only logged.
    row.host = sender;
    row.port = QString::number(port);
    row.network = "Local";
    row.local = true;
    return true;
}

namespace {

QString dotted(const ENetAddress& address)
{
    // The call returns 0 on success. The longest dotted IPv4 address needs 16 bytes with its
    // terminator, so the buffer has room to spare.
    char text[64] = {};
    if (enet_address_get_host_ip(&address, text, sizeof text) != 0)
        return QString();
    return QString::fromLatin1(text);
}

// Empties the socket without waiting: the zero time-out makes the wait a mere query. Each datagram
// becomes a row before the next one overwrites the shared buffer.
void takeAnswers(ENetSocket socket, QVector<ServerListRow>& rows)
{
    std::vector<uint8_t> buffer(16384);
    for (;;) {
        enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
        if (enet_socket_wait(socket, &condition, 0) != 0 || !(condition & ENET_SOCKET_WAIT_RECEIVE))
            return;
        ENetAddress sender{};
        ENetBuffer data{buffer.data(), buffer.size()};
        const int received = enet_socket_receive(socket, &sender, &data, 1);
        if (received <= 0)
            return;
        const QString from = dotted(sender);
        logDebug() << "Scan: got " << received << " bytes of data from IP: " << from;
        VntNetMessage message(buffer.data(), size_t(received));
        ServerListRow row;
        if (readScanAnswer(message, from, row))
            rows.push_back(row);
    }
}

} // namespace

QVector<ServerListRow> scanLocalNetwork(const QString& host, int port)
{
    QVector<ServerListRow> rows;
    ENetSocket socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    if (socket == ENET_SOCKET_NULL) {
        logError() << "Scan: cannot create a UDP socket";
        return rows;
    }
    // Without this option the system refuses to send to a broadcast address such as
    // 255.255.255.255.
    enet_socket_set_option(socket, ENET_SOCKOPT_BROADCAST, 1);
    ENetAddress target{};
    // Takes a numeric address only; no name is looked up. The port is given in host byte order,
    // and ENet converts it when sending.
    enet_address_set_host_ip(&target, host.toLatin1().constData());
    target.port = static_cast<enet_uint16>(port);
    VntNetMessage request;
    writeScanRequest(request);
    // ENetBuffer has only a non-const pointer; sending does not write through it.
    ENetBuffer data{const_cast<uint8_t*>(request.data()), request.size()};
    if (enet_socket_send(socket, &target, &data, 1) < 0)
        logError() << "Scan: sending to " << host << ":" << port << " failed";
    logDebug() << "Scanning for server...";
    // The polls also run after a failed send, which is only logged. Each one takes what has
    // arrived and then sleeps, so answers that come after the tenth look are lost with the socket.
    // A server that answers twice gets two rows.
    for (int poll = 0; poll < 10; ++poll) {
        takeAnswers(socket, rows);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Linux refuses to shut down a socket that never connected; that is no failure here.
    if (enet_socket_shutdown(socket, ENET_SOCKET_SHUTDOWN_READ_WRITE) != 0 && errno != ENOTCONN)
        std::fprintf(stderr, "Failed to shutdown listen socket\n");
    enet_socket_destroy(socket);
    return rows;
}
