// The flight analysis page: the last or a chosen IGC flight on the map, with its plots.
// Empty until the analysis arrives.
#pragma once

#include <QWidget>

class LocationDialog;

class AnalysisDialog : public QWidget
{
    Q_OBJECT
public:
    explicit AnalysisDialog(LocationDialog* location, QWidget* parent = nullptr);
    ~AnalysisDialog() override;

private:
    LocationDialog* location_;
};
