// The multiplayer settings page: the internet connection speed, from which the client's
// incoming and outgoing byte rates come, and the autopilot that holds the glider while the
// chat line is open.
#pragma once

#include "launcher/settings/ConfigModule.h"
#include "launcher/settings/ConfigPageParts.h"

#include <QWidget>

class QCheckBox;
class QComboBox;

class ConfigMultiplayerWidget : public QWidget, public ConfigModule
{
    Q_OBJECT
public:
    struct Connection
    {
        const char* text;
        int bitsIn;  // bit/s
        int bitsOut; // bit/s
    };
    static constexpr int connectionCount = 15;
    static constexpr int defaultConnection = 12;
    static const Connection connections[connectionCount];

    explicit ConfigMultiplayerWidget(QWidget* parent = nullptr);
    ~ConfigMultiplayerWidget() override;

    void load(VntOptions& options) override;
    void store(VntOptions& options) override;

private:
    QComboBox* bandwidth_ = nullptr;
    QCheckBox* chatAutopilot_ = nullptr;
    ConfigPageParts::ComboChoice rowChoice_; // left alone, the stored rates stay
};
