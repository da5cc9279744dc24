// The multiplayer page: the server list, the join fields and the local server. Holds the
// join fields and the web service address until the page's controls arrive.
#pragma once

#include <QString>
#include <QWidget>

class MainWindow;

class MultiplayerWidget : public QWidget
{
    Q_OBJECT
public:
    explicit MultiplayerWidget(MainWindow* mainWindow, QWidget* parent = nullptr);
    ~MultiplayerWidget() override;

    void setWebServer(const QString& address) { webServer_ = address; }
    QString webServer() const { return webServer_; }
    void setNickname(const QString& name) { nickname_ = name; }
    QString nickname() const { return nickname_; }
    void setHostname(const QString& host) { hostname_ = host; }
    QString hostname() const { return hostname_; }
    void setPort(int port) { port_ = port; }
    int port() const { return port_; }

    // The host fields of a local server.
    void setServerName(const QString& name) { serverName_ = name; }
    QString serverName() const { return serverName_; }
    void setServerAddress(const QString& address) { serverAddress_ = address; }
    QString serverAddress() const { return serverAddress_; }
    void setServerPort(int port) { serverPort_ = port; }
    int serverPort() const { return serverPort_; }
    void setMaxPlayers(int players) { maxPlayers_ = players; }
    int maxPlayers() const { return maxPlayers_; }
    void setUseTask(bool on) { useTask_ = on; }
    bool useTask() const { return useTask_; }
    void setAllowThermalCheat(bool on) { allowThermalCheat_ = on; }
    void setAllowVisualTracks(bool on) { allowVisualTracks_ = on; }
    // 24, +4 without a task, +1 thermal cheat allowed, +2 visual tracks allowed.
    int serverFlags() const;

    void refreshServerList();
    bool isServerRunning() const { return false; }
    // Asks the local server to shut down after the minutes, telling its players the message.
    void stopServer(const QString& message, int minutes);
    void setConnected(bool connected) { connected_ = connected; }
    void setConnectionStatus(const QString& text) { status_ = text; }

private:
    MainWindow* mainWindow_;
    QString webServer_, nickname_, hostname_, status_;
    int port_ = 0;
    bool connected_ = false;
    QString serverName_ = QStringLiteral("Default server"), serverAddress_;
    int serverPort_ = 1610;
    int maxPlayers_ = 32;
    bool useTask_ = false, allowThermalCheat_ = false, allowVisualTracks_ = false;
};
