// The multiplayer page: a join page with the server list (the multiplayer web service's
// plain list after a scan of the local network) and the host and port to log in to, and a
// host page that starts, watches and stops a local vtserver through its situation, pid and
// kill files. Above both, the pilot name shown for the user on a server.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>

class MainWindow;
class QTimer;
class QTreeWidgetItem;

namespace Ui {
class MultiplayerWidget;
}

class MultiplayerWidget : public QWidget
{
    Q_OBJECT
public:
    // Starts the program detached with the arguments, in the launcher's current folder;
    // true with the process id when it started.
    using ServerStarter = std::function<bool(const QString& program, const QStringList& arguments, qint64* pid)>;

    explicit MultiplayerWidget(MainWindow* mainWindow, QWidget* parent = nullptr);
    ~MultiplayerWidget() override;

    // Where the local network scan sends its request: 255.255.255.255:16101 unless the
    // environment's VT_LAN_SCAN_TARGET ("host:port") or a test points it elsewhere.
    static void setScanTarget(const QString& host, int port);

    void setWebServer(const QString& address) { webServer = address; }
    QString webServerAddress() const { return webServer; }
    QString hostname() const;
    void setHostname(const QString& host);
    // The port field as a decimal number, 0 when it is not one.
    int port() const;
    void setPort(int port);
    QString nickname() const;
    void setNickname(const QString& name);
    void setConnected(bool connected);
    void setConnectionStatus(const QString& text);

    // The host page, for the server's situation file.
    QString serverName() const;
    void setServerName(const QString& name);
    QString serverAddress() const;
    void setServerAddress(const QString& address);
    int serverPort() const;
    void setServerPort(int port);
    int maxPlayers() const;
    void setMaxPlayers(int players);
    bool useTask() const;
    void setUseTask(bool on);
    void setAllowThermalCheat(bool on);
    void setAllowVisualTracks(bool on);
    // 24, +4 without a task, +1 thermal cheat allowed, +2 visual tracks allowed.
    int serverFlags() const;

    // The address the host page shows: from the web service in network mode Internet, else
    // the first IPv4 address of the machine that is not a loopback one; "" when none.
    QString getIPAddress();

    // Local server control.
    void startServer();
    // Writes the kill file; false when it cannot be created.
    bool requestServerStop(const QString& message, int minutes);
    void stopServer();
    bool isServerRunning() const { return serverRunning; }
    void saveNickname();
    // The user folder's "servers/", with its trailing slash; created when missing.
    static QString serversDir();
    void setServerStarter(ServerStarter starter) { serverStarter_ = std::move(starter); }

    Ui::MultiplayerWidget* form() const { return ui_; }

    // State of the local server.
    bool serverRunning = false;
    qint64 serverPid = -1;
    uint32_t serverStartTime = 0; // s since 1970-01-01 00:00 UTC
    bool autoJoinPending = false;

public slots:
    void refreshServerList();
    void startStopServer();
    void updateServerStatus();
    void selectionChanged();
    void selectClientPage();
    void selectServerPage();
    void updateConnectButton();
    void infoPage();
    void verifyConnect();
    void networkModeChanged();

private:
    void scanLocalNetwork();
    void addServerRows(const QString& body);
    // The web service address + path, with "https://" in front when it has no scheme.
    QString webAddress(const QString& path) const;
    QTreeWidgetItem* selectedRow() const;
    void showStopped();

    MainWindow* mainWindow_;
    Ui::MultiplayerWidget* ui_;
    QString webServer;
    QTimer* statusTimer_ = nullptr;
    ServerStarter serverStarter_;
};

// A synchronous HTTP GET waiting in a nested event loop, ended as an error after 10 s
// without progress: true with the body (UTF-8), or false with the error text.
bool httpGet(const QString& url, QString& result);
