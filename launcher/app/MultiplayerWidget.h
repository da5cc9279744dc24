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
};
