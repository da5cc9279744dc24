// The rows of the multiplayer page's server list and where they come from: the web
// service's plain list (one server a line, fields split by ":#:") and the answers to a
// one-byte scan of the local network on UDP.
#pragma once

#include <QString>
#include <QVector>

class VntNetMessage;

struct ServerListRow
{
    QString name, scenery, players, taskDistance, host, port, network;
    QString id;         // the web service's server id; empty for a local row
    bool local = false; // drawn in green
};

// "%1 km" with the whole kilometres when above 0, else "-".
QString taskDistanceText(double km);

// The web service address with "https://" in front unless it starts with "http://" or
// "https://" in any case.
QString withWebScheme(const QString& address);

// Lines split at every CR and LF; a line of fewer than 7 fields is skipped.
QVector<ServerListRow> parseServerList(const QString& body);

// One scan answer from `sender` (dotted address), read field by field with a debug line
// each; false, with no row, when a field is missing.
bool readScanAnswer(VntNetMessage& message, const QString& sender, ServerListRow& row);

// Sends the scan request to host:port and collects the answers over ten polls, sleeping
// 10 ms whenever none is waiting: at least 100 ms.
QVector<ServerListRow> scanLocalNetwork(const QString& host, int port);
