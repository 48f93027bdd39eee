#pragma once
// The device list printout: a title page with the list's filter and the
// mine's devices counted by kind, then the list's table as it was shown.
#include "model/operations/EquipmentList.h"
#include "model/printing/PreviewDocument.h"

#include <QDateTime>

#include <functional>
#include <vector>

class TMine;

// The devices of the mine's fire-fighting pipes, by kind.
struct TDeviceCounts {
    int All = 0;
    int Cranes = 0;
    int Consumers = 0;
    int Gates = 0;
    int ClosedGates = 0;
    int Pumps = 0;
    int Reducers = 0;
    int Tanks = 0;
};
TDeviceCounts CountDevicesByKind(const TMine& Mine);

// The kind text on the title page, and in the table's title.
QString DeviceKindLine(const QString& KindText);
QString DeviceTableTitle(const QString& KindText);

// Data rows to print (from 0): the selected ones or all.
std::vector<int> DeviceRowsToPrint(const TDevicePrintout& Printout, bool SelectedOnly);

struct TDevicesReport {
    TDevicePrintout Printout;
    std::vector<int> RowsToPrint;
    bool TitlePage = true;
    bool PageNumbers = true;
    QString MineName;
    TDeviceCounts Counts;
    QDateTime Now;
    // Of the screen the column widths were measured on.
    int ScreenPixelsPerCm = 38;
    // Run before each row, so that the progress window paints.
    std::function<void()> ProcessEvents;
};

// Builds the whole document; the document is ended whatever happens.
void DrawDevicesDocument(TPreviewDocument& Doc, const TDevicesReport& Report);
